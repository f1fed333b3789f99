/*
 * Creates and destroys the client's windows and passes sound cues to the player through one gate,
 * the settings window's check box. createWindows() has to run before showMainWindow(); until then
 * the window pointers are null and gated cues stay silent.
 */
#include "client/client_app.h"

#include "client/startup/startup_steps.h"
#include "client/windows/about_window.h"
#include "client/windows/bug_report_window.h"
#include "client/windows/chat_window.h"
#include "client/windows/main_window.h"
#include "client/windows/new_version_window.h"
#include "client/windows/news_window.h"
#include "client/windows/no_update_window.h"
#include "client/windows/settings_window.h"
#include "client/windows/speed_test_window.h"
#include "client/windows/startup_window.h"
#include "client/windows/update_error_window.h"
#include "common/cue_player.h"

#include <QCheckBox>
#include <QDateTime>

#include <cstdio>

namespace vorbix {

Client::Client(ClientServices services)
    : services_(std::move(services)) {}

// Every other window but the start-up window is a child of the main window and goes
// with it.
Client::~Client() {
    // Runs before the members are destroyed, so windows can still use the services while they
    // close. Null pointers are fine if no window was made.
    delete windows_.main;
    delete windows_.startup;
}

void Client::createStartupWindow() {
    if (!windows_.startup)
        windows_.startup = new TForm17(*this);
}

// Meant to run once. The main window comes first because the others take it as parent, and the
// community controls are connected last, when every window pointer is set.
void Client::createWindows() {
    createStartupWindow();
    windows_.main = new TForm1(*this);
    windows_.settings = new TForm5(*this, windows_.main);
    windows_.chat = new TForm6(*this, windows_.main);
    windows_.about = new TForm7(*this, windows_.main);
    windows_.bugReport = new TForm8(*this, windows_.main);
    windows_.speedTest = new TForm9(*this, windows_.main);
    windows_.newVersion = new TForm11(*this, windows_.main);
    windows_.noUpdate = new TForm12(*this, windows_.main);
    windows_.updateError = new TForm13(*this, windows_.main);
    windows_.news = new TForm15(*this, windows_.main);
    connectCommunityControls(*this);
}

void Client::showMainWindow() {
    windows_.main->show();
}

bool Client::soundsOn() const {
    return windows_.settings && windows_.settings->CheckBox1->isChecked();
}

void Client::PlaySoundCue(const QString &name) {
    if (soundsOn())
        services_.cuePlayer.play(name);
}

// With the sounds off this returns at once, without any wait.
void Client::PlaySoundCueAndWait(const QString &name) {
    if (soundsOn())
        services_.cuePlayer.playAndWait(name);
}

void Client::playCueUngated(const QString &name) {
    services_.cuePlayer.play(name);
}

void traceEvent(const char *event) {
    // Read once, at the first event; setting the variable later has no effect. An empty value
    // counts as set.
    static const bool tracing = qEnvironmentVariableIsSet("VORBIX_TRACE");
    if (!tracing)
        return;
    std::printf("vorbix-trace %s %lld\n", event,
                static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    // Output to a pipe is buffered, so without the flush a reader would see the event late.
    std::fflush(stdout);
}

} // namespace vorbix
