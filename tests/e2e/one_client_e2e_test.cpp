// One client per player, under openbox as on a desktop: a second start brings the
// running client up and ends, two at once leave one, a killed client blocks nothing,
// and a join from the desktop's menu is the running client's to make.

#include "tests/e2e/client_e2e.h"
#include "tests/support/recorder_log.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vorbix::e2e {
namespace {

using testing::RecorderLog;

class OneClient : public ClientEndToEnd {
protected:
    void SetUp() override {
        ClientEndToEnd::SetUp();
        ASSERT_TRUE(startWindowManager(windowManager)) << "openbox did not start";
        writeFile(siteRoot + "/serverstatus/update/version.inf", CurrentVersionInf);
        writeSiteIni(startSite(), "CsHostA=cs-a.e2e.test\n");
        writeFile(appFile("data.dat"), "[Setting]\r\nfirst=false\r\ncsloc=" VORBIX_RECORDER
                                       "\r\n[Sounds]\r\nenabled=0\r\n");
        log.exportToEnvironment();
        // The player's own runtime folder, as the desktop's login gives one.
        ASSERT_TRUE(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    }
    void TearDown() override {
        if (client.state() != QProcess::NotRunning)
            kill(pid_t(client.processId()), SIGCONT);
        stopProcess(other);
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        ClientEndToEnd::TearDown();
        stopProcess(windowManager);
        qunsetenv(RecorderLog::EnvironmentVariable);
    }

    // Another start of the program, to its end.
    QProcess &startAgain(const QStringList &arguments = {}) {
        other.setProcessEnvironment(clientEnvironment());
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

    // Where the running client listens: its name in the player's runtime folder.
    QString socketPath() const {
        const QByteArray folder = QDir(app).canonicalPath().toUtf8();
        return runtime + "/vorbix-" +
               QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16) +
               ".socket";
    }

    void startJoin() {
        other.setProcessEnvironment(clientEnvironment());
        other.setProcessChannelMode(QProcess::SeparateChannels);
        other.start(app + "/Vorbix", {"--join", "TH^CLASSIC"});
        ASSERT_TRUE(other.waitForStarted());
    }

    QProcess windowManager, other;
    QString runtime = dir.filePath("runtime");
    QByteArray savedRuntime;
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
    other.setProcessEnvironment(clientEnvironment());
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

// The socket file of a killed client stays behind; the next start replaces it and is
// the one client that later starts hand over to.
TEST_F(OneClient, AKilledClientDoesNotBlockTheNextStart) {
    startClient();
    ASSERT_FALSE(mainWindow().isEmpty());
    client.kill();
    client.waitForFinished();
    ASSERT_TRUE(QFileInfo::exists(socketPath()));

    startClient();
    EXPECT_FALSE(mainWindow().isEmpty()) << "the next start did not come up";
    QProcess &second = startAgain();
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(clients(), 1u);
}

// Asked while its start-up window still shows, the client joins once the start-up is
// over, and only then does the command end, with 0.
TEST_F(OneClient, AJoinDuringTheStartUpIsAnsweredWhenTheGameStarted) {
    startClient();
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(socketPath()); }, 30000));

    QProcess &join = startAgain({"--join", "TH^CLASSIC"});

    EXPECT_EQ(join.exitCode(), 0) << join.readAllStandardError().toStdString();
    EXPECT_EQ(log.records().size(), 1u) << "the command ended before the game started";
    QThread::msleep(2000);
    EXPECT_EQ(log.records().size(), 1u);
    EXPECT_EQ(clients(), 1u);
}

// A stopped client is never joined for by the command: resumed in time, it starts the
// game once and the command says 0; stopped too long, the command fails with a plain
// reason and the resumed client starts nothing for it.
TEST_F(OneClient, AStoppedClientNeverLeadsToTwoGames) {
    startClient();
    ASSERT_FALSE(mainWindow().isEmpty());
    const pid_t pid = pid_t(client.processId());

    kill(pid, SIGSTOP);
    startJoin();
    QThread::msleep(3000);
    kill(pid, SIGCONT);
    ASSERT_TRUE(other.waitForFinished(30000));
    EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
    QThread::msleep(2000);
    EXPECT_EQ(log.records().size(), 1u);

    kill(pid, SIGSTOP);
    startJoin();
    ASSERT_TRUE(other.waitForFinished(30000));
    kill(pid, SIGCONT);
    EXPECT_EQ(other.exitCode(), 1);
    EXPECT_EQ(other.readAllStandardError(),
              "Vorbix: the running Vorbix did not answer in time; nothing was started\n");
    QThread::msleep(3000);
    EXPECT_EQ(log.records().size(), 1u) << "the resumed client joined for a command that gave up";
    EXPECT_EQ(clients(), 1u);
}

