#pragma once

#include <QWidget>

namespace vorbix {

class Client;
class WebView;

// The news window: the community's news page with buttons that change only
// this window's own page. It does not block the main window.
class TForm15 : public QWidget {
    Q_OBJECT
public:
    explicit TForm15(Client &client, QWidget *parent = nullptr);

    // The news page, also loaded by the update check.
    void showNewsPage();

    WebView *WebBrowser1 = nullptr;

private:
    Client &client_;
};

} // namespace vorbix
