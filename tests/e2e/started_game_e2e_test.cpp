// A game started by the real client, with its web engine running: the game gets
// nothing of the client's but the standard three descriptors, and when the client is
// killed none of the engine's helpers stays behind on the game's copies of them. The
// game and the browser get the variables the client was started with, none of those
// the web engine and Qt set for the client.

#include "tests/e2e/client_e2e.h"
#include "tests/support/process_tree.h"
#include "tests/support/recorder_log.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <optional>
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
        siteBase = startSite();
        writeSiteIni(siteBase, "CsHostA=cs-a.e2e.test\n");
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
    QString siteBase;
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

// A variable of the test's for the client's start, put back afterwards.
class StartVariable {
public:
    StartVariable(const char *name, const char *value)
        : name_(name)
        , saved_(qgetenv(name))
        , wasSet_(qEnvironmentVariableIsSet(name)) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~StartVariable() {
        if (wasSet_)
            qputenv(name_, saved_);
        else
            qunsetenv(name_);
    }
    StartVariable(const StartVariable &) = delete;
    StartVariable &operator=(const StartVariable &) = delete;

private:
    const char *name_;
    QByteArray saved_;
    bool wasSet_;
};

TEST_F(StartedGame, GameAndBrowserGetThePlayersVariablesOnly) {
    QDir().mkpath(QFileInfo(game()).path());
    testing::installRecorder(dir.filePath("bin/xdg-open"));
    // The player's own: a game's overlay and a flag for the client's pages, which the
    // client adds its own flags to for itself.
    const StartVariable hud("DXVK_HUD", "fps");
    const StartVariable flags("QTWEBENGINE_CHROMIUM_FLAGS", "--lang=cs");
    const StartVariable sandbox("QTWEBENGINE_DISABLE_SANDBOX", nullptr);
    const StartVariable s3tc("force_s3tc_enable", nullptr);
    const StartVariable gl("QT_XCB_GL_INTEGRATION", nullptr);
    const StartVariable path(
        "PATH", QFile::encodeName(dir.filePath("bin") + ":" + qEnvironmentVariable("PATH")));
    startClient();
    const QString main =
        waitForWindowWhile(MainTitle, [this] { return client.state() != QProcess::NotRunning; });
    ASSERT_FALSE(main.isEmpty());
    const qint64 clientPid = client.processId();
    ASSERT_TRUE(waitFor([&] { return helpersOf(clientPid, 0).size() >= 2; }, 60000))
        << "the web engine's helpers did not start";

    const QString news = waitForWindow(QStringLiteral("Tarnhold - Novinky / News"));
    ASSERT_FALSE(news.isEmpty());
    clickAt(news, {512 - 18, 309 - 13}); // its "OK", so that it covers nothing
    ASSERT_TRUE(waitFor([] { return visibleWindow("Tarnhold - Novinky / News").isEmpty(); }));
    // The logo opens the site in the browser.
    ASSERT_TRUE(clickUntil(main, {128 + 49, 16 + 44}, [this] { return !log.records().empty(); }));
    join.setProcessChannelMode(QProcess::ForwardedChannels);
    join.start(app + "/Vorbix", {"--join", "TH^CLASSIC"});
    ASSERT_TRUE(join.waitForFinished(30000));
    // The first record is the browser's (a second click may have opened it again).
    const auto started = [this](const char *last) {
        for (const testing::RecorderRecord &record : log.records())
            if (record.args.value(record.args.size() - 1) == QLatin1String(last))
                return std::optional(record);
        return std::optional<testing::RecorderRecord>();
    };
    ASSERT_TRUE(waitFor([&] { return started("cs-a.e2e.test:27015").has_value(); }, 10000));
    const testing::RecorderRecord browser = log.records().front();
    const testing::RecorderRecord game = *started("cs-a.e2e.test:27015");

    const QMap<QString, QString> players{{"DXVK_HUD", "fps"},
                                         {"QTWEBENGINE_CHROMIUM_FLAGS", "--lang=cs"}};
    EXPECT_EQ(browser.args, QStringList{siteBase});
    EXPECT_EQ(browser.variables, players) << "the browser";
    EXPECT_EQ(game.args, (QStringList{"-game", "cstrike", "+connect", "cs-a.e2e.test:27015"}));
    EXPECT_EQ(game.variables, players) << "the game";
}

} // namespace
} // namespace vorbix::e2e