// Joins handed over during a join's lock-out start nothing, as a click on a locked join
// button does: a second command 0.5 s after the first, of another row, is refused, and
// so are all but the first of three that waited for a stopped client.
TEST_F(OneClient, HandedOverJoinsKeepTheLockOut) {
    const QByteArray refused = "Vorbix: A join is under way and the server list is locked for 7 "
                               "seconds; nothing was started.\n";
    // The language of the answers is the player's: English.
    writeFile(appFile("lng.dat"), "[LNG]\r\ntype=en\r\n");
    startClient();
    ASSERT_FALSE(mainWindow().isEmpty());
    QProcess first, second;
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    for (QProcess *join : {&first, &second}) {
        join->start(app + "/Vorbix", {"--join", join == &first ? "TH^CLASSIC" : "TH^AIM/AWP"});
        ASSERT_TRUE(join->waitForStarted());
        QThread::msleep(500);
    }
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_EQ(second.readAllStandardError(), refused);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].args.last(), "cs-a.e2e.test:27015");

    // Once the lock-out is over (the recorder ends at once, the lock-out 7 s after the
    // join), three joins wait while the client is stopped.
    QThread::msleep(std::max<qint64>(0, 8000 - sinceFirst.elapsed()));
    const pid_t pid = pid_t(client.processId());
    kill(pid, SIGSTOP);
    QProcess queued[3];
    for (QProcess &join : queued) {
        join.start(app + "/Vorbix", {"--join", "TH^CLASSIC"});
        ASSERT_TRUE(join.waitForStarted());
    }
    QThread::msleep(3000);
    kill(pid, SIGCONT);
    QList<int> statuses;
    QList<QByteArray> said;
    for (QProcess &join : queued) {
        ASSERT_TRUE(join.waitForFinished(30000));
        statuses << join.exitCode();
        said << join.readAllStandardError();
    }
    std::sort(statuses.begin(), statuses.end());
    std::sort(said.begin(), said.end());
    EXPECT_EQ(statuses, (QList<int>{0, 1, 1}));
    EXPECT_EQ(said, (QList<QByteArray>{"", refused, refused}));
    QThread::msleep(2000);
    EXPECT_EQ(log.records().size(), 2u) << "queued joins started more than one game";
    EXPECT_EQ(clients(), 1u);
}

// Connections that never ask anything, and a client out of descriptors for a while:
// it keeps listening, and the next start still hands over.
TEST_F(OneClient, AFloodAndAFailedAcceptLeaveTheClientListening) {
    startClient();
    ASSERT_FALSE(mainWindow().isEmpty());
    const QString pid = QString::number(client.processId());
    const auto flood = [&](int count) {
        std::vector<int> held;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(socketPath()).constData(),
                 sizeof address.sun_path);
        for (int i = 0; i < count; ++i) {
            const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(connection, reinterpret_cast<sockaddr *>(&address), sizeof address);
            held.push_back(connection);
        }
        return held;
    };
    const auto release = [](const std::vector<int> &held) {
        for (int connection : held)
            close(connection);
    };

    const std::vector<int> many = flood(300);
    QThread::msleep(4000);
    release(many);
    EXPECT_EQ(startAgain().exitCode(), 0) << "the flood stopped the listener";

    const int open = int(QDir("/proc/" + pid + "/fd").entryList(QDir::NoDotAndDotDot).size());
    QProcess limit;
    limit.start("prlimit", {"--pid", pid, "--nofile=" + QString::number(open + 1) + ":"});
    ASSERT_TRUE(limit.waitForFinished()) << "prlimit";
    const std::vector<int> few = flood(20);
    QThread::msleep(2000);
    limit.start("prlimit", {"--pid", pid, "--nofile=4096:"});
    ASSERT_TRUE(limit.waitForFinished());
    ASSERT_EQ(limit.exitCode(), 0);
    release(few);
    QProcess &after = startAgain();
    EXPECT_EQ(after.exitCode(), 0)
        << "a failed accept ended the listener: " << after.readAllStandardError().toStdString();
    EXPECT_EQ(clients(), 1u);
}

