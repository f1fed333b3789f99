#include "common/time_format.h"

#include <optional>

namespace vorbix {

namespace {

constexpr QChar Quote = u'\'';
constexpr QChar ZoneLetter = u't';

struct Span {
    qsizetype begin;
    qsizetype end;
};

// The first run of zone letters outside quoted text, with the bracket pair that
// encloses it, if any.
std::optional<Span> findZone(const QString &format) {
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == Quote) {
            quoted = !quoted; // '' inside or outside quotes toggles twice: a literal quote
            continue;
        }
        if (quoted || format[i] != ZoneLetter)
            continue;
        Span zone{i, i};
        while (zone.end < format.size() && format[zone.end] == ZoneLetter)
            ++zone.end;
        const bool bracketed = zone.begin > 0 && zone.end < format.size() &&
                               ((format[zone.begin - 1] == u'(' && format[zone.end] == u')') ||
                                (format[zone.begin - 1] == u'[' && format[zone.end] == u']'));
        if (bracketed) {
            --zone.begin;
            ++zone.end;
        }
        return zone;
    }
    return std::nullopt;
}

bool isSeparator(QChar c) {
    return c.isSpace() || c == u',';
}

QString withoutTrailingSeparators(QString text) {
    while (!text.isEmpty() && isSeparator(text.back()))
        text.chop(1);
    return text;
}

QString withoutLeadingBlanks(const QString &text) {
    qsizetype first = 0;
    while (first < text.size() && text[first].isSpace())
        ++first;
    return text.mid(first);
}

} // namespace

QString withoutTimeZone(const QString &timeFormat) {
    const auto zone = findZone(timeFormat);
    if (!zone)
        return timeFormat;
    const QString before = withoutTrailingSeparators(timeFormat.left(zone->begin));
    const QString after = withoutTimeZone(withoutLeadingBlanks(timeFormat.mid(zone->end)));
    // A zone between two parts of the time leaves one blank between them.
    return before.isEmpty() || after.isEmpty() ? before + after : before + u' ' + after;
}

QString longTimeFormat(const QLocale &locale) {
    return withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
}

} // namespace vorbix
