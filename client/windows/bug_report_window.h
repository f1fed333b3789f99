#pragma once

#include <QDialog>

namespace vorbix {

class Client;
class WebView;

// The bug report window: the site's bug report page, loaded once when the
// window is created and kept as the user left it.
class TForm8 : public QDialog {
    Q_OBJECT
public:
    explicit TForm8(Client &client, QWidget *parent = nullptr);

    WebView *WebBrowser1 = nullptr;

private:
    QWidget *addTopPanel();
    QWidget *addBottomPanel();

    Client &client_;
};

} // namespace vorbix
