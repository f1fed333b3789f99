#pragma once

#include <QString>

namespace vorbix {

// The names of the client's pipes on Windows. A name that anyone could work out (from
// the user's SID and the app folder, say) could be made first by another user, who would
// then hold it or block it; these are random, and the listener publishes its one in a
// file of the user's own folder (local_listener_windows.cpp).

// A name in the local pipe namespace that nobody knows before it is made.
QString freshPipeName();

// Whether text is a name that freshPipeName() gives: a later start connects to nothing
// else that the file may hold, above all no pipe of another computer.
bool isFreshPipeName(const QString &text);

} // namespace vorbix
