#pragma once

#include <QString>
#include <QtGlobal>

namespace vorbix {

// The user this program runs as, for names that must be the user's own.
QString thisUserId();

// Whether the process at the other end of a connected local socket runs as this user.
bool peerIsThisUser(qintptr socketDescriptor);

} // namespace vorbix
