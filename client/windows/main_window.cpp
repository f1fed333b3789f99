#include "client/windows/main_window.h"

#include "client/client_app.h"
#include "client/desktop/desktop_notification.h"
#include "client/joining/server_list.h"
#include "client/startup/startup_steps.h"
#include "client/status/counters.h"
#include "client/status/live_status.h"
#include "client/web/web_view.h"
#include "client/windows/hover_model.h"
#include "client/windows/news_window.h"
#include "client/windows/startup_window.h"
#include "common/app_folder.h"
#include "common/download.h"
#include "common/time_format.h"
#include "common/version.h"
#include "ui/held_input.h"
#include "ui/picture.h"
#include "ui/window_placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <functional>
#include <string_view>
#include <tuple>

namespace vorbix {

namespace {

const QString WindowCaption =
    QStringLiteral("Tarnhold Game Client - ") + QLatin1String(ClientVersion);
constexpr QSize ClientSize{693, 615};

QString picture(const char *file, bool highlight = false) {
    return QStringLiteral(":/pictures/main/%1%2.svg")
        .arg(QLatin1String(file), highlight ? QStringLiteral("_hl") : QString());
}

// The picture strips and bars that frame the window, lowest first. Named ones
// take part in the hover model; the unnamed ones only close the frame.
struct Strip {
    const char *name;
    QRect rect;
    const char *resource;
};

// clang-format off
const Strip Strips[] = {
    {"", {0, -2, 400, 20}, "edge_h"},
    {"", {0, 0, 6, 615}, "edge_v"},
    {"", {256, 595, 437, 20}, "edge_h"},
    {"", {673, 450, 20, 165}, "edge_v"},
    {"Image8", {-210, 595, 466, 20}, "edge_h"},
    {"Image9", {400, -2, 466, 20}, "edge_h"},
    {"Image160", {494, -1, 24, 153}, "divider_v"},
    {"Image111", {296, 146, 215, 10}, "divider_h"},
    {"Image158", {491, 116, 246, 58}, "stats_box"},
    {"Image157", {491, 105, 246, 25}, "stats_head"},
    {"Image5", {673, -16, 20, 466}, "edge_v"},
    {"Image30", {502, 0, 143, 30}, "topbar"},
    {"Image153", {72, -3, 70, 30}, "topbar"},
    {"Image154", {421, 0, 70, 30}, "topbar"},
    {"Image29", {432, 65, 246, 25}, "iconbar"},
    {"Image110", {8, 89, 210, 18}, "group_bar"},
    {"Image44", {8, 233, 210, 18}, "group_bar"},
    {"Image52", {8, 306, 210, 18}, "group_bar"},
    {"Image54", {8, 377, 210, 18}, "group_bar"},
    {"Image116", {8, 451, 210, 18}, "group_bar"},
    {"Image115", {8, 503, 210, 18}, "group_bar"},
    {"Image137", {8, 552, 210, 18}, "group_bar"},
};

// Clickable pictures of the chrome: the icon, and its highlight (hidden) at the
// same place. What a click does is wired by the windows it opens, except for the
// caption buttons.
struct Icon {
    const char *name;
    const char *highlight; // empty: no highlight
    QRect rect;
    const char *resource;
    const char *hint;
    bool handOnIcon;
};

const Icon Icons[] = {
    {"Image1", "", {128, 16, 98, 89}, "logo", "", true},
    {"Image133", "Image117", {81, 4, 53, 17}, "chat", "", true},
    {"Image20", "Image19", {301, 139, 80, 20}, "banlist", "", true},
    {"Image27", "Image28", {405, 139, 80, 20}, "forum", "", true},
    {"Image13", "Image21", {432, 63, 26, 29}, "gear", "Setting/Nastavení", true},
    {"Image156", "Image155", {462, 64, 26, 27}, "update", "Update", true},
    {"Image112", "Image113", {559, 65, 33, 27}, "speed", "Speedtest of net", true},
    {"Image125", "Image126", {598, 65, 26, 29}, "info", "Info", true},
    {"Image127", "Image128", {634, 65, 33, 27}, "bug", "Bug Report", true},
    {"Image4", "Image130", {654, 0, 20, 16}, "minimize", "Minimize", true},
    {"Image6", "closeact", {673, 0, 22, 16}, "close", "Close/Konec", false},
};

struct CaptionText {
    const char *name;
    const char *text;
    QPoint position;
    CaptionSize size;
};

const CaptionText Captions[] = {
    {"Label13", "Statistika:", {502, 105}, CaptionSize::Small},
    {"Label50", "Počet přístupů:", {502, 119}, CaptionSize::Small},
    {"Label51", "Online:", {502, 134}, CaptionSize::Small},
    {"Label19", "Čas: ", {515, 2}, CaptionSize::Small},
    {"Label45", "Novinky:", {240, 13}, CaptionSize::Small},
    {"Label40", "Stav serveru:", {320, 164}, CaptionSize::Small},
};
// clang-format on

// Labels that are surfaces of the hover model: they report moves themselves.
const QStringList HoverLabels = {QStringLiteral("Label41")};

QString text(const char *utf8) {
    return QString::fromUtf8(utf8);
}

// A failure inside a start-up step must not stop the chain: the start-up window
// has no close button and would stay open for good.
bool guarded(const char *step, const std::function<void()> &work) {
    try {
        work();
        return true;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Vorbix: %s failed: %s\n", step, error.what());
    } catch (...) {
        std::fprintf(stderr, "Vorbix: %s failed\n", step);
    }
    return false;
}

// A timer of the window with its tick handler (none: its tick is wired elsewhere).
QTimer *makeTimer(TForm1 *window, int interval, bool on, void (TForm1::*tick)()) {
    auto *timer = new QTimer(window);
    timer->setInterval(interval);
    if (tick)
        QObject::connect(timer, &QTimer::timeout, window, tick);
    if (on)
        timer->start();
    return timer;
}

QLabel *valueLabel(QWidget *parent, const char *name, const QRect &rect) {
    auto *label =
        captionLabel(parent, text(name), QStringLiteral("N/A"), rect.topLeft(), CaptionSize::Small);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->resize(rect.width(), label->sizeHint().height());
    return label;
}

} // namespace

void switchOn(QTimer *timer) {
    if (!timer->isActive())
        timer->start();
}

class TForm1::HoverTarget : public hover::Target {
public:
    HoverTarget(TForm1 &window, Client &client)
        : window_(window)
        , client_(client) {}

