#pragma once

#include "common/site_config.h"
#include "updater/startup_check.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vorbix {

class Beeper;
class Launcher;
class TForm3;
class TForm5;
class TForm6;
class TForm7;

// The platform seams and the configuration of one updater run.
struct UpdaterServices {
    SiteConfig site;
    Launcher &launcher;
    Beeper &beeper;
};

// The updater's main window. It creates the four message windows after itself and
// owns them for the whole run; closing it ends the updater.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    static constexpr int LogShownHeight = 244;
    static constexpr int LogHiddenHeight = 168;

    explicit TForm1(UpdaterServices services, QWidget *parent = nullptr);

    // Handlers; public so that tests drive them without waiting for timers.
    void checkTimer();
    void Timer2Timer();
    void logeClick();
    void Button1Click();
    void Button2Click();
    void downloadProgress(qint64 done, qint64 total);

    // Closes every window of the updater, which ends it.
    void endUpdater();
    // Ends the updater and starts a new one, which checks everything afresh.
    void restartUpdater();

    // Starts a program of the app folder; one that does not start is told.
    void startProgram(const QString &path);

    // Height including the frame, which the Log box sets.
    int outerHeight() const;

    TForm3 *listErrorWindow() const { return listError_; }
    TForm5 *noUpdateWindow() const { return noUpdate_; }
    TForm6 *connectionErrorWindow() const { return connectionError_; }
    TForm7 *warningWindow() const { return warning_; }
    TForm7 *olderReleaseWindow() const { return olderRelease_; }

signals:
    void ended();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    int frameHeight() const;

    UpdaterServices services_;
    SlotNames names_;

    QLabel *Label5;
    QProgressBar *ProgressBar1;
    QLabel *Image1;
    QLabel *Image3;
    QPushButton *Button1;
    QPushButton *Button2;
    QCheckBox *loge;
    QPlainTextEdit *Memo1;
    QTimer *check;
    QTimer *Timer2;

    TForm3 *listError_;
    TForm5 *noUpdate_;
    TForm6 *connectionError_;
    TForm7 *warning_;
    TForm7 *olderRelease_;
    bool refusedAsOlder_ = false;
};

} // namespace vorbix
