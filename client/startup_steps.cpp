#include "client/startup_steps.h"

#include "client/client_app.h"
#include "client/main_window.h"
#include "client/startup_window.h"

#include <QProgressBar>
#include <QTimer>

namespace vorbix {

// Interim bodies until the settings, language and update check land.
void applyStartupLanguage(Client &) {}

void loadSettings(Client &, const std::function<void()> &afterFirstFourPaths) {
    afterFirstFourPaths();
}

void runUpdateCheck(Client &client) {
    client.windows().startup->stav->setValue(100);
    client.windows().startup->accept();
    client.windows().main->news->start();
}

void connectCommunityControls(Client &) {}

} // namespace vorbix
