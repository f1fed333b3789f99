#pragma once

#include <QString>

namespace vorbix {

class Client;
enum class LaunchOutcome;

// Tells the player at once why a program did not start, in the active language:
// a tray balloon, or a message window where there is no tray.
void reportLaunchFailure(Client &client, const QString &path, LaunchOutcome outcome);

// The message window's objectName, for those who look for it.
inline const QString LaunchFailureWindowName = QStringLiteral("LaunchFailure");

} // namespace vorbix
