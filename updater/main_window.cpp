/*
 * Takes the updater from a startup check through an update run to its exit, driven by timers and
 * buttons. The constructor builds the controls and message windows, then starts the check timer;
 * its handler opens a message window or keeps the slot names and version, and Timer2 later unlocks
 * Button1. Button1Click hands those names to an UpdateRun and leaves the verdict as one of two
 * pictures. Button2Click reads that verdict to choose between starting a program, a warning or a
 * plain exit, and ends in endUpdater, whose close() emits ended.
 */
#include "updater/main_window.h"

#include "common/app_folder.h"
#include "common/cue_player.h"
#include "common/download.h"
#include "common/launcher.h"
#include "common/launcher_platform.h"
#include "common/version.h"
#include "ui/held_input.h"
#include "ui/message_window.h"
#include "updater/connection_error_window.h"
#include "updater/list_error_window.h"
#include "updater/no_update_window.h"
#include "updater/update_run.h"
#include "updater/warning_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace vorbix {

namespace {

// With the assumed frame the outer height is 141 + 27 = 168, which is LogHiddenHeight; Label3 at y
// 141 and Memo1 at y 160 lie below the visible part.
constexpr QSize ClientSize{316, 141};
// The layout was drawn for a frame this high; used while the real one is unknown
// (not shown yet, or no window manager), so that 168 still hides the log.
constexpr int DesignFrameHeight = 27;
constexpr int FontPixelSize = 11;

struct LabelSpec {
    const char *name;
    QString text;
    QPoint at;
    bool bold;
    int room; // width up to whatever stands to its right
};

// Room counts from the label's own left edge and is used for bold entries: Label5 starts at 88 and
// may reach 186, just short of Label6 at 190.
const LabelSpec labelSpecs[] = {
    {"Label1",
     QStringLiteral("Tímto programem zaktualizujete VO Raze Zirodaa."),
     {8, 8},
     true,
     304},
    {"Label2", QStringLiteral("This program will update your VO Raze Ziroda."), {8, 23}, true, 304},
    {"Label4", QStringLiteral("New version:"), {8, 42}, true, 76},
    {"Label5", QStringLiteral("N/A"), {88, 42}, true, 98},
    {"Label6", QStringLiteral("by the Tarnhold team"), {190, 45}, false, 122},
    {"Label3", QStringLiteral("Update log:"), {8, 141}, true, 304},
};

QString programFile(const QString &name) {
    return AppFolder::file(programFileName(name));
}

QPushButton *addButton(QWidget *parent, const QString &name, const QString &caption,
                       const QRect &geometry) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

// Returned stopped, for the caller to start. It repeats, so a handler meant to run once must stop
// it.
QTimer *addTimer(QObject *parent, const QString &name, int interval) {
    auto *timer = new QTimer(parent);
    timer->setObjectName(name);
    timer->setInterval(interval);
    return timer;
}

} // namespace

TForm1::TForm1(UpdaterServices services, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , services_(std::move(services)) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Vorbix Updater - ") + QLatin1String(UpdaterVersion));
    setFixedSize(ClientSize);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);
    QFont plain = font();
    plain.setPixelSize(FontPixelSize);
    setFont(plain);

    createControls();

    listError_ = new TForm3(*this);
    noUpdate_ = new TForm5(*this);
    connectionError_ = new TForm6(*this);
    warning_ = new TForm7(this);
    olderRelease_ = new TForm7(this, TForm7::Kind::OlderRelease);

    // Fires only when an event loop runs, so checkTimer finds the controls and message windows
    // already made.
    check->start();
}

