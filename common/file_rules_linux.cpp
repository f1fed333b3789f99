/*
 * Linux's answers: a constant, and a comparison through QFileInfo.
 */
#include "common/file_rules.h"

namespace vorbix::file_rules {

bool isHeldAgainstMoving(const QString &) {
    return false;
}

bool hasExecuteBit(const QFileInfo &file, bool executable) {
    // An unwanted execute permission fails just as a missing one does.
    return file.isExecutable() == executable;
}

} // namespace vorbix::file_rules
