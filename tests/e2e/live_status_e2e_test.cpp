// The real Vorbix against fake game servers for all fourteen rows on a loopback
// address of its own: "Vorbix --status --json" without any display, and the main
// window under Xvfb with a row's tooltip and a dimmed caption for a silent server.
#include "site/fake_game_server.h"
#include "tests/e2e/client_e2e.h"

#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vorbix::e2e {
namespace {

constexpr int SilentRow = 4;
constexpr QPoint FirstCaption{40 + 10, 115 + 5}; // Label9
const QRect FirstCaptionRect{40, 115, 60, 12};   // "TH^AIM/AWP"
// Rows are 24 pixels apart, so row 4 lies three steps below the first caption: 115 + 3 * 24 = 187.
const QRect SilentCaptionRect{40, 187, 60, 12};  // "TH^GunGame"

// Takes the maximum grey value, 0 to 255, because a caption's box is mostly background and an
// average would hide the text colour. QRect's bottom and right are inclusive, hence the <= in both
// loops. The rectangle must lie inside the image.
int brightest(const QImage &image, const QRect &rect) {
    int most = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            most = qMax(most, qGray(image.pixel(x, y)));
    return most;
}

class LiveStatusEndToEnd : public ClientEndToEnd {
protected:
    void SetUp() override {
        ClientEndToEnd::SetUp();
        // The query ports are fixed, so an address of its own keeps this run from colliding with
        // other servers on the same ports.
        address = testing::randomLoopbackAddress().toString();
        // Only the error output is passed on; standard output stays readable here for the "ready"
        // line.
        servers.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        servers.start(VORBIX_GAME_SERVERS, {address, QString::number(SilentRow)});
        // Nothing may query before the helper reports ready, or an answering row could look
        // silent. A failed assertion here skips the test body, but TearDown still runs.
        ASSERT_TRUE(servers.waitForReadyRead(10000));
        ASSERT_EQ(servers.readLine().trimmed(), "ready");
        const QByteArray host = address.toUtf8();
        writeFile(siteRoot + "/serverstatus/update/version.inf", CurrentVersionInf);
        writeFile(appFile("data.dat"), "[Setting]\r\nfirst=false\r\n[Sounds]\r\nenabled=0\r\n");
        const QByteArray base = startSite().toUtf8();
        // All six hosts are the same address, so only the port tells the rows apart.
        writeFile(app + "/site.ini",
                  "[Site]\nSiteBase=" + base + "\nSiteBaseBare=" + base + "\nForumBase=" + base +
                      "/forum\nCsHostA=" + host + "\nCsHostB=" + host + "\nCodHost=" + host +
                      "\nCod2Host=" + host + "\nAvpHost=" + host + "\nUnrealHost=" + host + "\n");
    }
    void TearDown() override {
        stopProcess(servers);
        ClientEndToEnd::TearDown();
    }

    // Runs the status command with no display at all: it must not need one.
    QByteArray status(const QStringList &options, int *exitCode) {
        QProcess command;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too, since a platform such as offscreen set by the caller would
        // hide a need for a display.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        command.setProcessEnvironment(environment);
        command.start(app + "/Vorbix", options);
        EXPECT_TRUE(command.waitForFinished(20000));
        *exitCode = command.exitCode();
        // Standard output alone is returned, so a warning on the error channel cannot spoil the
        // JSON or the line count.
        return command.readAllStandardOutput();
    }

