/*
 * Names, titles and sizes the window, and keeps a reference to the client it serves.
 */
#include "client/news_window.h"

namespace vorbix {

TForm15::TForm15(Client &client, QWidget *parent)
    : QWidget(parent)
    , client_(client) {
    setObjectName(QStringLiteral("TForm15"));
    setWindowTitle(QStringLiteral("Tarnhold - Novinky / News"));
    setFixedSize(512, 309);
}

} // namespace vorbix