    void setHighlightVisible(const QString &control, bool visible) override {
        window_.control<QWidget>(control)->setVisible(visible);
    }
    QString cueFlag() const override { return window_.hoverCueFlag(); }
    void setCueFlag(const QString &value) override { window_.setHoverCueFlag(value); }
    bool soundsOn() const override { return client_.soundsOn(); }
    void playHoverCue() override { client_.PlaySoundCue(QStringLiteral("click.wav")); }

private:
    TForm1 &window_;
    Client &client_;
};

TForm1::TForm1(Client &client, QWidget *parent)
    : QWidget(parent)
    , client_(client)
    , hover_(std::make_unique<HoverTarget>(*this, client)) {
    setObjectName(hover::Background);
    setWindowTitle(WindowCaption);
    // A title bar without system buttons or menu that keeps the taskbar entry.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(ClientSize);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);
    setMouseTracking(true);
    placeWindowCentred(*this);

    createChrome();
    createWebViews();
    createLabels();
    serverList_ = std::make_unique<ServerList>(client_, *this);
    serverList_->raiseAddressPanels();
    counters_ = std::make_unique<StatisticsCounters>(
        client_.site(), StatisticsCounters::Views{control<QLabel>(QStringLiteral("stat")),
                                                  control<QLabel>(QStringLiteral("Label52")),
                                                  WebBrowser4, WebBrowser5});
    createTimers();
    createTray();
    liveStatus_ = std::make_unique<LiveStatus>(client_, *this);
    for (Picture *part : findChildren<Picture *>())
        connect(part, &Picture::moved, this,
                [this, part] { pointerMovedOver(part->objectName()); });
}

TForm1::~TForm1() = default;

void TForm1::createTimers() {
    Timer6 = makeTimer(this, 1, true, &TForm1::Timer6Timer);
    Timer4 = makeTimer(this, 1, false, &TForm1::Timer4Timer);
    updatert = makeTimer(this, 1, false, &TForm1::updatertTimer);
    news = makeTimer(this, 100, false, &TForm1::newsTimer);
    shownew = makeTimer(this, 200, false, nullptr);
    Timer5 = makeTimer(this, 1000, true, &TForm1::Timer5Timer);
    onlinecounter = makeTimer(this, 30000, true, &TForm1::onlinecounterTimer);
    Timer2 = makeTimer(this, 7000, false, &TForm1::Timer2Timer);
    Timer3 = makeTimer(this, 1800, false, &TForm1::Timer3Timer);
}

void TForm1::createChrome() {
    for (const Strip &strip : Strips)
        new Picture(this, text(strip.name), strip.rect, picture(strip.resource));
    for (const Icon &icon : Icons) {
        new Picture(this, text(icon.name), icon.rect, picture(icon.resource));
        if (*icon.highlight)
            new Picture(this, text(icon.highlight), icon.rect, picture(icon.resource, true));
        for (const char *name : {icon.name, icon.highlight}) {
            if (!*name)
                continue;
            auto *part = control<Picture>(text(name));
            part->setToolTip(text(icon.hint));
            const bool highlight = name == icon.highlight;
            if (highlight || icon.handOnIcon)
                part->setCursor(Qt::PointingHandCursor);
            part->setVisible(!highlight);
        }
    }
    // The language flags, each on a black frame that marks the active language.
    for (const auto &[frame, flag, left, resource] :
         {std::tuple{"Label5", "Image2", 431, "flag_cz"}, {"Label6", "Image3", 459, "flag_gb"}}) {
        auto *frameLabel = new ClickLabel(this, text(frame), QString());
        frameLabel->setGeometry(left, 6, 22, 16);
        frameLabel->setAutoFillBackground(true);
        frameLabel->setCursor(Qt::PointingHandCursor);
        frameLabel->setVisible(frame == std::string_view("Label5"));
        auto *flagPicture =
            new Picture(this, text(flag), QRect(left + 2, 8, 18, 12), picture(resource));
        flagPicture->setCursor(Qt::PointingHandCursor);
    }
    for (const char *name : {"Image4", "Image130"})
        connect(control<Picture>(text(name)), &Picture::clicked, this, [this] {
            pressCue();
            minimiseClient();
        });
    for (const char *name : {"Image6", "closeact"}) {
        auto *closeControl = control<Picture>(text(name));
        // The close ends a running download instead of waiting for it.
        closeControl->setProperty(PassesHeldInput, true);
        connect(closeControl, &Picture::clicked, this, [this] {
            pressCue();
            close();
        });
    }
}

void TForm1::createWebViews() {
    WebViewFactory &views = client_.services().webViews;
    WebBrowser1 = views.createView(this, QStringLiteral("WebBrowser1"), QRect(305, 180, 369, 418));
    WebBrowser2 = views.createView(this, QStringLiteral("WebBrowser2"), QRect(240, 28, 175, 77));
    // The statistics pages are requested, never seen: view-less pages.
    WebBrowser3 = views.createHiddenView(this, QStringLiteral("WebBrowser3"));
    WebBrowser4 = views.createHiddenView(this, QStringLiteral("WebBrowser4"));
    WebBrowser5 = views.createHiddenView(this, QStringLiteral("WebBrowser5"));
}

void TForm1::createLabels() {
    for (const CaptionText &caption : Captions)
        captionLabel(this, text(caption.name), text(caption.text), caption.position, caption.size);
    valueLabel(this, "stat", QRect(597, 119, 76, 15));
    valueLabel(this, "Label52", QRect(549, 134, 60, 15));

    auto *clock = captionLabel(this, QStringLiteral("Label41"), QString(), QPoint(556, 2),
                               CaptionSize::Small);
    clock->resize(90, 15);
    // The welcome lines: Czech shown, English hidden until the language is read.
    struct Welcome {
        const char *name;
        const char *text;
        int top;
        int pixelSize;
        bool english;
    };
    for (const Welcome &line :
         {Welcome{"Label3", "Vítej!", 36, 19, false}, Welcome{"Label1", "Welcome...", 36, 19, true},
          Welcome{"Label4", "Vyber si server ", 66, 13, false},
          Welcome{"Label2", "Select server...", 66, 13, true}}) {
        auto *label = new QLabel(text(line.text), this);
        label->setObjectName(text(line.name));
        label->setTextFormat(Qt::PlainText);
        QFont font = label->font();
        font.setBold(true);
        font.setPixelSize(line.pixelSize);
        label->setFont(font);
        label->adjustSize();
        label->move(25, line.top);
        label->setVisible(!line.english);
    }
    auto *credit = new ClickLabel(this, QStringLiteral("Label8"),
                                  QStringLiteral("Vorbix \u00a9 Tarnhold dev team"));
    styleCaption(credit, QPoint(29, 600), CaptionSize::Small);
    credit->setCursor(Qt::PointingHandCursor);

    auto *flag = new QLabel(QStringLiteral("0"), this);
    flag->setObjectName(QStringLiteral("Label7"));
    flag->hide();

    for (const QString &name : HoverLabels) {
        auto *label = control<QLabel>(name);
        label->setMouseTracking(true);
        label->installEventFilter(this);
    }
}

void TForm1::createTray() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Updateto1 = PopupMenu1->addAction(QStringLiteral("Update to"));
    Updateto1->setObjectName(QStringLiteral("Updateto1"));
    Updateto1->setVisible(false);
    About1 = PopupMenu1->addAction(QStringLiteral("About"));
    About1->setObjectName(QStringLiteral("About1"));
    Exit1 = PopupMenu1->addAction(QStringLiteral("Exit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    connect(Exit1, &QAction::triggered, this, &QWidget::close);

    // A desktop whose tray does not answer holds neither the start-up nor the window.
    whenTrayCanBeMade(this, [this] { makeTray(); });
}

void TForm1::makeTray() {
    Tray = new QSystemTrayIcon(QIcon(QStringLiteral(":/pictures/vorbix.svg")), this);
    Tray->setObjectName(QStringLiteral("Tray"));
    Tray->setToolTip(trayHint_);
    Tray->setContextMenu(PopupMenu1);
    connect(Tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::Trigger)
            restoreClient();
    });
    // Without a tray host nothing shows; the client works all the same.
    Tray->show();
}

