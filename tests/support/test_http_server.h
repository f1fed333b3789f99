#pragma once

#include "site/http_server.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace vorbix::test {

// A real HTTP server for tests on a free port of 127.0.0.1. It answers on threads of
// its own, so code under test may block its own thread (a synchronous download, a modal
// loop) and still be answered. Every method may be called from the test's thread at
// any time; handlers given to handle() run on the server's threads, several at once.
//
//     vorbix::test::TestHttpServer site;
//     site.serveBytes("/serverstatus/statistic/pocet.inc", "12345");
//     site.serveFolder(tempDir.path());               // everything else from a folder
//     site.dropAfter("/serverstatus/update/big.bin", 1000); // fault on one path
//     ... code under test fetches site.url("/serverstatus/statistic/pocet.inc") ...
//     EXPECT_EQ(site.hits("/serverstatus/statistic/pocet.inc"), 1);
//
// A fault set for a path applies to whatever that path serves (bytes, a file of the
// folder or a handler's answer) until it is cleared. Unknown paths answer 404.
class TestHttpServer {
public:
    TestHttpServer(); // starts listening; throws std::runtime_error when it cannot
    ~TestHttpServer();

    QString baseUrl() const;                // "http://127.0.0.1:PORT", no trailing slash
    QString url(const QString &path) const; // baseUrl() + path
    quint16 port() const;

    // What to serve.
    void serveBytes(const QByteArray &path, const QByteArray &body,
                    const QByteArray &contentType = "application/octet-stream");
    void serveFolder(const QString &folder, const QByteArray &prefix = "/");
    void redirect(const QByteArray &path, const QByteArray &location, int status = 302);
    void handle(const QByteArray &path, httpd::Handler handler);

    // Faults on one path.
    void failWith(const QByteArray &path, int status);         // e.g. 404, 500
    void dropAfter(const QByteArray &path, qint64 bodyBytes);  // close mid-body
    void stallAfter(const QByteArray &path, qint64 bodyBytes); // send, then nothing
    void throttle(const QByteArray &path, qint64 bytesPerSecond);
    // 200 with a body of zeros that never ends (no Content-Length) instead of the answer.
    void endlessBody(const QByteArray &path);
    // That body under any status (e.g. 404), as fast as it goes or dripping at bytesPerSecond.
    void endlessAnswer(const QByteArray &path, int status, qint64 bytesPerSecond = 0);
    void clearFault(const QByteArray &path);
    void resumeStalled(); // stalled connections send the rest of their body

    // Requests seen: all of them, or those for one exact path.
    int hits() const;
    int hits(const QByteArray &path) const;

    // Stops answering: open connections are cut and new ones refused; counts stay.
    void stop();

    httpd::HttpServer &server() { return *server_; }

private:
    // A fault turns the path's answer into the faulty one; most set a field of the
    // answer that shapes how its body goes out.
    using Fault = std::function<httpd::Response(httpd::Response)>;

    httpd::Response withFault(const QByteArray &path, httpd::Response response) const;
    void setFault(const QByteArray &path, Fault fault);
    void routeWithFaults(const QByteArray &path, httpd::Handler handler);

    QTemporaryDir endlessFolder_; // holds a sparse file far larger than any download
    std::unique_ptr<httpd::HttpServer> server_;
    quint16 port_ = 0;
    mutable QMutex mutex_;
    QHash<QByteArray, Fault> faults_;
};

} // namespace vorbix::test
