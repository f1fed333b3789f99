// A game started by the real client, with its web engine running: the game gets
// nothing of the client's but the standard three descriptors, and when the client is
// killed none of the engine's helpers stays behind on the game's copies of them.

#include "tests/e2e/client_e2e.h"
#include "tests/support/process_tree.h"
#include "tests/support/recorder_log.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace vorbix::e2e {
namespace {

using testing::RecorderLog;

// Processes below the client, except the game and what it started.
std::set<qint64> helpersOf(qint64 client, qint64 game) {
    const testing::ProcessParents parents = testing::processParents();
    std::set<qint64> helpers;
    for (const auto &[pid, parent] : parents)
        if (testing::generationBelow(parents, pid, client) > 0 &&
            testing::generationBelow(parents, pid, game) < 0)
            helpers.insert(pid);
    return helpers;
}

bool running(qint64 pid) {
    return QFileInfo::exists(QStringLiteral("/proc/%1/stat").arg(pid));
}

class StartedGame : public ClientEndToEnd {
protected:
    void SetUp() override {
        ClientEndToEnd::SetUp();
        writeFile(siteRoot + "/serverstatus/update/version.inf", CurrentVersionInf);
        writeSiteIni(startSite(), "CsHostA=cs-a.e2e.test\n");
        // The game writes its record, then plays on for a minute.
        writeFile(game(), "#!/bin/sh\n" VORBIX_RECORDER " \"$@\"\necho $$ > " +
                              QFile::encodeName(pidFile()) + "\nexec sleep 60\n");
        QFile::setPermissions(game(), QFile::ReadOwner | QFile::ExeOwner);
        writeFile(appFile("data.dat"),
                  "[Setting]\r\nfirst=false\r\ncsloc=" + QFile::encodeName(game()) +
                      "\r\n[Sounds]\r\nenabled=0\r\n");
        log.exportToEnvironment();
    }
    void TearDown() override {
        if (gamePid > 0)
            ::kill(pid_t(gamePid), SIGKILL);
        stopProcess(join);
        ClientEndToEnd::TearDown();
        qunsetenv(RecorderLog::EnvironmentVariable);
    }

    QString game() const { return dir.filePath("games/cs/hl"); }
    QString pidFile() const { return dir.filePath("game.pid"); }

    RecorderLog log{dir.filePath("records.jsonl")};
    QProcess join;
    qint64 gamePid = 0;
};

TEST_F(StartedGame, TheGameKeepsNothingOfTheClient) {
    QDir().mkpath(QFileInfo(game()).path());
    startClient();
    ASSERT_FALSE(waitForWindowWhile(MainTitle, [this] {
                     return client.state() != QProcess::NotRunning;
                 }).isEmpty());
    const qint64 clientPid = client.processId();
    ASSERT_TRUE(waitFor([&] { return helpersOf(clientPid, 0).size() >= 2; }, 60000))
        << "the web engine's helpers did not start";

    join.setProcessChannelMode(QProcess::ForwardedChannels);
    join.start(app + "/Vorbix", {"--join", "TH^CLASSIC"});
    ASSERT_TRUE(join.waitForFinished(30000));
    const auto records = log.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].descriptors.keys(), (QList<int>{0, 1, 2}))
        << records[0].descriptors.values().join(' ').toStdString();
    ASSERT_TRUE(waitFor([&] { return !readFile(pidFile()).trimmed().isEmpty(); }, 10000));
    gamePid = readFile(pidFile()).trimmed().toLongLong();

    const std::set<qint64> helpers = helpersOf(clientPid, gamePid);
    ASSERT_FALSE(helpers.empty());
    client.kill();
    client.waitForFinished();

    EXPECT_TRUE(
        waitFor([&] { return std::none_of(helpers.begin(), helpers.end(), running); }, 20000))
        << "a helper of the killed client stayed";
    EXPECT_TRUE(running(gamePid)) << "the game did not outlive the client";
}

} // namespace
} // namespace vorbix::e2e
