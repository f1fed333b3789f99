// vorbix_site --root DIR [--port N]: the demo community site on 127.0.0.1.
// Serves DIR as the site and adds what a static folder cannot: the access counter,
// the number of users online, the speed test's payload and the bug form's answer.
#include "site/http_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrlQuery>

#include <atomic>
#include <cstdio>

using vorbix::httpd::HttpServer;
using vorbix::httpd::Request;
using vorbix::httpd::Response;

namespace {

// Each payload is built whole in memory, so this caps what one request makes the server allocate.
constexpr qint64 MaxPayloadBytes = 16 * 1024 * 1024;

// The counter starts where the site's own pocet.inc says and grows with every request.
qint64 counterSeed(const QString &root) {
    QFile file(QDir(root).filePath("serverstatus/statistic/pocet.inc"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    bool ok = false;
    // Missing files and text that is not a number give 0. The file is only read, so a restart
    // counts from its figure again.
    const qint64 seed = file.read(32).trimmed().toLongLong(&ok);
    return ok ? seed : 0;
}

// Users online: the same figure for half a minute, then a slightly different one.
QByteArray usersOnline() {
    // The period seeds the generator, so requests in the same half minute agree without shared
    // state: seconds 60 to 89 all give period 2. The upper bound is exclusive, so the figure is 11
    // to 17.
    const auto period = static_cast<quint32>(QDateTime::currentSecsSinceEpoch() / 30);
    return QByteArray::number(QRandomGenerator(period).bounded(11, 18));
}

// For answers that must be fetched afresh: a stored copy would freeze the counters and let the
// speed test measure a cache.
Response uncached(Response response) {
    response.headers.append({QByteArray("Cache-Control"), QByteArray("no-store")});
    return response;
}

Response speedTestPayload(const Request &request) {
    const QUrlQuery query(QString::fromLatin1(request.query));
    // A missing or non-numeric size converts to 0 and gives an empty body; a negative one is
    // raised to 0, and size=20000000 is cut to 16777216.
    const qint64 size =
        std::clamp<qint64>(query.queryItemValue("size").toLongLong(), 0, MaxPayloadBytes);
    return uncached(Response::bytes(QByteArray(size, 'x')));
}

// The exact route for this path beats the folder, so GET and HEAD have to be given the form page
// here. A POST gets a fixed page; its fields are neither read nor kept.
Response bugReport(const QString &root, const Request &request) {
    if (request.method != "POST")
        return Response::file(QDir(root).filePath("serverstatus/bug.php"));
    return Response::html(
        "<!DOCTYPE html><html lang=\"cs\"><head><meta charset=\"utf-8\"><title>Díky / "
        "Thanks</title><style>body{margin:0;padding:10px;background:#000;color:#d8dcd2;"
        "font:12px/1.4 Tahoma,Verdana,sans-serif}b{color:#8fd14f}a{color:#8fd14f}</style>"
        "</head><body><p><b>Díky, hlášení jsme dostali.</b><br>Thanks, we have your report."
        "</p><p><a href=\"bug.php\">Další hlášení / another report</a></p></body></html>\n");
}

int fail(const QString &message) {
    std::fprintf(stderr, "vorbix_site: %s\n", qPrintable(message));
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("vorbix_site");

    QCommandLineParser parser;
    parser.setApplicationDescription("The demo Tarnhold community site, on 127.0.0.1.");
    parser.addHelpOption();
    parser.addOption({"root", "Folder that holds the site.", "DIR"});
    parser.addOption({"port", "Port to listen on; 0 or absent picks a free one.", "N", "0"});
    parser.process(app);

    const QString root = parser.value("root");
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return fail("--root must name an existing folder");
    bool portOk = false;
    const uint port = parser.value("port").toUInt(&portOk);
    // Checked before the narrowing to quint16 below, where 70000 would silently become 4464.
    if (!portOk || port > 65535)
        return fail("--port must be a number from 0 to 65535");

    HttpServer server;
    server.serveFolder("/", root);
    std::atomic<qint64> accesses{counterSeed(root)};
    // Runs before the route's handler, so a request for the counter counts itself: with a seed of
    // 4711, a first request for it answers 4712.
    server.onRequest([&accesses](const Request &) { ++accesses; });
    server.route("/serverstatus/statistic/pocet.inc", [&accesses](const Request &) {
        return uncached(Response::text(QByteArray::number(accesses.load())));
    });
    server.route("/serverstatus/statistic/online/online.inc",
                 [](const Request &) { return uncached(Response::text(usersOnline())); });
    server.route("/serverstatus/speedtest/payload.bin", speedTestPayload);
    server.route("/serverstatus/bug.php",
                 [root](const Request &request) { return bugReport(root, request); });

    if (!server.listen(static_cast<quint16>(port)))
        return fail(QString("cannot listen on 127.0.0.1:%1").arg(port));
    std::printf("Listening on %s\n", qPrintable(server.baseUrl()));
    // Output to a pipe is buffered in blocks and exec() keeps running, so without the flush a
    // waiting parent process would not see the address.
    std::fflush(stdout);
    return app.exec();
}
