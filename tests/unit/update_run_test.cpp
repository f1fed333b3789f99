// The update log's time stamps and the run's own lines where no download is needed.

#include "updater/update_run.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace vorbix {
namespace {

struct StampCase {
    const char *label;
    const char *locale;
    QDateTime when;
    QString stamp;
};

class LogTimeStamp : public ::testing::TestWithParam<StampCase> {};

TEST_P(LogTimeStamp, ShortDateBlankLongTimeOrTheDateAloneAtMidnight) {
    EXPECT_EQ(logTimeStamp(GetParam().when, QLocale(QString::fromLatin1(GetParam().locale))),
              GetParam().stamp);
}

QDateTime utc(int year, int month, int day, QTime time) {
    return QDateTime(QDate(year, month, day), time, QTimeZone::utc());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogTimeStamp,
    ::testing::Values(
        StampCase{"czech_morning", "cs_CZ", utc(2024, 3, 7, QTime(9, 5, 3)), "07.03.24 9:05:03"},
        StampCase{"american_evening", "en_US", utc(2024, 12, 31, QTime(23, 59, 59)),
                  "12/31/24 11:59:59 PM"},
        StampCase{"catalan_zone_in_brackets", "ca_ES", utc(2024, 3, 7, QTime(9, 5, 3)),
                  "7/3/24 9:05:03"},
        StampCase{"czech_midnight", "cs_CZ", utc(2024, 3, 7, QTime(0, 0)), "07.03.24"},
        StampCase{"american_midnight", "en_US", utc(2024, 3, 7, QTime(0, 0)), "3/7/24"},
        StampCase{"one_second_past_midnight", "cs_CZ", utc(2024, 3, 7, QTime(0, 0, 1)),
                  "07.03.24 0:00:01"},
        StampCase{"one_millisecond_past_midnight", "cs_CZ", utc(2024, 3, 7, QTime(0, 0, 0, 1)),
                  "07.03.24 0:00:00"}),
    [](const ::testing::TestParamInfo<StampCase> &tested) { return tested.param.label; });

// A run over a list with every slot vacant needs no network: two lines, success,
// list.inf gone. At exactly midnight its stamps are the date alone.
TEST(UpdateRunWithoutFiles, MidnightRunLogsTheDateAloneAndDeletesTheList) {
    QTemporaryDir folder;
    QFile list(folder.filePath("list.inf"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("[Setting]\nok=true\n");
    list.close();

    const QDateTime midnight(QDate(2024, 3, 7), QTime(0, 0));
    QStringList log;
    UpdateRun run(
        {folder.path() + '/', "http://127.0.0.1:9/serverstatus/update/", QString()},
        [&](const QString &line) { log << line; }, {}, [&] { return midnight; });
    SlotNames vacant;
    vacant.fill(QStringLiteral("N/A"));
    EXPECT_TRUE(run.run(vacant));

    const QString date = QLocale::system().toString(midnight.date(), QLocale::ShortFormat);
    EXPECT_EQ(log, QStringList({date + ": Update started", date + ": Update sucessful"}));
    EXPECT_FALSE(QFile::exists(folder.filePath("list.inf")));
}

} // namespace
} // namespace vorbix
