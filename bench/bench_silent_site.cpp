// The real Vorbix against a site on loopback that takes every connection and never
// answers (a web server whose back end hangs): the time from the process start until the
// update server error window opens, which ends the start-up's downloads, median of a few
// starts, and the requests the site saw. The start-up's downloads share one budget
// (StartupFetchTime), so this stays near it however many there are.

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

QString appFolder(const QTemporaryDir &work, const QString &base) {
    const QString folder = work.filePath("app");
    QDir().mkpath(folder);
    for (const char *file : {"/Vorbix", "/vorbix_webengine.so"}) {
        QFile::copy(QStringLiteral(VORBIX_APP_DIR) + file, folder + file);
        QFile::setPermissions(folder + file,
                              QFile::permissions(QStringLiteral(VORBIX_APP_DIR) + file));
    }
    const QByteArray b = base.toUtf8();
    writeFile(folder + "/site.ini", "[Site]\r\nSiteBase=" + b + "\r\nSiteBaseBare=" + b +
                                        "\r\nForumBase=" + b + "/forum\r\nAuthorPageUrl=" + b +
                                        "/author/\r\n");
    writeFile(folder + "/data.dat", "[Setting]\r\nfirst=false\r\n[Sounds]\r\nenabled=0\r\n");
    return folder;
}

// Milliseconds from the start until the error window, the site answering nothing meanwhile.
double untilTheErrorWindow(const QString &vorbix) {
    Client client(vorbix);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < GiveUpMs) {
        QCoreApplication::processEvents(); // the silent site reads the requests
        if (const auto moment = client.traced("update-error-window-shown"))
            return double(*moment);
        QThread::msleep(20);
    }
    fail("no update server error window within " + QString::number(GiveUpMs / 1000) + " s");
}

int measure() {
    QTemporaryDir work;
    vorbix::test::SilentServer site;
    const QString folder = appFolder(work, site.baseUrl());
    Display display(false);
    std::printf("bench_silent_site: Vorbix against a site that never answers, %s\n",
                Display::callers() ? "on the caller's display" : "Xvfb");
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round)
        times.push_back(untilTheErrorWindow(folder + "/Vorbix"));
    printMedian("start until the update server error window", times, "");
    std::printf("  requests the site saw in %d starts:\n", Rounds);
    for (const QByteArray &request : site.requests())
        std::printf("    %s\n", request.constData());
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    try {
        return measure();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench_silent_site: %s\n", error.what());
        return 1;
    }
}