// The names another user could take first: the old abstract one, and the folder of
// our own in the temporary folder. The player's start is still the one client.
TEST_F(OneClient, AnotherUsersNamesTakeNothing) {
    if (getuid() != 0)
        GTEST_SKIP() << "making another user needs root";
    const QString user = "vorbixother";
    QProcess::execute("useradd", {"--system", "--no-create-home", user});
    const QByteArray folder = QDir(app).canonicalPath().toUtf8();
    const QString abstractName =
        "vorbix-0-" + QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16);
    const QString squat = QDir::tempPath() + "/vorbix-0";
    const bool squatFolder = !QFileInfo::exists(squat);
    QProcess binder;
    binder.setProcessChannelMode(QProcess::ForwardedChannels);
    binder.start("setpriv",
                 {"--reuid=" + user, "--regid=" + user, "--clear-groups", "perl",
                  "-MIO::Socket::UNIX", "-e",
                  "mkdir($ARGV[1], 0755); my @s = (IO::Socket::UNIX->new(Type => SOCK_STREAM(), "
                  "Local => \"\\0$ARGV[0]\", Listen => 5) or die \"bind: $!\"); "
                  "push @s, IO::Socket::UNIX->new(Type => SOCK_STREAM(), Local => "
                  "\"$ARGV[1]/x.socket\", Listen => 5) if -O $ARGV[1]; sleep 60;",
                  abstractName, squat});
    ASSERT_TRUE(binder.waitForStarted());
    QThread::msleep(1000);
    ASSERT_EQ(binder.state(), QProcess::Running) << "the other user could not bind";

    startClient();
    ASSERT_FALSE(mainWindow().isEmpty());
    QProcess &second = startAgain();

    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(clients(), 1u);
    binder.kill();
    binder.waitForFinished();
    if (squatFolder)
        QDir(squat).removeRecursively();
}

// What another user may make first in the temporary folder where the desktop gives no
// runtime folder (a folder of any mode, a link, a plain file, as the name our client
// once used there): the player's start is still the one client that later starts hand
// over to.
class SquattedTemporaryFolder : public OneClient,
                                public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override {
        OneClient::SetUp();
        savedTemporary = qgetenv("TMPDIR");
        qunsetenv("XDG_RUNTIME_DIR");
        // A temporary folder of the test's own, open to everyone as /tmp is.
        ASSERT_TRUE(temporary.isValid());
        ASSERT_EQ(chmod(QFile::encodeName(temporary.path()).constData(), 01777), 0);
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    }
    void TearDown() override {
        OneClient::TearDown();
        savedTemporary.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", savedTemporary);
    }

    QTemporaryDir temporary;
    QByteArray savedTemporary;
};

TEST_P(SquattedTemporaryFolder, TheOneClientRuleHolds) {
    if (getuid() != 0)
        GTEST_SKIP() << "making another user needs root";
    const QString user = "vorbixother";
    QProcess::execute("useradd", {"--system", "--no-create-home", user});
    const QString squat = temporary.path() + "/vorbix-" + QString::number(getuid());
    QProcess squatter;
    squatter.setProcessChannelMode(QProcess::ForwardedChannels);
    squatter.start("setpriv", {"--reuid=" + user, "--regid=" + user, "--clear-groups", "sh", "-e",
                               "-c", GetParam(), "squat", squat});
    ASSERT_TRUE(squatter.waitForFinished());
    ASSERT_EQ(squatter.exitCode(), 0) << "the other user could not make " << GetParam();
    ASSERT_TRUE(QFileInfo(squat).isSymLink() || QFileInfo(squat).ownerId() != getuid());

    startClient();
    ASSERT_FALSE(mainWindow().isEmpty());
    QProcess &second = startAgain();

    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(clients(), 1u);
    EXPECT_TRUE(QFileInfo(home + "/.cache/vorbix").isDir());
}

INSTANTIATE_TEST_SUITE_P(Shapes, SquattedTemporaryFolder,
                         ::testing::Values("mkdir -m 0700 \"$1\"", "mkdir -m 0777 \"$1\"",
                                           "mkdir -m 0700 \"$1.real\"; ln -s \"$1.real\" \"$1\"",
                                           ": > \"$1\""));

// The running client joins as a click on the row does: the game starts with the row's
// words and the client minimises; the command ends with 0 once the game has started.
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
