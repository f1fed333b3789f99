#include "client/windows/startup_window.h"

#include "client/client_app.h"
#include "ui/window_placement.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QProgressBar>
#include <QTimer>

namespace vorbix {

TForm17::TForm17(Client &client, QWidget *parent)
    : QDialog(parent)
    , client_(client) {
    setObjectName(QStringLiteral("TForm17"));
    setWindowTitle(QStringLiteral("Vorbix: Inicializace / initialization "));
    // A tool window with a title bar and no buttons at all.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(252, 63);
    placeWindow(*this, {488, 298});
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);
    stav = new QProgressBar(this);
    stav->setObjectName(QStringLiteral("stav"));
    stav->setGeometry(8, 16, 233, 25);
    stav->setRange(0, 100);
    stav->setValue(0);
    stav->setTextVisible(false);
}

void TForm17::reject() {}

void TForm17::showAtOnce() {
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &TForm17::shownOnScreen, &loop, &QEventLoop::quit);
    QTimer::singleShot(std::chrono::seconds(1), &loop, &QEventLoop::quit);
    show();
    if (!painted_)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void TForm17::paintEvent(QPaintEvent *event) {
    QDialog::paintEvent(event);
    if (painted_)
        return;
    painted_ = true;
    // After this paint has reached the screen.
    QTimer::singleShot(0, this, [this] {
        traceEvent("startup-window-shown");
        emit shownOnScreen();
    });
}

// The window manager's close button or Alt+F4. accept() at the end of the start-up
// closes without a close event reaching here.
void TForm17::closeEvent(QCloseEvent *event) {
    event->ignore();
}

} // namespace vorbix