void TForm1::setTrayHint(const QString &hint) {
    if (Tray)
        Tray->setToolTip(hint);
    else
        trayHint_ = hint;
}

void TForm1::ShowBalloonHint() {
    if (trayTakesMessages(Tray))
        showTrayMessage(*Tray, BalloonTitle, BalloonHint, QSystemTrayIcon::Information);
}

QString TForm1::hoverCueFlag() const {
    return control<QLabel>(QStringLiteral("Label7"))->text();
}

void TForm1::setHoverCueFlag(const QString &value) {
    control<QLabel>(QStringLiteral("Label7"))->setText(value);
}

void TForm1::pressCue() {
    if (!client_.soundsOn())
        return;
    client_.PlaySoundCue(QStringLiteral("press.wav"));
    setHoverCueFlag(QStringLiteral("1"));
}

void TForm1::pointerMovedOver(const QString &control) {
    hover::pointerMovedOver(control, *hover_);
}

void TForm1::mouseMoveEvent(QMouseEvent *event) {
    // Moves reach the window itself over its background, and over a disabled
    // control (a locked join button), which takes none.
    const QWidget *under = childAt(event->position().toPoint());
    if (!under || !under->isEnabled())
        pointerMovedOver(hover::Background);
}

// A pointer that leaves the window from a join button crosses no background on its way.
void TForm1::leaveEvent(QEvent *event) {
    if (serverList_) // none yet while the window is made
        serverList_->hideJoinHighlights();
    QWidget::leaveEvent(event);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseMove && HoverLabels.contains(watched->objectName()))
        pointerMovedOver(watched->objectName());
    return QWidget::eventFilter(watched, event);
}

