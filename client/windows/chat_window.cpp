/*
 * Builds the chat window around one web view that fills it; each open() shows the window and sends
 * that view to the chat page under the configured forum base.
 */
#include "client/windows/chat_window.h"

#include "client/client_app.h"
#include "client/web/web_view.h"
#include "ui/window_placement.h"

#include <QUrl>
#include <QVBoxLayout>

namespace vorbix {

TForm6::TForm6(Client &client, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , client_(client) {
    setObjectName(QStringLiteral("TForm6"));
    setWindowTitle(QStringLiteral("Chat - v testování"));
    resize(623, 431);
    placeWindow(*this, {411, 216});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The empty geometry leaves sizing to the layout, which stretches the view's widget over the
    // window.
    WebBrowser1 = client.services().webViews.createView(this, QStringLiteral("WebBrowser1"), {});
    layout->addWidget(WebBrowser1->widget());
}

void TForm6::open() {
    show();
    raise();
    activateWindow();
    WebBrowser1->Navigate(QUrl(client_.site().forumBase + QStringLiteral("/chat/")));
}

} // namespace vorbix