void TForm1::createControls() {
    // First, so that it stays behind the texts.
    addPictureLabel(this, QStringLiteral("Image2"), QRect(8, 0, 101, 102),
                    QStringLiteral(":/pictures/updater/logo.svg"));
    for (const LabelSpec &entry : labelSpecs) {
        auto *label = new QLabel(entry.text, this);
        label->setObjectName(QLatin1String(entry.name));
        label->setTextFormat(Qt::PlainText);
        if (entry.bold)
            label->setFont(fittingBoldFont(font(), FontPixelSize, entry.text, entry.room));
        label->move(entry.at);
        label->adjustSize();
    }
    Label5 = findChild<QLabel *>(QStringLiteral("Label5"));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(8, 64, 264, 25);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    // Image1 and Image3 share one rectangle; both stay hidden until a run has ended, which
    // Button2Click takes as no verdict.
    Image1 = addPictureLabel(this, QStringLiteral("Image1"), QRect(278, 61, 35, 32),
                             QStringLiteral(":/pictures/updater/check.svg"));
    Image3 = addPictureLabel(this, QStringLiteral("Image3"), QRect(278, 61, 35, 32),
                             QStringLiteral(":/pictures/updater/cross.svg"));
    Image1->hide();
    Image3->hide();

    Button1 =
        addButton(this, QStringLiteral("Button1"), QStringLiteral("Start"), QRect(8, 108, 89, 27));
    Button1->setEnabled(false);
    Button2 =
        addButton(this, QStringLiteral("Button2"), QStringLiteral("Exit"), QRect(103, 108, 90, 27));
    // Exit ends the check's download instead of waiting for it.
    Button2->setProperty(PassesHeldInput, true);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

    loge = new QCheckBox(QStringLiteral("Log"), this);
    loge->setObjectName(QStringLiteral("loge"));
    loge->move(215, 113);
    loge->adjustSize();
    connect(loge, &QCheckBox::clicked, this, &TForm1::logeClick);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 160, 301, 55);
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);

    check = addTimer(this, QStringLiteral("check"), 1);
    connect(check, &QTimer::timeout, this, &TForm1::checkTimer);
    Timer2 = addTimer(this, QStringLiteral("Timer2"), 200);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
}

// Stops the timer first: exec() below runs a nested event loop, in which a repeating 1 ms timer
// would enter this handler again. The first two outcomes never start Timer2, so Button1 stays
// disabled after them.
void TForm1::checkTimer() {
    check->stop();
    const StartupCheck found =
        checkPendingUpdate(AppFolder::path(), services_.site.updateFolderUrl());
    switch (found.outcome) {
    case StartupOutcome::NothingToUpdate:
        services_.beeper.beep();
        noUpdate_->exec();
        return;
    case StartupOutcome::ListUnreachable:
        connectionError_->exec();
        return;
    case StartupOutcome::ListInconsistent:
        // Started before exec(), which returns only once the window is closed: Timer2 fires
        // meanwhile and enables Button1.
        Timer2->start();
        services_.beeper.beep();
        listError_->exec();
        return;
    case StartupOutcome::Ready:
        Timer2->start();
        names_ = found.names;
        Label5->setText(found.version);
        // The label is in no layout, so it would keep the width of N/A and cut the version off.
        Label5->adjustSize();
        return;
    }
}

void TForm1::Timer2Timer() {
    Timer2->stop();
    Button1->setEnabled(true);
}

void TForm1::logeClick() {
    // With a frame of 27 pixels the log gets a client height of 244 - 27 = 217, enough for Memo1,
    // which ends at 160 + 55 = 215.
    const int outer = loge->isChecked() ? LogShownHeight : LogHiddenHeight;
    setFixedHeight(outer - frameHeight());
}

int TForm1::frameHeight() const {
    // Until the window is framed, frameGeometry() equals geometry() and the difference is 0.
    const int frame = frameGeometry().height() - height();
    return frame > 0 ? frame : DesignFrameHeight;
}

int TForm1::outerHeight() const {
    return height() + frameHeight();
}

