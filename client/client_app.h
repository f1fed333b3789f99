#pragma once

#include "common/download.h"
#include "common/games/game_records.h"
#include "common/site_config.h"

#include <QString>

namespace vorbix {

class Beeper;
class BrowserOpener;
class CuePlayer;
class Launcher;
class SoundCues;
class WebViewFactory;

class TForm1;
class TForm5;
class TForm6;
class TForm7;
class TForm8;
class TForm9;
class TForm11;
class TForm12;
class TForm13;
class TForm15;
class TForm17;

// The platform seams and the configuration of one run. Real implementations in
// main(); recording ones in widget tests.
struct ClientServices {
    SiteConfig site;
    Launcher &launcher;
    BrowserOpener &browser;
    CuePlayer &cuePlayer;
    Beeper &beeper;
    WebViewFactory &webViews;
    // The player's launchers' records: the games found there fill the settings window's
    // empty path fields, and a join starts a file as its owner there starts it.
    games::GameRecords &gameRecords;
};

// The eleven windows of the client, created in this order and alive for the whole run.
struct ClientWindows {
    TForm1 *main = nullptr;         // main window
    TForm5 *settings = nullptr;     // settings window
    TForm6 *chat = nullptr;         // chat window
    TForm7 *about = nullptr;        // about window
    TForm8 *bugReport = nullptr;    // bug report window
    TForm9 *speedTest = nullptr;    // speed test window
    TForm11 *newVersion = nullptr;  // new version window
    TForm12 *noUpdate = nullptr;    // no update window
    TForm13 *updateError = nullptr; // update server error window
    TForm15 *news = nullptr;        // news window
    TForm17 *startup = nullptr;     // start-up window
};

// What the start-up's downloads (the counters, version.inf) may take together: a site that
// takes connections and never answers holds the start-up no longer than this in all.
inline constexpr std::chrono::milliseconds StartupFetchTime{30000};

// The running client: its services, its windows and the sound gate that every
// window uses. Windows keep a reference to it and reach each other through it.
class Client {
public:
    explicit Client(ClientServices services);
    ~Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    // The start-up window alone, so that it can be on screen before the others are
    // made (they take a while: fonts, pictures). createWindows() makes it too when it
    // is not there yet.
    void createStartupWindow();
    // Creates the eleven windows in their order; TForm1 is the main window and owns
    // the others but the start-up window, so they all live until the client ends.
    void createWindows();
    // The main window's first show, which runs the start-up behind the start-up window.
    void showMainWindow();

    ClientServices &services() { return services_; }
    const SiteConfig &site() const { return services_.site; }
    ClientWindows &windows() { return windows_; }
    // What is left of StartupFetchTime for the start-up's downloads.
    DownloadBudget &startupFetches() { return startupFetches_; }

    // Plays a cue while the sounds option (the settings window's CheckBox1) is ticked.
    void PlaySoundCue(const QString &name);
    void PlaySoundCueAndWait(const QString &name);
    // The few cues that sound whatever the option says.
    void playCueUngated(const QString &name);
    // The sounds option, read from its check box at the moment of use.
    bool soundsOn() const;

private:
    ClientServices services_;
    ClientWindows windows_;
    DownloadBudget startupFetches_{StartupFetchTime};
};

// With VORBIX_TRACE set, prints "vorbix-trace <event> <ms since the epoch>" to
// standard output: the start-up and join benchmarks read it.
void traceEvent(const char *event);

} // namespace vorbix
