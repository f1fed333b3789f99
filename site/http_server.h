#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace vorbix::httpd {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct Request {
    QByteArray method;
    QByteArray path;  // percent-decoded, without the query
    QByteArray query; // raw text after '?', empty when none
    HeaderList headers;
    QByteArray body; // a posted form, at most 1 MiB

    // Value of the first header of that name (case-insensitive), empty when absent.
    QByteArray header(const QByteArray &name) const;
};

// One answer. The body is either held bytes or a file streamed in pieces. The fault
// fields script misbehaviour for tests; they apply to the body bytes actually sent.
struct Response {
    int status = 200;
    HeaderList headers;
    QByteArray body;
    QString filePath; // when set, the body is streamed from this file instead of `body`

    bool sendLength = true;         // false: no Content-Length, the body ends at the close
    qint64 closeAfterBytes = -1;    // drop the connection after this many body bytes
    qint64 stallAfterBytes = -1;    // send this many body bytes, then nothing until resumed
    qint64 throttleBytesPerSec = 0; // 0: as fast as the peer takes it

    static Response bytes(QByteArray body, QByteArray contentType = "application/octet-stream");
    static Response text(QByteArray body) { return bytes(std::move(body), "text/plain"); }
    static Response html(QByteArray body) { return bytes(std::move(body), mimeFor("x.html")); }
    // Streams the file; 404 when it cannot be opened.
    static Response file(const QString &path);
    static Response redirect(const QByteArray &location, int status = 302);
    static Response error(int status); // a small HTML page with the status line

    // Content type by file name: ".php" pages are HTML, like the community's server.
    static QByteArray mimeFor(const QString &fileName);
};

using Handler = std::function<Response(const Request &)>;

// An HTTP/1.1 server on 127.0.0.1 (never any other address), built on cpp-httplib, one
// response per connection ("Connection: close"). Handlers are registered by exact path
// or by path prefix (the longest matching prefix wins; an exact route beats any
// prefix). Unrouted paths answer 404, methods other than GET/HEAD/POST 405. Bodies
// stream in pieces, so a large file costs little memory.
//
// The server answers on threads of its own (several connections at once), so a
// synchronous client on the caller's thread never starves it. Handlers run on those
// threads; routes may be added and counters read from any thread at any time.
class HttpServer {
public:
    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // port 0 picks a free port. False when the port cannot be bound.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // Stops listening and cuts every open connection; the counters stay readable.
    void close();
    QString baseUrl() const; // "http://127.0.0.1:PORT", no trailing slash

    void route(const QByteArray &path, Handler handler);
    void routePrefix(const QByteArray &prefix, Handler handler);
    // Serves the files below `folder` under `prefix` ("/" for the whole site). A folder
    // path answers with its index.html (or index.php); one without its trailing slash is
    // redirected to it. Nothing outside `folder` is ever served. `filter`, when given,
    // may change each answer (tests script faults with it).
    void serveFolder(const QByteArray &prefix, const QString &folder,
                     std::function<Response(const Request &, Response)> filter = {});
    // Runs before every routed request (e.g. a site-wide access counter).
    void onRequest(std::function<void(const Request &)> observer);

    int requestCount() const;                       // every GET, HEAD or POST received
    int requestCount(const QByteArray &path) const; // requests for this exact path
    // Lets every connection stalled by stallAfterBytes go on with the rest of its body;
    // connections that have not stalled yet, and later ones, no longer stall.
    void resumeStalled();

    // Answer for one path of a folder, as serveFolder does (exposed for custom routes).
    static Response fileFromFolder(const QString &folder, const QByteArray &relativePath,
                                   const QByteArray &requestPath);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vorbix::httpd
