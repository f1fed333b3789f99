// The lines --find-games prints for Windows starts, typed into the real cmd.exe: the
// program (the recorder) gets every word and its folder unchanged.

#include "common/windows_command_line.h"
#include "tests/support/recorder_log.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorbix::windows_command_line {
namespace {

using testing::installRecorder;
using testing::RecorderLog;

// Each case puts the recorder under the name game.exe into a fresh temporary folder and has
// cmdLine turn a plan for it into one line. A cmd.exe without arguments reads that line from its
// standard input, and the recorder's log then shows what arrived. The log is exported to the
// environment before cmd starts, because a child takes its environment over at its start.
TEST(CmdLine, RealCmdGivesTheProgramEveryWordInItsFolder) {
    struct Case {
        const char *folder; // under the temporary folder
        QStringList words;
    };
    // %PATH% must arrive as those six characters, not as the variable's value, and the empty word
    // must still count as a word.
    const Case cases[] = {
        {"Program Files (x86)/Steam/", {"-applaunch", "2620", "+connect", "10.0.0.1:28960"}},
        {"g/", {"+password", "a&b|c", "say \"hi\"", "100%", "a b\\", "", "%PATH%", "(x)^"}},
        {"R&D 100%/", {"+name", "x y"}},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.filePath(QString::fromUtf8(c.folder));
        installRecorder(folder + QStringLiteral("game.exe"));
        RecorderLog log(dir.filePath(QStringLiteral("records.jsonl")));
        log.exportToEnvironment();
        LaunchPlan plan;
        plan.program = folder + QStringLiteral("game.exe");
        plan.arguments = c.words;
        plan.workingFolder = folder;

        QProcess cmd;
        cmd.start(QStringLiteral("cmd.exe"), {});
        ASSERT_TRUE(cmd.waitForStarted());
        // The exit line ends cmd once the program's line has been read.
        cmd.write((cmdLine(plan) + QStringLiteral("\r\nexit\r\n")).toLocal8Bit());
        cmd.closeWriteChannel();
        ASSERT_TRUE(cmd.waitForFinished(30000));

        const auto records = log.waitFor(1);
        ASSERT_EQ(records.size(), 1u) << cmdLine(plan).toStdString();
        EXPECT_EQ(records[0].args, c.words) << cmdLine(plan).toStdString();
        // Canonical paths let two spellings of one folder compare equal, such as with and without
        // the trailing slash.
        EXPECT_EQ(QDir(records[0].cwd).canonicalPath(), QDir(folder).canonicalPath());
        qunsetenv(RecorderLog::EnvironmentVariable);
    }
}

} // namespace
} // namespace vorbix::windows_command_line
