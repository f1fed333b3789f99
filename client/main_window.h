#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace vorbix {

class Client;
class WebView;

// The main window: server list, web views, counters, caption buttons, tray icon.
// Named controls carry their layout name as objectName; other windows reach the
// pictures and labels through control<T>(name). The members below are the parts
// that other windows drive directly.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(Client &client, QWidget *parent = nullptr);

    template <class T> T *control(const QString &name) const {
        T *found = findChild<T *>(name);
        Q_ASSERT_X(found, "TForm1::control", qPrintable(name));
        return found;
    }

    // HoverCueFlag: the caption of the hidden label Label7, "0" or "1".
    QString hoverCueFlag() const;
    void setHoverCueFlag(const QString &value);
    // On a click of an icon: with sounds on, "press.wav" and the flag set to "1".
    void pressCue();

    // Start-up chain (one-shot timers) and the periodic ones.
    QTimer *Timer6 = nullptr;        // stage 1
    QTimer *Timer4 = nullptr;        // stage 2
    QTimer *updatert = nullptr;      // stage 3, the update check
    QTimer *news = nullptr;          // shows the news window
    QTimer *shownew = nullptr;       // opens the new version window
    QTimer *Timer5 = nullptr;        // clock
    QTimer *onlinecounter = nullptr; // counter refresh

    QSystemTrayIcon *Tray = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Updateto1 = nullptr;
    QAction *About1 = nullptr;
    QAction *Exit1 = nullptr;

    WebView *WebBrowser1 = nullptr; // status view
    WebView *WebBrowser2 = nullptr; // news box
    WebView *WebBrowser3 = nullptr; // hidden statistics pages
    WebView *WebBrowser4 = nullptr;
    WebView *WebBrowser5 = nullptr;

private:
    Client &client_;
};

} // namespace vorbix
