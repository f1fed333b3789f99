// Vorbix --join started as the desktop's menu does: a copy of the real program in an
// app folder of its own, recorders as the games, and no display at all, so that any
// window or web engine would make it fail.

#include "tests/support/recorder_log.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace vorbix::e2e {
namespace {

using testing::RecorderLog;
using testing::RecorderRecord;

// What one ended run of the command gave: its exit code and its standard error. Standard output is
// not kept.
struct Outcome {
    int exitCode = -1;
    QString errors;
};

// Each test gets a temporary folder with the program in app/, a recorder under each game's name in
// games/, and the recorders' log beside them. Derived fixtures change data.dat or lng.dat before
// they start the command.
class JoinCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(app);
        ASSERT_TRUE(QFile::copy(VORBIX_APP_DIR "/Vorbix", app + "/Vorbix"));
        // The copy has to be executable, or QProcess could not start it.
        QFile::setPermissions(app + "/Vorbix", QFile::permissions(VORBIX_APP_DIR "/Vorbix"));
        // The hosts that the expected game arguments name come from here. The ports in those
        // arguments are not set by the test.
        writeFile(app + "/site.ini",
                  "[Site]\r\nCsHostA=cs1.tarnhold.example\r\nCodHost=cod.tarnhold.example\r\n");
        // One recorder binary stands under two names in two folders, so the working directory it
        // records tells which game was started.
        for (const char *game : {"games/cs/hl", "games/cod/codmp"}) {
            QDir().mkpath(QFileInfo(dir.filePath(game)).path());
            ASSERT_TRUE(QFile::copy(VORBIX_RECORDER, dir.filePath(game)));
        }
        // Only these two games get a path. The refusal cases for UT2004 and AVP2 rely on theirs
        // being absent.
        writeFile(app + "/data.dat", "[Setting]\r\ncsloc=" + dir.filePath("games/cs/hl").toUtf8() +
                                         "\r\ncodloc=" + dir.filePath("games/cod/codmp").toUtf8() +
                                         "\r\n");
    }

    // WriteOnly truncates, so a second call replaces the file. The file is closed on return, which
    // a script must be before it can be run. A failed ASSERT leaves only this function: the test
    // is marked as failed, but its caller goes on.
    static void writeFile(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Blocks in waitForFinished without running an event loop, so a D-Bus service in this process
    // could not answer meanwhile; joinWhileServing is for that.
    Outcome join(const QStringList &arguments) {
        QProcess vorbix;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // With QT_QPA_PLATFORM left in, a platform inherited from the test run, such as offscreen,
        // could hide that the command needs a display.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        environment.insert(RecorderLog::EnvironmentVariable, log.path());
        vorbix.setProcessEnvironment(environment);
        // Neither the app folder nor a game's folder, so a recorder that reports its game's folder
        // was put there by the command and did not inherit it from the test.
        vorbix.setWorkingDirectory(dir.path());
        vorbix.start(app + "/Vorbix", arguments);
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(vorbix.waitForFinished(60000));
        return {vorbix.exitCode(), QString::fromUtf8(vorbix.readAllStandardError())};
    }

    // Must stay declared before app and log, whose initialisers call it. Its destructor removes
    // the whole folder.
    QTemporaryDir dir;
    QString app = dir.filePath("app");
    RecorderLog log{dir.filePath("records.jsonl")};
};

// The label becomes part of the test's name, so it may hold only letters, digits and underscores.
// The folder is relative to the test's temporary folder.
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

    // The game is a process of its own, so its record is waited for. The size is asserted because
    // the lines below read got[0].
    const std::vector<RecorderRecord> got = log.waitFor(1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].args, c.args);
    // Both sides are made canonical, since the temporary folder may be reached through a symbolic
    // link that the recorded path has already resolved.
    EXPECT_EQ(QDir(got[0].cwd).canonicalPath(), QDir(dir.filePath(c.folder)).canonicalPath());
}

// A row that takes a password gets "+password" even when none is given. "Tajne Heslo" is lowered
// and split at its space, so the game gets two arguments, "tajne" and "heslo".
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

// Exit code 1 goes with a valid command whose game has no path, 2 with a command line that is
// refused. The error is UTF-8 and only a part of what standard error must hold.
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
    // An empty lngDat writes no file at all, which is how the Czech default is tested.
    if (*c.lngDat)
        writeFile(app + "/lng.dat", c.lngDat);
    const Outcome run = join(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.error))) << run.errors.toStdString();
    // The recorders in games/ would have left a record, had one been started.
    EXPECT_TRUE(log.records().empty());
}

