// Real input through the X server: a click made while a download waits must reach the
// window only after the download has returned, while timers run throughout.
#include "common/download.h"
#include "tests/support/test_http_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <gtest/gtest.h>
#include <vector>

using namespace std::chrono_literals;
using vorbix::UrlDownloader;

namespace {

// Remembers, for each mouse press it receives, whether a download was running.
class ClickTarget : public QWidget {
public:
    std::vector<bool> pressesDuringDownload;

protected:
    void mousePressEvent(QMouseEvent *) override {
        pressesDuringDownload.push_back(UrlDownloader::busy());
    }
};

bool clickAt(int x, int y) {
    return QProcess::execute(
               "xdotool", {"mousemove", QString::number(x), QString::number(y), "click", "1"}) == 0;
}

// Runs the event loop until the target has `count` presses or 5 s have passed.
void waitForPresses(const ClickTarget &target, std::size_t count) {
    QElapsedTimer clock;
    clock.start();
    while (target.pressesDuringDownload.size() < count && clock.elapsed() < 5000)
        QTest::qWait(10);
}

class DownloadInput : public ::testing::Test {
protected:
    void SetUp() override {
        target.setGeometry(0, 0, 300, 300);
        target.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
        site.serveBytes("/file.bin", QByteArray(512 * 1024, 'd'));
    }

    ClickTarget target;
    vorbix::test::TestHttpServer site;
    QTemporaryDir folder;
};

TEST_F(DownloadInput, AClickWithoutADownloadArrivesAtOnce) {
    ASSERT_TRUE(clickAt(60, 60));
    waitForPresses(target, 1);
    EXPECT_EQ(target.pressesDuringDownload, std::vector<bool>{false});
}

TEST_F(DownloadInput, AClickDuringADownloadWaitsUntilItHasEnded) {
    site.stallAfter("/file.bin", 1000);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        if (ticks == 1) {
            EXPECT_TRUE(clickAt(80, 80));
        }
        if (ticks == 25) // the click has long reached the program by now
            site.resumeStalled();
    });
    timer.start();

    EXPECT_TRUE(UrlDownloader(20s).fetch(site.url("/file.bin"), folder.filePath("file.bin")));
    timer.stop();
    EXPECT_GE(ticks, 25);
    EXPECT_TRUE(target.pressesDuringDownload.empty()) << "input was let through during the wait";

    waitForPresses(target, 1);
    EXPECT_EQ(target.pressesDuringDownload, std::vector<bool>{false})
        << "the held-back click arrives after the download";
}

} // namespace
