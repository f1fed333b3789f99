#pragma once

#include <QLocale>
#include <QString>

namespace vorbix {

// A time format of QLocale's pattern language without its time-zone part ("t" to
// "tttt", with brackets around it) and without the blanks and commas that set the
// zone apart; the rest, quoted text included, stays as it was.
QString withoutTimeZone(const QString &timeFormat);

// The user's long time format: the time of day as the locale writes it, without the
// time zone that Qt's long format adds.
QString longTimeFormat(const QLocale &locale = QLocale::system());

} // namespace vorbix
