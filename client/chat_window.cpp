/*
 * Sets up the name, title and fixed 623 by 431 size of a widget that keeps a reference to its
 * client.
 */
#include "client/chat_window.h"

namespace vorbix {

TForm6::TForm6(Client &client, QWidget *parent)
    : QWidget(parent)
    , client_(client) {
    setObjectName(QStringLiteral("TForm6"));
    setWindowTitle(QStringLiteral("Chat - v testování"));
    setFixedSize(623, 431);
}

} // namespace vorbix
