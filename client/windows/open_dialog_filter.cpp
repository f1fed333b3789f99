/*
 * Splits a filter string at each "|" and walks it in pairs, once for Qt's name filters and once
 * for the bare descriptions. Both functions step alike, so equal indexes belong to the same pair.
 */
#include "client/windows/open_dialog_filter.h"

namespace vorbix {

QStringList qtNameFilters(const QString &pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    // A last part without a partner is dropped. "A|x.exe;y.exe" gives "A (x.exe y.exe)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts[i + 1]
                                     .split(QLatin1Char(';'), Qt::SkipEmptyParts)
                                     .join(QLatin1Char(' '))
                                     .trimmed();
        filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters;
}

QStringList filterDescriptions(const QString &pairs) {
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList descriptions;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        descriptions << parts[i];
    return descriptions;
}

} // namespace vorbix