void TForm1::Button1Click() {
    Button1->setEnabled(false);
    // Button2 carries PassesHeldInput and would get clicks even while a download waits; disabled,
    // it cannot end the updater in the middle of a run.
    Button2->setEnabled(false);
    UpdateRun run(
        {AppFolder::path(), services_.site.updateFolderUrl(), services_.site.updatePublicKey},
        [this](const QString &line) { Memo1->appendPlainText(line); },
        [this](qint64 done, qint64 total) { downloadProgress(done, total); });
    const bool succeeded = run.run(names_);
    // Last, so that the reason stands beside the verdict where the log box shows it.
    for (const QString &line : run.reason())
        Memo1->appendPlainText(line);
    // Kept in a member because run is gone when Button2Click later chooses between olderRelease_
    // and warning_.
    refusedAsOlder_ = run.refusedAsOlder();
    (succeeded ? Image1 : Image3)->show();
    Button2->setEnabled(true);
}

// The maximum is the reported total. A length the server did not announce counts as
// 0, and a bar whose maximum is 0 stands empty; Qt would show 0 to 0 as a busy bar
// that never stops moving, so it gets 0 to 1 instead.
void TForm1::downloadProgress(qint64 done, qint64 total) {
    if (total <= 0) {
        ProgressBar1->setRange(0, 1);
        ProgressBar1->setValue(0);
        return;
    }
    // The bar counts in int; very large files are counted in coarser steps.
    const qint64 step = total / INT_MAX + 1;
    // Range before value, since QProgressBar ignores a value outside its range. For a total of
    // 5,000,000,000 the step is 2 + 1 = 3 and the maximum 1,666,666,666; totals below INT_MAX keep
    // a step of 1. Clamping done keeps the value within the maximum.
    ProgressBar1->setRange(0, static_cast<int>(total / step));
    ProgressBar1->setValue(static_cast<int>(std::clamp<qint64>(done, 0, total) / step));
}

void TForm1::Button2Click() {
    // isHidden() asks about the picture's own state; isVisible() would also be false while the
    // window itself is not shown.
    if (!Image1->isHidden()) {
        startProgram(programFile(QStringLiteral("Vorbix")));
    } else if (!Image3->isHidden()) {
        services_.beeper.beep();
        (refusedAsOlder_ ? olderRelease_ : warning_)->exec();
    }
    endUpdater();
}

void TForm1::endUpdater() {
    // done() ends the exec() loop of a message window still open, so that the handler waiting in
    // it can return.
    for (QDialog *window : std::initializer_list<QDialog *>{listError_, noUpdate_, connectionError_,
                                                            warning_, olderRelease_})
        window->done(QDialog::Rejected);
    close();
}

// The new updater starts first, so that a failure can still be told before the end.
void TForm1::restartUpdater() {
    startProgram(programFile(QStringLiteral("vorbix_update")));
    endUpdater();
}

void TForm1::startProgram(const QString &path) {
    const LaunchOutcome outcome = services_.launcher.LaunchExecutable(path, QString());
    if (outcome == LaunchOutcome::Started)
        return;
    const LaunchReason reason = launchReason(outcome);
    MessageWindow::Layout layout;
    layout.className = QStringLiteral("LaunchFailure");
    layout.caption = QStringLiteral("Chyba / Error");
    layout.clientSize = {460, 124};
    layout.lines = {path, reason.czech, reason.english};
    layout.picture = QStringLiteral(":/pictures/updater/warning.svg");
    layout.buttons = {{QStringLiteral("Button1"), QStringLiteral("OK")}};
    MessageWindow told(layout, this);
    // The layout sets no close box, so this button is the way out that lets exec() return.
    connect(told.button(QStringLiteral("Button1")), &QPushButton::clicked, &told, &QDialog::accept);
    told.exec();
}

// Without caption buttons the window manager's close does nothing; the updater
// ends only through its buttons.
void TForm1::closeEvent(QCloseEvent *event) {
    // True for a close that comes from the window system, false for the close() call in
    // endUpdater, which therefore gets through to ended.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    event->accept();
    emit ended();
}

} // namespace vorbix