// "th^classic" is refused although TH^CLASSIC exists, so names are matched by case. The stray
// argument gives 2 although UT has no path either: the command line is checked before the path.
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

// ---------------------------------------------------------------- on the desktop

// The desktop's notification service: a stand-in on the test's own session bus that
// keeps what it was asked to show.
class NotificationService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList capabilities{"body"};
    bool answers = true; // false: a service that hangs, never answering a call
    QStringList shown;   // "<application>|<summary>|<body>"

public slots:
    // Only this call can hang; Notify answers whatever the flag says. With a delayed reply set,
    // QtDBus does not send the returned value.
    QStringList GetCapabilities() {
        if (!answers)
            setDelayedReply(true); // and the reply never comes
        return capabilities;
    }
    // QtDBus finds the slot by its argument types, so the unnamed parameters must stay although
    // they are not used. The id is the count after adding, so the first notification gets 1; the
    // protocol does not allow 0.
    uint Notify(const QString &application, uint, const QString &, const QString &summary,
                const QString &body, const QStringList &, const QVariantMap &, int) {
        shown << application + "|" + summary + "|" + body;
        return uint(shown.size());
    }
    void CloseNotification(uint) {}
};

// Needs a session bus on which no other notification service holds the name, or registerService
// fails. A bus of the test's own, as dbus-run-session gives, meets this.
class JoinCommandOnTheDesktop : public JoinCommandTest {
protected:
    void SetUp() override {
        JoinCommandTest::SetUp();
        QDBusConnection bus = QDBusConnection::sessionBus();
        ASSERT_TRUE(bus.isConnected()) << "no session bus";
        // The object comes before the name, so a caller that sees the name already finds the
        // object behind it.
        ASSERT_TRUE(bus.registerObject("/org/freedesktop/Notifications", &service,
                                       QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService("org.freedesktop.Notifications"));
    }
    // The bus connection is shared by the whole process and outlives the fixture, so the name and
    // the path are given back for the next test to register.
    void TearDown() override {
        QDBusConnection::sessionBus().unregisterService("org.freedesktop.Notifications");
        QDBusConnection::sessionBus().unregisterObject("/org/freedesktop/Notifications");
    }

    // The command, with our event loop running so that the service answers meanwhile.
    Outcome joinWhileServing(const QStringList &arguments, const QByteArray &dataDat,
                             int limitMs = 60000) {
        // Replaces the data.dat of SetUp, so only the paths given here are known to the command.
        writeFile(app + "/data.dat", dataDat);
        QProcess vorbix;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        vorbix.setProcessEnvironment(environment);
        QEventLoop loop;
        // Connected before the start, so that the command's end cannot be missed. The timer below
        // has the loop as its context and is dropped with it when the command ends first.
        QObject::connect(&vorbix, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        vorbix.start(app + "/Vorbix", arguments);
        loop.exec();
        // Tells the two ways out of the loop apart: if the timer ended it, the command is still
        // running.
        EXPECT_EQ(vorbix.state(), QProcess::NotRunning) << "the command did not end";
        return {vorbix.exitCode(), QString::fromUtf8(vorbix.readAllStandardError())};
    }

    NotificationService service;
};

// What the notification service gets of a failed join's path: the path as it is, escaped
// only for a service that reads markup in the body.
struct BodyCase {
    // Part of the test's name, so letters, digits and underscores only.
    const char *label;
    QStringList capabilities;
    const char *folder; // below the test's folder, holding the missing game
    const char *body;   // the path's folder as the service gets it
};

class NotificationBodies : public JoinCommandOnTheDesktop,
                           public ::testing::WithParamInterface<BodyCase> {};

TEST_P(NotificationBodies, AFailedStartIsShownAsADesktopNotification) {
    const BodyCase &c = GetParam();
    // Set before the command starts, because the command asks for the capabilities while it runs.
    service.capabilities = c.capabilities;
    // This folder is not created, so the start fails because the file is not found.
    const QString missing = dir.filePath(QString::fromUtf8(c.folder) + "/hl");
    const Outcome run = joinWhileServing({"--join", "TH^CLASSIC"},
                                         "[Setting]\r\ncsloc=" + missing.toUtf8() + "\r\n");
    EXPECT_EQ(run.exitCode, 1);
    // Standard error carries the path unescaped in every case, also when the notification's body
    // is escaped.
    EXPECT_EQ(run.errors, "Vorbix: " + missing + ": Soubor nebyl nalezen.\n");
    EXPECT_EQ(service.shown, QStringList{"Vorbix|Program nelze spustit|" + dir.path() + "/" +
                                         QString::fromUtf8(c.body) + "/hl\nSoubor nebyl nalezen."});
}

// "body-markup" alone decides the escaping: with it, "R&D <beta>" becomes "R&amp;D &lt;beta&gt;"
// and a quote becomes "&quot;", while a backslash stays. An empty list of capabilities still gets
// the notification, with the path as it is.
INSTANTIATE_TEST_SUITE_P(
    Services, NotificationBodies,
    ::testing::Values(
        BodyCase{"plain_service", {"body"}, "games/R&D <beta>", "games/R&D <beta>"},
        BodyCase{"markup_service",
                 {"body", "body-markup"},
                 "games/R&D <beta>",
                 "games/R&amp;D &lt;beta&gt;"},
        BodyCase{"markup_service_and_a_link",
                 {"actions", "body-markup", "body-hyperlinks"},
                 "games/<a href=\"http:x\">here<\\a>",
                 "games/&lt;a href=&quot;http:x&quot;&gt;here&lt;\\a&gt;"},
        BodyCase{"markup_service_and_a_plain_path", {"body-markup"}, "games/cs2", "games/cs2"},
        BodyCase{"plain_service_and_a_link",
                 {},
                 "games/<a href=\"http:x\">here<\\a>",
                 "games/<a href=\"http:x\">here<\\a>"}),
    [](const auto &test) { return std::string(test.param.label); });

// A service that takes the call and never answers is given up: the command ends as
// it would without one, long before D-Bus's own 25 s wait would end.
TEST_F(JoinCommandOnTheDesktop, AServiceThatNeverAnswersIsGivenUp) {
    service.answers = false;
    const QString missing = dir.filePath("games/cs/none");
    // The limit of 20 s lies below the 25 s of D-Bus, so a command that sat out the whole wait
    // would still be running and fail the check in joinWhileServing.
    const Outcome run = joinWhileServing({"--join", "TH^CLASSIC"},
                                         "[Setting]\r\ncsloc=" + missing.toUtf8() + "\r\n", 20000);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "Vorbix: " + missing + ": Soubor nebyl nalezen.\n");
    // The command gives up at the unanswered GetCapabilities, so Notify is not reached.
    EXPECT_TRUE(service.shown.isEmpty());
}

// With no client running, the command stays for the game's first seconds: a game that
// ends with a failure at once is said, one that hands over with 0 is a start.
TEST_F(JoinCommandOnTheDesktop, AStartThatDoesNotLastIsSaid) {
    const QString game = dir.filePath("games/cs/hl_linux");
    QDir().mkpath(QFileInfo(game).path());
    // Pairs of the game's exit status and the command's: a game that ends with 3 makes the command
    // end with 1, one that ends with 0 makes it end with 0.
    for (const auto &[status, exitCode] : {std::pair{3, 1}, {0, 0}}) {
        // Both rounds share one service, and the first leaves a notification that the second
        // expects not to find.
        service.shown.clear();
        writeFile(game, "#!/bin/sh\nexit " + QByteArray::number(status) + "\n");
        // A newly written file is not executable, and the start would then fail for another reason
        // than the one tested.
        QFile::setPermissions(game, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const Outcome run = joinWhileServing({"--join", "TH^CLASSIC"},
                                             "[Setting]\r\ncsloc=" + game.toUtf8() + "\r\n");
        EXPECT_EQ(run.exitCode, exitCode) << "status " << status;
        if (status == 0) {
            EXPECT_TRUE(service.shown.isEmpty());
            continue;
        }
        // The text names status 3 literally, so another failing status in the list above needs
        // this line and the next changed too.
        EXPECT_EQ(run.errors, "Vorbix: " + game + ": Program skončil hned po spuštění (stav 3).\n");
        EXPECT_EQ(service.shown, QStringList{"Vorbix|Program nelze spustit|" + game +
                                             "\nProgram skončil hned po spuštění (stav 3)."});
    }
}

} // namespace
} // namespace vorbix::e2e

#include "join_command_e2e_test.moc"
