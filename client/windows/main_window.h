#pragma once

#include "client/footprint/idle_memory.h"
#include "client/joining/server_list.h"
#include "client/windows/captions.h"

#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace vorbix {

class Client;
class LiveStatus;
class ServerList;
class StatisticsCounters;
class WebView;

// Switches a timer on; one that is already on keeps its running schedule.
void switchOn(QTimer *timer);

// The main window: server list, web views, counters, caption buttons, tray icon.
// Named controls carry their layout name as objectName; other windows reach the
// pictures and labels through control<T>(name). The members below are the parts
// that other windows drive directly.
class TForm1 : public QWidget, public ServerListHost {
    Q_OBJECT
public:
    explicit TForm1(Client &client, QWidget *parent = nullptr);
    ~TForm1() override;

    template <class T> T *control(const QString &name) const {
        T *found = findChild<T *>(name);
        Q_ASSERT_X(found, "TForm1::control", qPrintable(name));
        return found;
    }

    // HoverCueFlag: the caption of the hidden label Label7, "0" or "1".
    QString hoverCueFlag() const;
    void setHoverCueFlag(const QString &value);
    // On a click of an icon: with sounds on, "press.wav" and the flag set to "1".
    void pressCue() override;
    // A pointer move over the named control (or Background): highlights and flag.
    void pointerMovedOver(const QString &control);

    // Timer ticks. Public so that tests run them without waiting.
    void Timer6Timer();        // start-up stage 1: the first counter pass
    void Timer4Timer();        // stage 2: language, status page, settings
    void updatertTimer();      // stage 3: the update check, which ends the start-up
    void newsTimer();          // the news window, on top
    void Timer5Timer();        // clock
    void onlinecounterTimer(); // counter refresh
    void Timer2Timer();        // end of the join lock-out
    void Timer3Timer();        // minimise after a join

    // A timer of the start-up chain or shownew may tick now: not while a download runs
    // (its timer stays on and ticks again) and never once the client is closing (its
    // timer goes off).
    bool mayTick(QTimer *timer);
    // True from the first close request on; one during the start-up takes effect once
    // the start-up window has closed.
    bool closing() const { return closing_; }
    // The servers' own status on the rows and in the tray hint.
    LiveStatus &liveStatus() { return *liveStatus_; }

    // Minimises the client (all its windows), as the minimise button does.
    void minimiseClient();
    // Restores a minimised client; the tray icon's left click.
    void restoreClient();
    // The server rows' window: a join switches the lock-out and the minimise on, or
    // joins them; when the games of all joins of one of them ended at once, it is
    // switched off, and a minimise done for them is undone.
    QWidget &rowsWindow() override { return *this; }
    void joinStarted(JoinId join) override;
    void joinUndone(JoinId join) override;
    WebView &statusView() override { return *WebBrowser1; }
    // Another start of the program hands over to this one: the window comes up.
    void bringUp();
    ServerList &serverList() { return *serverList_; }
    // Until the start-up window has closed after the first show.
    bool startingUp() const { return !shownBefore_ || startingUp_; }

signals:
    void startedUp();

public:
    // The tray icon's hint; kept for the icon while there is none yet.
    void setTrayHint(const QString &hint);

    // The tray icon's balloon: the update check sets title and text, then shows it.
    QString BalloonTitle = QStringLiteral("Vorbix Update");
    QString BalloonHint = QStringLiteral("Vorbix");
    void ShowBalloonHint();

    // Start-up chain (one-shot timers) and the periodic ones.
    QTimer *Timer6 = nullptr;        // stage 1
    QTimer *Timer4 = nullptr;        // stage 2
    QTimer *updatert = nullptr;      // stage 3, the update check
    QTimer *news = nullptr;          // shows the news window
    QTimer *shownew = nullptr;       // opens the new version window
    QTimer *Timer5 = nullptr;        // clock
    QTimer *onlinecounter = nullptr; // counter refresh
    QTimer *Timer2 = nullptr;        // join lock-out, 7 s
    QTimer *Timer3 = nullptr;        // minimise after a join, 1.8 s

    // Null until the desktop's tray can take it without holding the client.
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

protected:
    // The first show runs the start-up behind the modal start-up window.
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Minimised, by the client or the window manager: the shown pages sleep.
    void changeEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class HoverTarget;

    void createTimers();
    void createChrome();
    void createLabels();
    void createWebViews();
    void createTray();
    void makeTray();
    QList<QWidget *> clientWindows();
    void setProgress(int position);
    void finishStartup();
    void nextStage(QTimer *stage);
    void closeAfterStartup();
    void askServers();

    Client &client_;
    std::unique_ptr<HoverTarget> hover_;
    std::unique_ptr<StatisticsCounters> counters_;
    std::unique_ptr<ServerList> serverList_;
    std::unique_ptr<LiveStatus> liveStatus_;
    IdleMemoryKeeper idleMemory_;
    bool shownBefore_ = false;
    bool startingUp_ = false;
    bool closing_ = false;
    QString trayHint_ = QStringLiteral("VO Raze Ziroda"); // until the tray icon is made
    // The joins of the running lock-out, of the minimise on its way and of the
    // minimise in force.
    JoinGroup lockOutJoins_;
    JoinGroup minimiseJoins_;
    JoinGroup minimisedForJoins_;
};

} // namespace vorbix