    QString address;
    QProcess servers;
};

TEST_F(LiveStatusEndToEnd, StatusCommandPrintsOneRoundAsJson) {
    int exitCode = -1;
    const QByteArray out = status({"--status", "--json"}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    // Output that is not valid JSON ends up as an empty array, which the size check stops before
    // any row is indexed.
    const QJsonArray rows = QJsonDocument::fromJson(out).object().value("servers").toArray();
    ASSERT_EQ(rows.size(), 14) << out.toStdString();

    const QJsonObject first = rows[0].toObject();
    EXPECT_EQ(first.value("caption").toString(), "TH^AIM/AWP");
    EXPECT_EQ(first.value("address").toString(), address + ":27016");
    EXPECT_EQ(first.value("protocol").toString(), "a2s");
    EXPECT_EQ(first.value("status").toString(), "answered");
    EXPECT_EQ(first.value("map").toString(), "map1");
    EXPECT_EQ(first.value("players").toInt(), 1);
    EXPECT_EQ(first.value("maxPlayers").toInt(), 32);
    // The default of -1 makes a missing ping fail; toInt() alone would give 0 and pass.
    EXPECT_GE(first.value("pingMs").toInt(-1), 0);
    EXPECT_EQ(first.value("playerList").toArray(),
              (QJsonArray{QJsonObject{{"name", "player1"}, {"score", 10}}}));

    const QJsonObject silent = rows[SilentRow - 1].toObject();
    EXPECT_EQ(silent.value("caption").toString(), "TH^GunGame");
    // The default of true makes a missing key fail as well.
    EXPECT_FALSE(silent.value("answered").toBool(true));
    EXPECT_EQ(silent.value("status").toString(), "no answer");
    // The key must be present with a null value; a missing key is undefined, not null.
    EXPECT_TRUE(silent.value("map").isNull());

    const char *const protocols[] = {
        "a2s",       "a2s",       "a2s",       "a2s",       "a2s",     "getstatus", "getstatus",
        "getstatus", "getstatus", "getstatus", "getstatus", "gamespy", "gamespy",   "ut2004"};
    const int queryPorts[] = {27016, 27015, 27018, 27112, 27101, 28963, 28965,
                              28971, 28981, 28970, 28980, 27888, 7778,  8779};
    for (int row = 1; row <= 14; ++row) {
        SCOPED_TRACE(row);
        const QJsonObject server = rows[row - 1].toObject();
        EXPECT_EQ(server.value("protocol").toString(), protocols[row - 1]);
        EXPECT_EQ(server.value("queryPort").toInt(), queryPorts[row - 1]);
        // Protocol and port are known without an answer, so the silent row is checked for those
        // two only.
        if (row == SilentRow)
            continue;
        EXPECT_TRUE(server.value("answered").toBool());
        EXPECT_EQ(server.value("map").toString(), QStringLiteral("map%1").arg(row));
        // The fake server of row N reports map N and N players, so answers swapped between rows
        // are noticed.
        EXPECT_EQ(server.value("playerList").toArray().size(), row);
    }
}

TEST_F(LiveStatusEndToEnd, StatusCommandPrintsATable) {
    int exitCode = -1;
    const QStringList lines = QString::fromUtf8(status({"--status"}, &exitCode)).split('\n');
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(lines.size(), 16); // heading, fourteen rows, the closing line break
    EXPECT_TRUE(lines[0].startsWith("Server")) << lines[0].toStdString();
    EXPECT_TRUE(lines[14].startsWith("UT2004")) << lines[14].toStdString();
    EXPECT_TRUE(lines[14].contains("map14")) << lines[14].toStdString();
    EXPECT_TRUE(lines[4].contains("no answer")) << lines[4].toStdString();
}

TEST_F(LiveStatusEndToEnd, WindowShowsTooltipAndDimsTheSilentRow) {
    startClient();
    const QString main = waitForWindow(MainTitle, 60000);
    ASSERT_FALSE(main.isEmpty());
    // The news window opens over the server list: move it aside, as a player would.
    const QString news = waitForWindow(QStringLiteral("Tarnhold - Novinky / News"), 20000);
    if (!news.isEmpty())
        xdotool({"windowmove", news, "760", "600"});
    // The first round ends 1.5 s after the start-up window closed (one server is silent).
    QThread::msleep(2500);
    // At a glance: the answered row's caption white, the silent row's dimmed.
    screenshot("live_status_e2e_rows");
    const QImage rows(QCoreApplication::applicationDirPath() +
                      "/artefacts/live_status_e2e_rows.png");
    ASSERT_FALSE(rows.isNull());
    // The screenshot covers the screen while the caption rectangles are relative to the window, so
    // they are shifted by the window's position.
    const auto at =
        QRegularExpression("Position: (\\d+),(\\d+)").match(xdotool({"getwindowgeometry", main}));
    ASSERT_TRUE(at.hasMatch());
    const QPoint origin(at.captured(1).toInt(), at.captured(2).toInt());
    EXPECT_GE(brightest(rows, FirstCaptionRect.translated(origin)), 0xe0) << "answered row dimmed";
    const int silent = brightest(rows, SilentCaptionRect.translated(origin));
    // Both bounds are needed: a caption that was never drawn would also pass as dark.
    EXPECT_GT(silent, 0x40) << "silent row caption not drawn";
    EXPECT_LE(silent, 0x80) << "silent row not dimmed";

    // The pointer on the first row's caption brings up its tooltip.
    const QString pid = QString::number(client.processId());
    // The tooltip is a window of its own, so it shows as one more visible window of the process.
    const QStringList before = xdotool({"search", "--onlyvisible", "--pid", pid}).split('\n');
    xdotool({"mousemove", "--window", main, QString::number(FirstCaption.x()),
             QString::number(FirstCaption.y())});
    QStringList after;
    waitFor(
        [&] {
            after = xdotool({"search", "--onlyvisible", "--pid", pid}).split('\n');
            return after.size() > before.size();
        },
        5000);
    QThread::msleep(300);
    // Taken before the check, so a failed run leaves a picture too.
    screenshot("live_status_e2e_tooltip");
    EXPECT_GT(after.size(), before.size()) << "no tooltip over the row caption";
}

} // namespace
} // namespace vorbix::e2e