void TForm1::setProgress(int position) {
    client_.windows().startup->stav->setValue(position);
}

void TForm1::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (shownBefore_)
        return;
    shownBefore_ = true;
    // The window is mapped only once this returns: never while the start-up runs.
    WebViewFactory &views = client_.services().webViews;
    views.holdViews(this);
    startingUp_ = true;
    client_.windows().startup->exec();
    startingUp_ = false;
    views.releaseViews(this);
    if (closing_) {
        closeAfterStartup();
        return;
    }
    askServers();
    emit startedUp();
    QTimer::singleShot(0, this, [] { traceEvent("main-window-shown"); });
}

// Exit came during the start-up. The application's loop has not run yet, and only from
// there can a quit end the program: the close waits for it, and this window, which is
// about to go, is never mapped.
void TForm1::closeAfterStartup() {
    client_.windows().startup->accept(); // its loop was left by the quit: it is still up
    setAttribute(Qt::WA_DontShowOnScreen);
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TForm1::closeEvent(QCloseEvent *event) {
    closing_ = true;
    if (startingUp_) {
        // Leaving every loop ends a running download as a failure and any modal window
        // of the stage; the stages go no further. The start-up window then closes and
        // the close comes back (closeAfterStartup).
        event->ignore();
        QCoreApplication::exit(0);
        return;
    }
    QFile::remove(AppFolder::file(QStringLiteral("online.inf")));
    QFile::remove(AppFolder::file(QStringLiteral("statistic.inf")));
    event->accept();
    // Other windows (news, chat) may still be open: closing this one ends the client.
    QCoreApplication::quit();
}

void TForm1::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        client_.services().webViews.setDormant(isMinimized());
        idleMemory_.setIdle(isMinimized());
        if (!isMinimized())
            minimisedForJoins_.clear();
    }
}

