#pragma once

#include <QString>
#include <QStringList>

namespace vorbix {

// An open-file dialog filter written as description|pattern pairs separated by
// "|" (patterns within a pair separated by ";"), turned into Qt name filters
// "description (patterns)". A dialog that hides filter details shows just the
// description, and a pattern that is a bare file name lists only that file.
QStringList qtNameFilters(const QString &pairs);

// The descriptions of the pairs, as written.
QStringList filterDescriptions(const QString &pairs);

} // namespace vorbix
