#pragma once

#include <QWidget>

namespace vorbix {

class Client;
class WebView;

// The chat window: one web view with the forum's chat; it does not block the
// main window, and there is only ever this one.
class TForm6 : public QWidget {
    Q_OBJECT
public:
    explicit TForm6(Client &client, QWidget *parent = nullptr);

    // Shows the window (or brings it to the front) and loads the chat page anew.
    void open();

    WebView *WebBrowser1 = nullptr;

private:
    Client &client_;
};

} // namespace vorbix
