#pragma once

#include <QString>

namespace vorbix {

// Whether a QLockFile's file is held by no living program: every holder keeps the
// file's own lock for as long as it runs, so a file that can be locked, or that cannot
// even be read, was left by a program that is gone, whatever it holds (nothing, or a
// process id that another program has since taken).
bool isStaleLockFile(const QString &path);

} // namespace vorbix
