// The long time format without its time zone: the zone letters go with their
// brackets and the blanks and commas that set them apart; quoted text stays.

#include "common/time_format.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <utility>

namespace vorbix {
namespace {

using namespace Qt::StringLiterals;

// Both texts are format patterns in Qt's notation, not written times; "t" stands for the time zone
// there.
struct FormatCase {
    const char *label;
    QString format;
    QString expected;
};

class TimeZonePart : public ::testing::TestWithParam<FormatCase> {};

// Works on the pattern alone, with no locale or time involved, so these cases don't depend on the
// locale data of the installed Qt.
TEST_P(TimeZonePart, IsRemovedWithWhatSetsItApart) {
    EXPECT_EQ(withoutTimeZone(GetParam().format), GetParam().expected);
}

// What goes along with the zone depends on its place. Between two parts one blank must stay:
// "HH:mm t ss" becomes "HH:mm ss". At either end blanks and commas go too, but a dot stays. Two
// quotes in a row are a literal quote and open no quoted text, so the "t" after "o''clock" is
// still a zone.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeZonePart,
    ::testing::Values(
        FormatCase{"zone_after_am_pm", "h:mm:ss AP t", "h:mm:ss AP"},
        FormatCase{"zone_after_24_hours", "HH:mm:ss t", "HH:mm:ss"},
        FormatCase{"no_zone", "HH:mm:ss", "HH:mm:ss"},
        FormatCase{"zone_first", "t HH:mm:ss", "HH:mm:ss"},
        FormatCase{"long_zone_name_first", "tttt HH:mm", "HH:mm"},
        FormatCase{"zone_without_blank", "tHH:mm:ss", "HH:mm:ss"},
        FormatCase{"several_blanks", "HH:mm:ss   t", "HH:mm:ss"},
        FormatCase{"non_breaking_blank", u"h:mm:ss\u202fAP\u00a0t"_s, u"h:mm:ss\u202fAP"_s},
        FormatCase{"zone_after_comma", "h:mm:ss AP, t", "h:mm:ss AP"},
        FormatCase{"zone_in_parentheses", "HH:mm:ss (t)", "HH:mm:ss"},
        FormatCase{"zone_in_square_brackets", "APh:mm:ss [t]", "APh:mm:ss"},
        FormatCase{"zone_first_then_am_pm", "t APh:mm:ss", "APh:mm:ss"},
        FormatCase{"zone_between_parts", "HH:mm t ss", "HH:mm ss"},
        FormatCase{"two_zones", "t HH:mm:ss t", "HH:mm:ss"},
        FormatCase{"quoted_t_stays", "H 'h' mm 'min' ss 's' t", "H 'h' mm 'min' ss 's'"},
        FormatCase{"quoted_word_with_t", "H-'a' 'horo' 'kaj' m:ss t", "H-'a' 'horo' 'kaj' m:ss"},
        FormatCase{"t_inside_quotes_only", "HH:mm 'at' ss", "HH:mm 'at' ss"},
        FormatCase{"escaped_quote_before_zone", "HH:mm o''clock t", "HH:mm o''clock"},
        FormatCase{"dot_before_zone_stays", u"H:mm:ss '\u0447'. t"_s, u"H:mm:ss '\u0447'."_s},
        FormatCase{"quoted_text_before_time", "'Klock' H.mm:ss (t)", "'Klock' H.mm:ss"},
        FormatCase{"zone_only", "t", ""}, FormatCase{"empty", "", ""}),
    [](const ::testing::TestParamInfo<FormatCase> &tested) { return tested.param.label; });

// Every locale's long time, written with the helper's format, shows the time of day
// and no zone: formatting a UTC time never writes "UTC".
TEST(LongTimeFormat, NoLocaleWritesTheZone) {
    // A full date and time in UTC, because a bare QTime has no zone that could be written and the
    // test could not fail.
    const QDateTime afternoon(QDate(2024, 3, 7), QTime(13, 16, 42), QTimeZone::utc());
    for (const QLocale &locale : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                          QLocale::AnyTerritory)) {
        SCOPED_TRACE(locale.name().toStdString());
        const QString format = longTimeFormat(locale);
        const QString written = locale.toString(afternoon, format);
        EXPECT_FALSE(written.contains(QStringLiteral("UTC"))) << written.toStdString();
        EXPECT_FALSE(written.isEmpty());
        // Nothing may be left at the ends where the zone stood, such as the blank that set it
        // apart.
        EXPECT_EQ(written, written.trimmed());
    }
}

// The test above would also pass for a format that lost more than the zone; the exact texts here
// show that hours, minutes, seconds and PM are still written.
TEST(LongTimeFormat, WritesTheTimeOfDayAsTheLocaleDoes) {
    // An hour after noon tells the two clocks apart: 13 on the 24-hour clock, 1 with PM on the
    // other.
    const QTime afternoon(13, 16, 42);
    const std::pair<QLocale, QString> cases[] = {
        {QLocale(QLocale::Czech), "13:16:42"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "1:16:42 PM"},
        {QLocale(QLocale::Catalan), "13:16:42"},
    };
    for (const auto &[locale, expected] : cases) {
        SCOPED_TRACE(locale.name().toStdString());
        EXPECT_EQ(locale.toString(afternoon, longTimeFormat(locale)), expected);
    }
}

} // namespace
} // namespace vorbix
