#pragma once

#include <QString>

namespace vorbix {

class Client;
enum class LaunchOutcome;
struct EarlyEnd;

// Tells the player at once why a program did not start, in the active language:
// a tray balloon, or a message window where there is no tray.
void reportLaunchFailure(Client &client, const QString &path, LaunchOutcome outcome);
// The same for a start that ended with a failure within its first seconds.
void reportEarlyEnd(Client &client, const QString &path, const EarlyEnd &end);

// The message window's objectName, for those who look for it.
inline const QString LaunchFailureWindowName = QStringLiteral("LaunchFailure");

} // namespace vorbix
