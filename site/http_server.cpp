#include "site/http_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <exception>

namespace vorbix::httpd {

namespace {

constexpr qsizetype MaxHeaderBytes = 16 * 1024;
constexpr qint64 MaxRequestBodyBytes = 1024 * 1024;
constexpr qint64 ChunkBytes = 256 * 1024;
constexpr qint64 HighWaterBytes = 1024 * 1024; // queued in the socket before we wait
constexpr int RequestTimeoutMs = 15000;        // a client that never finishes its request
constexpr int ThrottleTickMs = 50;

QByteArray reasonPhrase(int status) {
    static const QHash<int, QByteArray> phrases{
        {200, "OK"},
        {204, "No Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {413, "Content Too Large"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {503, "Service Unavailable"},
    };
    return phrases.value(status, "Status");
}

bool hasHeader(const HeaderList &headers, const QByteArray &name) {
    return std::any_of(headers.begin(), headers.end(), [&](const auto &header) {
        return header.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// Parses "METHOD target HTTP/1.x" and the header lines; false when malformed.
bool parseRequestHead(const QByteArray &head, Request &request) {
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    const QList<QByteArray> parts = lines.value(0).split(' ');
    if (parts.size() != 3 || parts[0].isEmpty() || !parts[2].startsWith("HTTP/1."))
        return false;
    request.method = parts[0];
    QByteArray target = parts[1];
    if (target.startsWith("http://")) { // absolute form, as a proxy-aware client sends it
        const qsizetype slash = target.indexOf('/', 7);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    if (!target.startsWith('/'))
        return false;
    const qsizetype question = target.indexOf('?');
    request.query = question < 0 ? QByteArray() : target.mid(question + 1);
    request.path = QByteArray::fromPercentEncoding(question < 0 ? target : target.left(question));
    if (request.path.contains('\0'))
        return false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            return false;
        request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    return true;
}

} // namespace

QByteArray Request::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

Response Response::bytes(QByteArray body, QByteArray contentType) {
    Response response;
    response.body = std::move(body);
    response.headers.append({"Content-Type", std::move(contentType)});
    return response;
}

Response Response::file(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return error(404);
    Response response;
    response.filePath = path;
    response.headers.append({"Content-Type", mimeFor(path)});
    return response;
}

Response Response::redirect(const QByteArray &location, int status) {
    Response response = html("<!DOCTYPE html><title>Moved</title><a href=\"" +
                             location.toPercentEncoding("/:?&=#%") + "\">Moved</a>\n");
    response.status = status;
    response.headers.append({"Location", location});
    return response;
}

Response Response::error(int status) {
    const QByteArray line = QByteArray::number(status) + ' ' + reasonPhrase(status);
    Response response = html("<!DOCTYPE html><html><head><title>" + line +
                             "</title></head><body><h1>" + line + "</h1></body></html>\n");
    response.status = status;
    return response;
}

QByteArray Response::mimeFor(const QString &fileName) {
    static const QHash<QString, QByteArray> types{
        {"html", "text/html; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"},
        {"php", "text/html; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"txt", "text/plain; charset=utf-8"},
        {"inc", "text/plain; charset=utf-8"},
        {"inf", "text/plain; charset=utf-8"},
        {"ini", "text/plain; charset=utf-8"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"ico", "image/x-icon"},
        {"wav", "audio/wav"},
    };
    return types.value(QFileInfo(fileName).suffix().toLower(), "application/octet-stream");
}

// ---------------------------------------------------------------------------

struct HttpServer::Impl {
    struct Route {
        QByteArray prefix;
        Handler handler;
    };

    mutable QMutex mutex;
    QHash<QByteArray, Handler> exact;
    QList<Route> prefixes;
    std::function<void(const Request &)> observer;
    int total = 0;
    QHash<QByteArray, int> perPath;

    QThread *thread = nullptr;   // only with Threading::OwnThread
    QPointer<QTcpServer> server; // lives on the serving thread
    std::atomic<quint16> boundPort{0};
    std::atomic<bool> stallsReleased{false}; // set by resumeStalled: later answers never stall

    Response answer(const Request &request);
    void accept(QTcpSocket *socket);
};

namespace {

// One client connection: reads one request, writes one response, closes.
class Connection : public QObject {
public:
    Connection(QTcpSocket *socket, std::function<Response(const Request &)> answer)
        : QObject(socket)
        , socket_(socket)
        , answer_(std::move(answer)) {
        connect(socket_, &QTcpSocket::readyRead, this, &Connection::readRequest);
        connect(socket_, &QTcpSocket::bytesWritten, this, &Connection::pump);
        connect(socket_, &QTcpSocket::disconnected, socket_, &QObject::deleteLater);
        requestTimer_.setSingleShot(true);
        connect(&requestTimer_, &QTimer::timeout, this, &Connection::drop);
        requestTimer_.start(RequestTimeoutMs);
        throttleTimer_.setInterval(ThrottleTickMs);
        connect(&throttleTimer_, &QTimer::timeout, this, [this] {
            allowance_ +=
                std::max<qint64>(1, response_.throttleBytesPerSec * ThrottleTickMs / 1000);
            pump();
        });
    }

    // Also releases a connection that has not reached its stall yet.
    void resume() {
        response_.stallAfterBytes = -1;
        if (!stalled_)
            return;
        stalled_ = false;
        pump();
    }

private:
    void drop() {
        finished_ = true;
        socket_->abort();
        socket_->deleteLater();
    }

    void readRequest() {
        if (writing_) {
            socket_->readAll(); // one request per connection; ignore anything after it
            return;
        }
        buffer_ += socket_->readAll();
        if (headLength_ < 0) {
            const qsizetype end = buffer_.indexOf("\r\n\r\n");
            if (end < 0) {
                if (buffer_.size() > MaxHeaderBytes)
                    respond(Response::error(431));
                return;
            }
            if (end > MaxHeaderBytes)
                return respond(Response::error(431));
            headLength_ = end + 4;
            if (!parseRequestHead(buffer_.left(end), request_))
                return respond(Response::error(400));
            if (!request_.header("Transfer-Encoding").isEmpty())
                return respond(Response::error(501));
            bool ok = true;
            const QByteArray length = request_.header("Content-Length");
            bodyLength_ = length.isEmpty() ? 0 : length.toLongLong(&ok);
            if (!ok || bodyLength_ < 0)
                return respond(Response::error(400));
            if (bodyLength_ > MaxRequestBodyBytes)
                return respond(Response::error(413));
        }
        if (buffer_.size() - headLength_ < bodyLength_)
            return;
        request_.body = buffer_.mid(headLength_, bodyLength_);
        buffer_.clear();
        respond(routed());
    }

    Response routed() {
        const QByteArray &method = request_.method;
        if (method != "GET" && method != "HEAD" && method != "POST") {
            Response refusal = Response::error(405);
            refusal.headers.append({QByteArray("Allow"), QByteArray("GET, HEAD, POST")});
            return refusal;
        }
        try {
            return answer_(request_);
        } catch (const std::exception &) {
            return Response::error(500);
        }
    }

    void respond(Response response) {
        requestTimer_.stop();
        writing_ = true;
        response_ = std::move(response);
        qint64 length = response_.body.size();
        if (!response_.filePath.isEmpty()) {
            file_.setFileName(response_.filePath);
            if (!file_.open(QIODevice::ReadOnly)) {
                response_ = Response::error(404);
                length = response_.body.size();
            } else {
                length = file_.size();
            }
        }
        bodyLength_ = request_.method == "HEAD" ? 0 : length;

        QByteArray head = "HTTP/1.1 " + QByteArray::number(response_.status) + ' ' +
                          reasonPhrase(response_.status) + "\r\n";
        for (const auto &[name, value] : response_.headers)
            head += name + ": " + value + "\r\n";
        if (response_.sendLength && !hasHeader(response_.headers, "Content-Length"))
            head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket_->write(head);
        if (response_.throttleBytesPerSec > 0)
            throttleTimer_.start();
        pump();
    }

    // Writes body chunks while the socket's queue is short; bytesWritten calls again.
    void pump() {
        if (!writing_ || finished_)
            return;
        while (socket_->bytesToWrite() < HighWaterBytes) {
            qint64 limit = bodyLength_;
            if (response_.closeAfterBytes >= 0)
                limit = std::min(limit, response_.closeAfterBytes);
            if (response_.stallAfterBytes >= 0)
                limit = std::min(limit, response_.stallAfterBytes);
            qint64 want = std::min(ChunkBytes, limit - sent_);
            if (response_.throttleBytesPerSec > 0)
                want = std::min(want, allowance_);
            if (want <= 0)
                break;
            const QByteArray chunk =
                file_.isOpen() ? file_.read(want) : response_.body.mid(sent_, want);
            if (chunk.isEmpty()) // the file shrank under us: end as a broken transfer
                return drop();
            socket_->write(chunk);
            sent_ += chunk.size();
            allowance_ -= chunk.size();
        }
        if (sent_ == bodyLength_ || sent_ == response_.closeAfterBytes) {
            finished_ = true;
            throttleTimer_.stop();
            socket_->disconnectFromHost(); // sends what is queued, then closes
        } else if (sent_ == response_.stallAfterBytes) {
            stalled_ = true;
        }
    }

    QTcpSocket *socket_;
    std::function<Response(const Request &)> answer_;
    QTimer requestTimer_;
    QTimer throttleTimer_;
    QByteArray buffer_;
    qsizetype headLength_ = -1;
    qint64 bodyLength_ = 0;
    Request request_;
    Response response_;
    QFile file_;
    qint64 sent_ = 0;
    qint64 allowance_ = 0;
    bool writing_ = false;
    bool finished_ = false;
    bool stalled_ = false;
};

} // namespace

Response HttpServer::Impl::answer(const Request &request) {
    Handler handler;
    std::function<void(const Request &)> observe;
    {
        QMutexLocker lock(&mutex);
        ++total;
        ++perPath[request.path];
        observe = observer;
        handler = exact.value(request.path);
        if (!handler) {
            qsizetype best = -1;
            for (const Route &route : prefixes) {
                if (request.path.startsWith(route.prefix) && route.prefix.size() > best) {
                    best = route.prefix.size();
                    handler = route.handler;
                }
            }
        }
    }
    if (observe)
        observe(request);
    Response response = handler ? handler(request) : Response::error(404);
    if (stallsReleased)
        response.stallAfterBytes = -1;
    return response;
}

void HttpServer::Impl::accept(QTcpSocket *socket) {
    new Connection(socket, [this](const Request &request) { return answer(request); });
}

HttpServer::HttpServer()
    : d(std::make_unique<Impl>()) {}

HttpServer::~HttpServer() {
    if (d->thread) {
        QMetaObject::invokeMethod(
            d->server, [this] { delete d->server; }, Qt::BlockingQueuedConnection);
        d->thread->quit();
        d->thread->wait();
        delete d->thread;
    } else {
        delete d->server;
    }
}

bool HttpServer::listen(quint16 port, Threading threading) {
    auto *server = new QTcpServer;
    if (!server->listen(QHostAddress::LocalHost, port)) {
        delete server;
        return false;
    }
    d->boundPort = server->serverPort();
    d->server = server;
    if (threading == Threading::OwnThread) {
        d->thread = new QThread;
        d->thread->setObjectName("httpd");
        server->moveToThread(d->thread);
        d->thread->start();
    }
    QObject::connect(server, &QTcpServer::newConnection, server, [this, server] {
        while (QTcpSocket *socket = server->nextPendingConnection())
            d->accept(socket);
    });
    return true;
}

void HttpServer::close() {
    if (!d->server)
        return;
    const auto stop = [server = d->server] {
        server->close();
        for (QTcpSocket *socket : server->findChildren<QTcpSocket *>())
            socket->abort();
    };
    if (d->thread)
        QMetaObject::invokeMethod(d->server, stop, Qt::BlockingQueuedConnection);
    else
        stop();
}

quint16 HttpServer::port() const {
    return d->boundPort;
}

QString HttpServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void HttpServer::route(const QByteArray &path, Handler handler) {
    QMutexLocker lock(&d->mutex);
    d->exact.insert(path, std::move(handler));
}

void HttpServer::routePrefix(const QByteArray &prefix, Handler handler) {
    QMutexLocker lock(&d->mutex);
    d->prefixes.removeIf([&](const Impl::Route &route) { return route.prefix == prefix; });
    d->prefixes.append({prefix, std::move(handler)});
}

void HttpServer::serveFolder(const QByteArray &prefix, const QString &folder,
                             std::function<Response(const Request &, Response)> filter) {
    QByteArray base = prefix;
    if (!base.endsWith('/'))
        base += '/';
    const QByteArray bare = base.chopped(1);
    auto serve = [folder, base, filter](const Request &request) {
        Response response = fileFromFolder(folder, request.path.mid(base.size()), request.path);
        return filter ? filter(request, std::move(response)) : response;
    };
    if (!bare.isEmpty())
        route(bare, serve); // the folder itself, without its slash
    routePrefix(base, serve);
}

void HttpServer::onRequest(std::function<void(const Request &)> observer) {
    QMutexLocker lock(&d->mutex);
    d->observer = std::move(observer);
}

int HttpServer::requestCount() const {
    QMutexLocker lock(&d->mutex);
    return d->total;
}

int HttpServer::requestCount(const QByteArray &path) const {
    QMutexLocker lock(&d->mutex);
    return d->perPath.value(path);
}

void HttpServer::resumeStalled() {
    if (!d->server)
        return;
    d->stallsReleased = true;
    QMetaObject::invokeMethod(d->server, [server = d->server] {
        for (QObject *child : server->findChildren<QObject *>()) {
            if (auto *connection = dynamic_cast<Connection *>(child))
                connection->resume();
        }
    });
}

Response HttpServer::fileFromFolder(const QString &folder, const QByteArray &relativePath,
                                    const QByteArray &requestPath) {
    QStringList parts;
    for (const QByteArray &segment : relativePath.split('/')) {
        if (segment.isEmpty() || segment == ".")
            continue;
        if (segment == ".." || segment.contains('\\'))
            return Response::error(404);
        parts.append(QString::fromUtf8(segment));
    }
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QFileInfo target(QDir(folder).filePath(parts.join('/')));
    const QString resolved = target.canonicalFilePath();
    if (root.isEmpty() || resolved.isEmpty() ||
        (resolved != root && !resolved.startsWith(root + '/')))
        return Response::error(404);
    if (!target.isDir())
        return Response::file(resolved);
    if (!requestPath.endsWith('/'))
        return Response::redirect(requestPath.toPercentEncoding("/") + '/', 301);
    for (const char *index : {"index.html", "index.php"}) {
        const QFileInfo page(QDir(resolved).filePath(index));
        if (page.isFile())
            return Response::file(page.filePath());
    }
    return Response::error(404);
}

} // namespace vorbix::httpd
