// One client per player, under openbox as on a desktop: a second start brings the
// running client up and ends, two at once leave one, a killed client blocks nothing,
// and a join from the desktop's menu is the running client's to make.

#include "tests/e2e/client_e2e.h"
#include "tests/support/recorder_log.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

namespace vorbix::e2e {
namespace {

using testing::RecorderLog;

class OneClient : public ClientEndToEnd {
protected:
    void SetUp() override {
        ClientEndToEnd::SetUp();
        ASSERT_TRUE(startWindowManager(windowManager)) << "openbox did not start";
        writeFile(siteRoot + "/serverstatus/update/version.inf", "[Setting]\r\nver=1.8.3\r\n");
        const QByteArray base = startSite().toUtf8();
        writeFile(app + "/site.ini", "[Site]\nSiteBase=" + base + "\nSiteBaseBare=" + base +
                                         "\nForumBase=" + base + "/forum\nAuthorPageUrl=" + base +
                                         "/author/\nCsHostA=cs-a.e2e.test\n");
        writeFile(appFile("data.dat"), "[Setting]\r\nfirst=false\r\ncsloc=" VORBIX_RECORDER
                                       "\r\n[Sounds]\r\nenabled=0\r\n");
        log.exportToEnvironment();
    }
    void TearDown() override {
        stopProcess(other);
        ClientEndToEnd::TearDown();
        stopProcess(windowManager);
        qunsetenv(RecorderLog::EnvironmentVariable);
    }

    // Another start of the program, to its end.
    QProcess &startAgain(const QStringList &arguments = {}) {
        other.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        other.start(app + "/Vorbix", arguments);
        EXPECT_TRUE(other.waitForFinished(30000)) << "the second start did not end";
        return other;
    }

    QString mainWindow() {
        return waitForWindowWhile(MainTitle,
                                  [this] { return client.state() != QProcess::NotRunning; });
    }

    std::size_t clients() { return processesOf(app + "/Vorbix").size(); }

    QProcess windowManager, other;
    RecorderLog log{dir.filePath("records.jsonl")};
};

TEST_F(OneClient, ASecondStartBringsTheMinimisedClientUpAndEnds) {
    startClient();
    const QString main = mainWindow();
    ASSERT_FALSE(main.isEmpty());
    xdotool({"windowminimize", main});
    ASSERT_TRUE(waitFor([&] { return isMinimised(main); }, 10000));

    QProcess &second = startAgain();

    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(waitFor([&] { return !isMinimised(main); }, 10000)) << "the client stayed down";
    screenshot("one_client_brought_up");
    EXPECT_EQ(clients(), 1u);
}

// Either start may win; the other hands over and ends with 0.
TEST_F(OneClient, TwoStartsAtOnceLeaveOneClient) {
    startClient();
    // Either may become the client, and a client's output must not fill a pipe.
    other.setProcessChannelMode(QProcess::ForwardedChannels);
    other.start(app + "/Vorbix", {});
    ASSERT_TRUE(waitFor(
        [&] {
            QCoreApplication::processEvents(); // a process's end reaches QProcess this way
            return client.state() == QProcess::NotRunning || other.state() == QProcess::NotRunning;
        },
        30000))
        << "both starts stayed";
    QProcess &ended = client.state() == QProcess::NotRunning ? client : other;
    EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended.exitCode(), 0);
    EXPECT_FALSE(waitForWindow(MainTitle, 60000).isEmpty()) << "no client came up";
    QThread::msleep(1000);
    EXPECT_EQ(clients(), 1u);
    EXPECT_EQ(xdotool({"search", "--name", "^" + MainTitle + "$"}).split('\n').size(), 1);
}

TEST_F(OneClient, AKilledClientDoesNotBlockTheNextStart) {
    startClient();
    ASSERT_FALSE(mainWindow().isEmpty());
    client.kill();
    client.waitForFinished();

    startClient();
    EXPECT_FALSE(mainWindow().isEmpty()) << "the next start did not come up";
    EXPECT_EQ(clients(), 1u);
}

// The running client joins as a click on the row does: the game starts with the row's
// words and the client minimises; the command ends at once with 0.
TEST_F(OneClient, JoinFromTheMenuIsTheRunningClientsToMake) {
    startClient();
    const QString main = mainWindow();
    ASSERT_FALSE(main.isEmpty());

    QProcess &join = startAgain({"--join", "TH^CLASSIC"});

    EXPECT_EQ(join.exitCode(), 0) << join.readAllStandardError().toStdString();
    const auto records = log.waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args,
              (QStringList{"-game", "cstrike", "+connect", "cs-a.e2e.test:27015"}));
    EXPECT_TRUE(waitFor([&] { return isMinimised(main); }, 10000)) << "the client did not minimise";
    EXPECT_EQ(clients(), 1u);
}

// Started through a link named as ~/.local/bin/vorbix is, the windows still carry the
// class that the desktop entry names.
TEST_F(OneClient, WindowsCarryTheDesktopEntrysClass) {
    QDir().mkpath(dir.filePath("bin"));
    ASSERT_TRUE(QFile::link(app + "/Vorbix", dir.filePath("bin/vorbix")));
    client.start(dir.filePath("bin/vorbix"), {});
    const QString main = mainWindow();
    ASSERT_FALSE(main.isEmpty());
    EXPECT_EQ(windowProperty(main, "WM_CLASS"), "WM_CLASS(STRING) = \"vorbix\", \"Vorbix\"");
}

} // namespace
} // namespace vorbix::e2e