bool TForm1::mayTick(QTimer *timer) {
    if (closing_)
        timer->stop();
    return !closing_ && !UrlDownloader::busy();
}

void TForm1::nextStage(QTimer *stage) {
    if (!closing_)
        switchOn(stage);
}

void TForm1::Timer6Timer() {
    if (UrlDownloader::busy())
        return;
    setProgress(10);
    Timer6->stop();
    guarded("the counters", [this] { counters_->firstPass(client_.startupFetches()); });
    nextStage(Timer4);
    setProgress(20);
}

void TForm1::Timer4Timer() {
    if (!mayTick(Timer4))
        return;
    Timer4->stop();
    setProgress(30);
    guarded("the language", [this] { applyStartupLanguage(client_); });
    guarded("the status page", [this] {
        WebBrowser1->Navigate(QUrl(client_.site().siteBase + "/serverstatus/index.php"));
    });
    setProgress(35);
    bool pathsIn = false;
    guarded("the settings", [this, &pathsIn] {
        loadSettings(client_, [this, &pathsIn] {
            pathsIn = true;
            setProgress(40);
        });
    });
    if (!pathsIn)
        setProgress(40);
    nextStage(updatert);
    setProgress(60);
}

void TForm1::updatertTimer() {
    if (!mayTick(updatert))
        return;
    setProgress(63);
    updatert->stop();
    if (!guarded("the update check", [this] { runUpdateCheck(client_); }) && !closing_)
        finishStartup();
}

// The end of the update check, for when it failed on its way.
void TForm1::finishStartup() {
    setProgress(100);
    client_.windows().startup->accept();
    switchOn(news);
}

void TForm1::newsTimer() {
    news->stop();
    QWidget *window = client_.windows().news;
    window->show();
    window->raise();
    window->activateWindow();
}

void TForm1::Timer5Timer() {
    control<QLabel>(QStringLiteral("Label41"))
        ->setText(QLocale::system().toString(QTime::currentTime(), longTimeFormat()));
}

// Once the client is closing, a refresh would only bring back the counter files. The
// servers are asked first: their round runs while the counters download.
void TForm1::onlinecounterTimer() {
    if (closing_)
        return;
    askServers();
    counters_->refresh(startingUp_ ? &client_.startupFetches() : nullptr);
}

// Only while the window is shown: minimised, a game is running.
void TForm1::askServers() {
    if (isVisible() && !isMinimized())
        liveStatus_->startRound();
}

void TForm1::Timer2Timer() {
    Timer2->stop();
    lockOutJoins_.clear();
    serverList_->endLockOut();
}

void TForm1::Timer3Timer() {
    Timer3->stop();
    const bool wasMinimised = isMinimized();
    minimiseClient();
    // A client the player minimised is no join's; one still minimised for earlier joins
    // is now for these too.
    if (isMinimized() && (!wasMinimised || !minimisedForJoins_.empty()))
        minimisedForJoins_.addAll(minimiseJoins_);
    minimiseJoins_.clear();
}

void TForm1::joinStarted(JoinId join) {
    switchOn(Timer2);
    switchOn(Timer3);
    lockOutJoins_.add(join);
    minimiseJoins_.add(join);
}

void TForm1::joinUndone(JoinId join) {
    if (lockOutJoins_.endsEarlyWith(join)) {
        Timer2->stop();
        serverList_->endLockOut();
    }
    if (minimiseJoins_.endsEarlyWith(join))
        Timer3->stop();
    if (minimisedForJoins_.endsEarlyWith(join))
        restoreClient();
}

void TForm1::bringUp() {
    restoreClient();
    show();
    raise();
    activateWindow();
}

// The main window and whatever other window of the client is showing.
QList<QWidget *> TForm1::clientWindows() {
    QList<QWidget *> windows{this};
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != this && window->isVisible())
            windows << window;
    return windows;
}

void TForm1::minimiseClient() {
    for (QWidget *window : clientWindows())
        window->setWindowState(window->windowState() | Qt::WindowMinimized);
}

void TForm1::restoreClient() {
    if (!isMinimized())
        return;
    for (QWidget *window : clientWindows())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

} // namespace vorbix
