#pragma once

#include <QDialog>

namespace vorbix {

class Client;
class WebView;

// The speed test window: the site's speed test page above an "OK" strip.
// Translucent while the transparency option is on, wherever it is opened from.
class TForm9 : public QDialog {
    Q_OBJECT
public:
    explicit TForm9(Client &client, QWidget *parent = nullptr);

    void setTranslucent(bool on);

    WebView *WebBrowser1 = nullptr;
};

} // namespace vorbix
