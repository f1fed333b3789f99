#pragma once

#include <QString>

namespace vorbix {

// Shows a notification on the desktop through the freedesktop notification service
// on the session bus. False where there is no such service.
bool notifyDesktop(const QString &summary, const QString &body);

} // namespace vorbix
