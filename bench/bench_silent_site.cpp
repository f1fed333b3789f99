// The real Vorbix against a site on loopback that takes every connection and never
// answers (a web server whose back end hangs): the time from the process start until the
// update server error window is on screen (found by its title with xdotool, to a tenth of
// a second), which ends the start-up's downloads, median of a few starts, and the requests
// the site saw. The start-up's downloads share one budget (StartupFetchTime), so this
// stays near it however many there are.
//
//     bench_silent_site [app folder]    another build's Vorbix, for a comparison

#include "bench/client_bench.h"
#include "tests/support/silent_server.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using namespace vorbix::client_bench;

constexpr int Rounds = 3;
constexpr qint64 GiveUpMs = 180000;

QString appFolder(const QTemporaryDir &work, const QString &build, const QString &base) {
    const QString folder = work.filePath("app");
    QDir().mkpath(folder);
    for (const char *file : {"/Vorbix", "/vorbix_webengine.so"}) {
        QFile::copy(build + file, folder + file);
        QFile::setPermissions(folder + file, QFile::permissions(build + file));
    }
    const QByteArray b = base.toUtf8();
    writeFile(folder + "/site.ini", "[Site]\r\nSiteBase=" + b + "\r\nSiteBaseBare=" + b +
                                        "\r\nForumBase=" + b + "/forum\r\nAuthorPageUrl=" + b +
                                        "/author/\r\n");
    writeFile(folder + "/data.dat", "[Setting]\r\nfirst=false\r\n[Sounds]\r\nenabled=0\r\n");
    return folder;
}

bool errorWindowShown() {
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--name", "^Chyba / Error$"});
    search.waitForFinished(5000);
    return !search.readAllStandardOutput().trimmed().isEmpty();
}

// Milliseconds from the start until the error window is on screen, as a person sees it
// (any build), the site answering nothing meanwhile.
double untilTheErrorWindow(const QString &vorbix) {
    Client client(vorbix);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < GiveUpMs) {
        QCoreApplication::processEvents();     // the silent site reads the requests
        client.traced("startup-window-shown"); // keeps the client's output read
        if (errorWindowShown())
            return double(now() - client.started());
        QThread::msleep(50);
    }
    fail("no update server error window within " + QString::number(GiveUpMs / 1000) + " s");
}

int measure(const QString &build) {
    QTemporaryDir work;
    vorbix::test::SilentServer site;
    const QString folder = appFolder(work, build, site.baseUrl());
    const bool callers = Display::callers();
    Display display(false);
    std::printf("bench_silent_site: Vorbix of %s against a site that never answers, %s\n",
                qPrintable(build), callers ? "on the caller's display" : "Xvfb");
    std::vector<double> times;
    std::vector<QList<QByteArray>> asked;
    for (int round = 0; round < Rounds; ++round) {
        const qsizetype before = site.requests().size();
        times.push_back(untilTheErrorWindow(folder + "/Vorbix"));
        asked.push_back(site.requests().mid(before));
    }
    printMedian("start until the update server error window", times, "");
    for (int round = 0; round < Rounds; ++round) {
        std::printf("  requests of start %d:", round + 1);
        for (const QByteArray &request : asked[round])
            std::printf(" %s", request.split(' ').value(1).constData());
        std::printf("\n");
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    return runBenchmark(argc, argv, "bench_silent_site", [](const QStringList &args) {
        return measure(args.size() > 1 ? args[1] : QStringLiteral(VORBIX_APP_DIR));
    });
}
