/*
 * Hands start-up steps on to the code that does them: the settings window loads its own file, and
 * the community, language and update parts each connect their own controls.
 */
#include "client/startup_steps.h"

#include "client/client_app.h"
#include "client/community_links.h"
#include "client/language.h"
#include "client/settings_window.h"
#include "client/update_check.h"

namespace vorbix {

// applyStartupLanguage and runUpdateCheck live in language.cpp and update_check.cpp.

void loadSettings(Client &client, const std::function<void()> &afterFirstFourPaths) {
    client.windows().settings->loadFromFile(afterFirstFourPaths);
}

void connectCommunityControls(Client &client) {
    connectCommunityOpeners(client);
    connectLanguageFlags(client);
    connectUpdateControls(client);
}

} // namespace vorbix
