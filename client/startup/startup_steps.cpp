/*
 * Passes start-up work on: loading goes to the settings window, and connecting goes to the
 * community, language and update code in turn.
 */
#include "client/startup/startup_steps.h"

#include "client/client_app.h"
#include "client/settings/language.h"
#include "client/startup/update_check.h"
#include "client/windows/community_links.h"
#include "client/windows/settings_window.h"

namespace vorbix {

// applyStartupLanguage and runUpdateCheck live in language.cpp and update_check.cpp.

void loadSettings(Client &client, const std::function<void()> &afterFirstFourPaths) {
    client.windows().settings->loadFromFile(afterFirstFourPaths);
}

// Needs the windows to exist already, as connectUpdateControls looks up the main window's
// controls.
void connectCommunityControls(Client &client) {
    connectCommunityOpeners(client);
    connectLanguageFlags(client);
    connectUpdateControls(client);
}

} // namespace vorbix
