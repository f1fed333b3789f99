// The real client under Xvfb against a loopback site whose counter file does not come:
// a click on the client's close button ends it at once, whatever the download waits for.
#include "tests/e2e/client_e2e.h"
#include "tests/support/test_http_server.h"

#include <QElapsedTimer>

namespace vorbix::e2e {
namespace {

constexpr QPoint CloseButton{673 + 10, 8}; // Image6
const QByteArray AccessCounter = "/serverstatus/statistic/pocet.inc";

struct StuckCounter {
    const char *name;
    void (*arrange)(test::TestHttpServer &site);
};

class CloseEndToEnd : public ClientEndToEnd, public ::testing::WithParamInterface<StuckCounter> {
protected:
    void SetUp() override {
        ClientEndToEnd::SetUp();
        site.serveBytes(AccessCounter, "4711");
        site.serveBytes("/serverstatus/statistic/online/online.inc", "3");
        site.serveBytes("/serverstatus/update/version.inf", CurrentVersionInf);
        writeSiteIni(site.baseUrl());
        writeFile(appFile("data.dat"), "[Setting]\r\nfirst=false\r\n[Sounds]\r\nenabled=0\r\n");
    }

    test::TestHttpServer site;
};

TEST_P(CloseEndToEnd, CloseIsObeyedWhileACounterDownloadWaits) {
    startClient();
    const QString main = waitForWindow(MainTitle, 60000);
    ASSERT_FALSE(main.isEmpty()) << "the main window never showed";
    ASSERT_TRUE(waitFor([&] { return readFile(appFile("statistic.inf")) == "4711"; }))
        << "the first counters did not come in";

    // The refresh, every 30 s, asks again and gets no end of a file.
    GetParam().arrange(site);
    ASSERT_TRUE(waitFor([&] { return site.hits(AccessCounter) == 2; }, 45000))
        << "no refresh of the counter";
    QThread::msleep(500);
    screenshot(QStringLiteral("close_e2e_%1_waiting").arg(GetParam().name));

    clickAt(main, CloseButton);
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(waitFor([&] { return visibleWindow(MainTitle).isEmpty(); }, 5000))
        << "the close waited for the download";
    std::printf("[ measured ] the main window went %lld ms after the click\n",
                static_cast<long long>(took.elapsed()));
    ASSERT_TRUE(client.waitForFinished(10000)) << "the closed client did not end";
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(appFile("statistic.inf")));
    EXPECT_FALSE(QFile::exists(appFile("online.inf")));
    EXPECT_EQ(QDir(app).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Counters, CloseEndToEnd,
    ::testing::Values(StuckCounter{"NeverFinished",
                                   [](test::TestHttpServer &s) {
                                       s.stallAfter(AccessCounter, 0);
                                   }},
                      // Fast enough for the pace rule's grace, never enough to end the file.
                      StuckCounter{"DrippingWithinThePace",
                                   [](test::TestHttpServer &s) {
                                       s.endlessAnswer(AccessCounter, 200, 20);
                                   }}),
    [](const auto &test) { return std::string(test.param.name); });

} // namespace
} // namespace vorbix::e2e
