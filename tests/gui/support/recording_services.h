#pragma once

#include "client/client_app.h"
#include "client/web/web_view.h"
#include "common/cue_player.h"
#include "common/launcher.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

namespace vorbix::testing {

// Platform seams that record what the windows asked of them.
struct Launch {
    QString path;
    QString parameters;
};

class RecordingLauncher : public Launcher {
public:
    LaunchOutcome LaunchExecutable(const QString &path, const QString &parameters,
                                   EarlyEndHandler onEarlyEnd = {}) override {
        launches.push_back({path, parameters});
        earlyEndHandlers.push_back(std::move(onEarlyEnd));
        return outcome;
    }
    // Ends the last started program within its first seconds, as the real one tells it.
    void endLastStart(const EarlyEnd &end) const { earlyEndHandlers.back()(end); }

    std::vector<Launch> launches;
    std::vector<EarlyEndHandler> earlyEndHandlers;  // one per launch, as given
    LaunchOutcome outcome = LaunchOutcome::Started; // what every launch answers
};

class RecordingBrowser : public BrowserOpener {
public:
    void open(const QUrl &url) override { opened.push_back(url); }
    std::vector<QUrl> opened;
};

class RecordingCuePlayer : public CuePlayer {
public:
    void play(const QString &name) override {
        played << name;
        if (onPlay)
            onPlay(name);
    }
    void playAndWait(const QString &name) override {
        played << name + QStringLiteral(" (wait)");
        if (onPlay)
            onPlay(name);
    }
    QStringList played;
    // Runs as each cue starts, so a test can look at the moment of the cue.
    std::function<void(const QString &)> onPlay;
};

class RecordingBeeper : public Beeper {
public:
    void beep() override { ++beeps; }
    int beeps = 0;
};

// A web view that only remembers its calls. visible views get a plain widget so
// that layout and stacking still hold.
class RecordingWebView : public WebView {
public:
    RecordingWebView(QString name, QWidget *widget);
    void Navigate(const QUrl &url) override;
    void Refresh() override { ++refreshes; }
    QUrl url() const override { return navigations.empty() ? QUrl() : navigations.back(); }
    QWidget *widget() const override { return widget_; }

    QString name;
    std::vector<QUrl> navigations;
    int refreshes = 0;
    // Runs on every Navigate after it was recorded; a test may make it throw.
    std::function<void(const QUrl &)> onNavigate;

private:
    QWidget *widget_;
};

class RecordingWebViewFactory : public WebViewFactory {
public:
    WebView *createView(QWidget *parent, const QString &name, const QRect &geometry) override;
    WebView *createHiddenView(QObject *owner, const QString &name) override;
    void setDormant(bool sleeping) override { dormant = sleeping; }

    bool dormant = false;

    // The view created under this name (the first one if a name repeats), or null.
    RecordingWebView *view(const QString &name) const;
    // Every view created under this name, in creation order (views of several windows
    // share names such as "WebBrowser1").
    std::vector<RecordingWebView *> views(const QString &name) const;

private:
    std::vector<std::unique_ptr<RecordingWebView>> views_;
};

// Recording seams plus a site configuration on made-up addresses.
struct RecordingServices {
    RecordingLauncher launcher;
    RecordingBrowser browser;
    RecordingCuePlayer cues;
    RecordingBeeper beeper;
    RecordingWebViewFactory webViews;
    // A home of the test's own, empty unless a test lays games out in it: no test
    // reads the real home's launchers.
    QTemporaryDir home;
    games::GameRecords gameRecords{games::Places{home.path(), {}, {}}};

    static SiteConfig testSite();
    ClientServices services(const SiteConfig &site = testSite());
};

} // namespace vorbix::testing
