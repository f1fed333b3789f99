// Vorbix --join started as the desktop's menu does: a copy of the real program in an
// app folder of its own, recorders as the games, and no display at all, so that any
// window or web engine would make it fail.

#include "tests/support/recorder_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorbix::e2e {
namespace {

using testing::RecorderLog;
using testing::RecorderRecord;

struct Outcome {
    int exitCode = -1;
    QString errors;
};

class JoinCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(app);
        ASSERT_TRUE(QFile::copy(VORBIX_APP_DIR "/Vorbix", app + "/Vorbix"));
        QFile::setPermissions(app + "/Vorbix", QFile::permissions(VORBIX_APP_DIR "/Vorbix"));
        writeFile(app + "/site.ini",
                  "[Site]\r\nCsHostA=cs1.tarnhold.example\r\nCodHost=cod.tarnhold.example\r\n");
        for (const char *game : {"games/cs/hl", "games/cod/codmp"}) {
            QDir().mkpath(QFileInfo(dir.filePath(game)).path());
            ASSERT_TRUE(QFile::copy(VORBIX_RECORDER, dir.filePath(game)));
        }
        writeFile(app + "/data.dat", "[Setting]\r\ncsloc=" + dir.filePath("games/cs/hl").toUtf8() +
                                         "\r\ncodloc=" + dir.filePath("games/cod/codmp").toUtf8() +
                                         "\r\n");
    }

    static void writeFile(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    Outcome join(const QStringList &arguments) {
        QProcess vorbix;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        environment.insert(RecorderLog::EnvironmentVariable, log.path());
        vorbix.setProcessEnvironment(environment);
        vorbix.setWorkingDirectory(dir.path());
        vorbix.start(app + "/Vorbix", arguments);
        EXPECT_TRUE(vorbix.waitForFinished(60000));
        return {vorbix.exitCode(), QString::fromUtf8(vorbix.readAllStandardError())};
    }

    QTemporaryDir dir;
    QString app = dir.filePath("app");
    RecorderLog log{dir.filePath("records.jsonl")};
};

struct JoinCase {
    const char *label;
    QStringList arguments;
    QStringList args; // what the game gets
    const char *folder;
};

class JoinCommandCases : public JoinCommandTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(JoinCommandCases, StartsTheRowsGameAsItsButtonDoes) {
    const JoinCase &c = GetParam();
    const Outcome run = join(c.arguments);
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();

    const std::vector<RecorderRecord> got = log.waitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].args, c.args);
    EXPECT_EQ(QDir(got[0].cwd).canonicalPath(), QDir(dir.filePath(c.folder)).canonicalPath());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, JoinCommandCases,
    ::testing::Values(JoinCase{"plain_row",
                               {"--join", "TH^CLASSIC"},
                               {"-game", "cstrike", "+connect", "cs1.tarnhold.example:27015"},
                               "games/cs"},
                      JoinCase{"password_row_as_with_an_empty_box",
                               {"--join", "CoD RENT"},
                               {"+connect", "cod.tarnhold.example:28965", "+password"},
                               "games/cod"},
                      JoinCase{
                          "password_lowered_as_the_box_does",
                          {"--join", "CoD RENT", "--password", "Tajne Heslo"},
                          {"+connect", "cod.tarnhold.example:28965", "+password", "tajne", "heslo"},
                          "games/cod"},
                      JoinCase{"options_with_equals",
                               {"--join=CoD RENT", "--password=x"},
                               {"+connect", "cod.tarnhold.example:28965", "+password", "x"},
                               "games/cod"}),
    [](const auto &test) { return std::string(test.param.label); });

struct RefusedCase {
    const char *label;
    QStringList arguments;
    const char *lngDat;
    int exitCode;
    const char *error;
};

class JoinCommandRefusals : public JoinCommandTest,
                            public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(JoinCommandRefusals, SaysWhyAndStartsNothing) {
    const RefusedCase &c = GetParam();
    if (*c.lngDat)
        writeFile(app + "/lng.dat", c.lngDat);
    const Outcome run = join(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.error))) << run.errors.toStdString();
    EXPECT_TRUE(log.records().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoinCommandRefusals,
    ::testing::Values(
        RefusedCase{"path_never_chosen_in_czech",
                    {"--join", "UT2004"},
                    "",
                    1,
                    "Vorbix: cesta: Cesta k programu není zvolena. Zvolte ji v nastavení.\n"},
        RefusedCase{
            "path_never_chosen_in_english",
            {"--join", "AVP2"},
            "[LNG]\r\ntype=en\r\n",
            1,
            "Vorbix: cesta: No program has been chosen. Choose its path in the settings.\n"},
        RefusedCase{"unknown_server",
                    {"--join", "th^classic"},
                    "",
                    2,
                    "no server is called \"th^classic\"; the servers are: TH^AIM/AWP, TH^CLASSIC,"},
        RefusedCase{"password_for_a_plain_row",
                    {"--join", "TH^FUN", "--password", "x"},
                    "",
                    2,
                    "\"TH^FUN\" takes no password"},
        RefusedCase{
            "stray_argument", {"--join", "UT", "extra"}, "", 2, "unexpected argument: extra"},
        RefusedCase{"join_without_a_row", {"--join"}, "", 2, "Missing value after '--join'."}),
    [](const auto &test) { return std::string(test.param.label); });

} // namespace
} // namespace vorbix::e2e
