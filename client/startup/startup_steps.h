#pragma once

#include <functional>

namespace vorbix {

class Client;

// The work inside the start-up stages that the main window's timers frame.

// Stage 2: the interface language from lng.dat, applied to the main and settings
// windows, and the news box's page.
void applyStartupLanguage(Client &client);

// Stage 2: data.dat into the settings window; afterFirstFourPaths runs once the
// first four game paths are in (the progress step between them).
void loadSettings(Client &client, const std::function<void()> &afterFirstFourPaths);

// Stage 3 after its first step: the update check, ending with the progress at 100,
// the start-up window closed and the news timer started.
void runUpdateCheck(Client &client);

// Connects the main window's openers, links, language flags and update icon to the
// other windows. Called once all windows exist.
void connectCommunityControls(Client &client);

} // namespace vorbix
