#include "site/http_server.h"

#include "site/listening_socket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <httplib.h>
#include <mutex>
#include <optional>
#include <thread>

namespace vorbix::httpd {

namespace {

// Checked against the declared length in refusalOf() and also given to the library as its limit. A
// declared length of exactly this size still passes refusalOf().
constexpr size_t MaxRequestBodyBytes = 1024 * 1024;
constexpr qint64 ChunkBytes = 256 * 1024;
// Each throttled piece waits this long first, so there are at most 20 pieces a second: 100000
// bytes per second become pieces of 5000.
constexpr int ThrottleTickMs = 50;
// Connections served at once. A stalled answer holds its thread, and a browser opens
// several connections that it may never use.
constexpr size_t WorkerThreads = 32;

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
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {503, "Service Unavailable"},
    };
    // Used for the text of error pages; a status missing from the table reads like "418 Status".
    return phrases.value(status, "Status");
}

} // namespace

// The first match in list order wins. A missing header gives a null array, which compares equal to
// an empty value.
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

// Only the path is stored. The file is opened later by BodySender::open(), and toLibrary() turns a
// failure there into a 404 as well.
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
    // Only the link in the page is encoded here; '%' is left alone so that existing escapes are
    // not encoded twice. The Location header takes the text as given, so the caller passes it
    // already encoded.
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
    // Only the last suffix counts, in any case: "README.TXT" is plain text, and "a.tar.gz" falls
    // back to the binary type.
    return types.value(QFileInfo(fileName).suffix().toLower(), "application/octet-stream");
}

// ---------------------------------------------------------------------------

namespace {

// What the fault fields need beyond one answer: stalled bodies wait here until the test
// resumes them, and every wait ends when the server stops.
class Pacing {
public:
    // False when the server stops first.
    bool waitForResume() {
        std::unique_lock lock(mutex_);
        // The condition is tested before sleeping, so a resume that came earlier lets the body
        // through at once. Stopping wins when both flags are set.
        wake_.wait(lock, [this] { return resumed_ || stopping_; });
        return !stopping_;
    }

    // False when the server stops during the pause.
    bool pause(std::chrono::milliseconds duration) {
        std::unique_lock lock(mutex_);
        // wait_for() returns the condition's value, so this is true after a full pause. A resume
        // wakes the thread too, but it then sleeps out the rest.
        return !wake_.wait_for(lock, duration, [this] { return stopping_; });
    }

    // Nothing sets the flag back: one resume releases the bodies waiting now and lets later ones
    // pass their stall mark.
    void resume() { set(resumed_); }
    void stop() { set(stopping_); }
    bool resumed() const {
        std::lock_guard lock(mutex_);
        return resumed_;
    }

private:
    void set(bool &flag) {
        {
            // The flag must change under the mutex; otherwise a waiter that has just tested it and
            // is about to sleep would miss the notification.
            std::lock_guard lock(mutex_);
            flag = true;
        }
        wake_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool resumed_ = false;
    bool stopping_ = false;
};

// The body of one answer as cpp-httplib asks for it, piece by piece from an offset.
// Each fault is one step of next(): it may end the connection, hold it, or cut the
// next piece short.
class BodySender {
public:
    BodySender(const Response &response, Pacing &pacing)
        : response_(response)
        , pacing_(pacing) {}

    // False when the file cannot be read.
    bool open() {
        if (response_.filePath.isEmpty())
            return true;
        file_.setFileName(response_.filePath);
        return file_.open(QIODevice::ReadOnly);
    }

    // For a file this is right only after open(); before that it would give the size of the
    // in-memory body.
    qint64 size() const { return file_.isOpen() ? file_.size() : response_.body.size(); }

    // Writes the piece at `offset`; false cuts the connection.
    bool next(qint64 offset, httplib::DataSink &sink) {
        // Equality is enough because upTo() ends a piece exactly at the mark. A mark of 0 cuts
        // before the first body byte, and a negative one never matches. Being tested first, a cut
        // wins over a stall at the same offset.
        if (offset == response_.closeAfterBytes)
            return false;
        if (offset == response_.stallAfterBytes && !pacing_.waitForResume())
            return false;
        qint64 want = std::min(ChunkBytes, size() - offset);
        // With a body of 300000 bytes and a cut at 270000, the first piece is 262144 bytes and the
        // second 7856; the next call then starts at the mark and ends the connection.
        want = upTo(want, offset, response_.closeAfterBytes);
        // After a resume the stall mark no longer holds anything, so pieces may run across it.
        if (!pacing_.resumed())
            want = upTo(want, offset, response_.stallAfterBytes);
        if (response_.throttleBytesPerSec > 0) {
            if (!pacing_.pause(std::chrono::milliseconds(ThrottleTickMs)))
                return false;
            // At 10 bytes per second the division gives 0. The floor of 1 matters because an empty
            // piece would be taken for a broken transfer.
            want = std::min(
                want, std::max<qint64>(1, response_.throttleBytesPerSec * ThrottleTickMs / 1000));
        }
        const QByteArray piece = read(offset, want);
        if (piece.isEmpty()) // the file shrank under us: end as a broken transfer
            return false;
        return sink.write(piece.constData(), static_cast<size_t>(piece.size()));
    }

private:
    // A piece never runs past a fault's mark, so that the fault hits it exactly.
    static qint64 upTo(qint64 want, qint64 offset, qint64 mark) {
        // A mark at or before the offset is ignored, which covers both marks already passed and
        // negative ones.
        return mark > offset ? std::min(want, mark - offset) : want;
    }

    QByteArray read(qint64 offset, qint64 length) {
        if (!file_.isOpen())
            return response_.body.mid(offset, length);
        // The library names the offset on each call, so the position is set anew. A failed seek
        // gives an empty piece, which next() treats as the end of the transfer.
        return file_.seek(offset) ? file_.read(length) : QByteArray();
    }

    // A copy, since the library asks for the body after toLibrary() has returned. The pacing is
    // only referenced and must outlive the sender.
    Response response_;
    Pacing &pacing_;
    QFile file_;
};

Request fromLibrary(const httplib::Request &in) {
    Request request;
    request.method = QByteArray::fromStdString(in.method);
    QByteArray path = QByteArray::fromStdString(in.path);
    if (path.startsWith("http://")) { // absolute form, as a proxy-aware client sends it
        const qsizetype slash = path.indexOf('/', 7);
        path = slash < 0 ? QByteArray("/") : path.mid(slash);
    }
    request.path = path;
    // The path arrives decoded and without its query, so the query is cut from the raw target and
    // keeps its percent escapes. A target without '?' gives npos, which the cast turns into -1.
    const qsizetype question = static_cast<qsizetype>(in.target.find('?'));
    if (question >= 0)
        request.query = QByteArray::fromStdString(in.target.substr(question + 1));
    for (const auto &[name, value] : in.headers)
        request.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
    request.body = QByteArray::fromStdString(in.body);
    return request;
}

// Hands our answer to cpp-httplib: status, headers and a body provider.
void toLibrary(Response response, Pacing &pacing, httplib::Response &out) {
    // Shared because the provider is a std::function, which must be copyable, while the sender
    // holds a QFile, which is not. The lambda keeps the file open until the library drops the
    // answer.
    auto sender = std::make_shared<BodySender>(response, pacing);
    // Opening comes before the status is set, so a file that cannot be read still gives a proper
    // 404. That page lies in memory and needs no open().
    if (!sender->open()) {
        response = Response::error(404);
        sender = std::make_shared<BodySender>(response, pacing);
    }
    out.status = response.status;
    std::string contentType = "application/octet-stream";
    for (const auto &[name, value] : response.headers) {
        // set_content_provider() adds the content type itself; setting it here too would send the
        // header twice.
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            contentType = value.toStdString();
        else
            out.set_header(name.toStdString(), value.toStdString());
    }
    // cpp-httplib answers HEAD with the same headers and never asks for the body.
    if (response.sendLength) {
        // The size is announced now as Content-Length, so a body that is cut later is visibly
        // short to the client. The length argument is ignored because next() works out its own
        // piece.
        out.set_content_provider(static_cast<size_t>(sender->size()), contentType,
                                 [sender](size_t offset, size_t, httplib::DataSink &sink) {
                                     return sender->next(static_cast<qint64>(offset), sink);
                                 });
    } else {
        // Without an announced length the end must be told through sink.done(), which happens at
        // once for an empty body. The client sees the end only as the connection closing.
        out.set_content_provider(contentType, [sender](size_t offset, httplib::DataSink &sink) {
            if (static_cast<qint64>(offset) >= sender->size()) {
                sink.done();
                return true;
            }
            return sender->next(static_cast<qint64>(offset), sink);
        });
    }
}

// An empty result lets the request go on. Only the method and the declared length are judged here,
// never the body itself.
std::optional<Response> refusalOf(const httplib::Request &in) {
    if (in.method != "GET" && in.method != "HEAD" && in.method != "POST") {
        Response refusal = Response::error(405);
        refusal.headers.append({QByteArray("Allow"), QByteArray("GET, HEAD, POST")});
        return refusal;
    }
    if (!in.has_header("Content-Length"))
        return std::nullopt;
    bool ok = false;
    const qint64 length =
        QByteArray::fromStdString(in.get_header_value("Content-Length")).trimmed().toLongLong(&ok);
    // Text that is no number, or one too large for 64 bits, gives 400. A readable length of
    // 1048577 gives 413, while 1048576 passes.
    if (!ok || length < 0)
        return Response::error(400);
    if (length > static_cast<qint64>(MaxRequestBodyBytes))
        return Response::error(413);
    return std::nullopt;
}

} // namespace

struct HttpServer::Impl {
    struct Route {
        QByteArray prefix;
        Handler handler;
    };

    // Guards the routes, the observer and the counters, which worker threads and the server's
    // owner both touch.
    mutable QMutex mutex;
    QHash<QByteArray, Handler> exact;
    QList<Route> prefixes;
    std::function<void(const Request &)> observer;
    int total = 0;
    QHash<QByteArray, int> perPath;

    httplib::Server server;
    std::thread thread;
    // Stays 0 until a bind succeeds and keeps its value after close().
    std::atomic<quint16> boundPort{0};
    // Set when the accept loop returns, so that listen() does not wait forever for a server that
    // ended before it was seen running.
    std::atomic<bool> listenEnded{false};
    Pacing pacing;

    Response answer(const Request &request);
    void serve(const httplib::Request &in, httplib::Response &out);
};

Response HttpServer::Impl::answer(const Request &request) {
    Handler handler;
    std::function<void(const Request &)> observe;
    {
        // The handler and observer are copied under the lock and called after it. They may
        // therefore call route() or requestCount() on this server without deadlock, and a slow one
        // does not hold up other requests.
        QMutexLocker lock(&mutex);
        // Counted before the handler runs and also when no route matches. Requests refused
        // earlier, by method, length or a null byte, are not counted.
        ++total;
        ++perPath[request.path];
        observe = observer;
        handler = exact.value(request.path);
        if (!handler) {
            // The longest matching prefix wins, whatever the order of registration:
            // "/files/maps/a" goes to "/files/maps/" rather than "/files/". Starting at -1 lets an
            // empty prefix match as a last resort.
            qsizetype best = -1;
            for (const Route &route : prefixes) {
                if (request.path.startsWith(route.prefix) && route.prefix.size() > best) {
                    best = route.prefix.size();
                    handler = route.handler;
                }
            }
        }
    }
    // Runs on a worker thread before the handler, possibly for several requests at once, so an
    // observer must guard whatever it shares.
    if (observe)
        observe(request);
    try {
        return handler ? handler(request) : Response::error(404);
    } catch (const std::exception &) {
        return Response::error(500);
    }
}

void HttpServer::Impl::serve(const httplib::Request &in, httplib::Response &out) {
    const Request request = fromLibrary(in);
    // An escape of %00 arrives here as a real null byte. It is answered before routing, so no
    // handler or observer sees such a path.
    const Response response = request.path.contains('\0') ? Response::error(400) : answer(request);
    toLibrary(response, pacing, out);
}

HttpServer::HttpServer()
    : d(std::make_unique<Impl>()) {
    httplib::Server &server = d->server;
    server.new_task_queue = [] {
        // The library takes ownership of the pool and deletes it.
        return new httplib::ThreadPool(WorkerThreads);
    };
    // One request per connection: an idle connection kept alive would otherwise hold one of the
    // worker threads.
    server.set_keep_alive_max_count(1);
    server.set_payload_max_length(MaxRequestBodyBytes);
    server.set_socket_options(setListeningOptions);
    // Refusals that need no body: answered before cpp-httplib would read (and wait for)
    // a body that is not wanted.
    server.set_pre_routing_handler([this](const httplib::Request &in, httplib::Response &out) {
        const std::optional<Response> refusal = refusalOf(in);
        if (!refusal)
            return httplib::Server::HandlerResponse::Unhandled;
        toLibrary(*refusal, d->pacing, out);
        return httplib::Server::HandlerResponse::Handled;
    });
    const auto serve = [this](const httplib::Request &in, httplib::Response &out) {
        d->serve(in, out);
    };
    // One pattern per method leaves the choice of handler to answer(). The library sends HEAD
    // requests through the GET handlers.
    server.Get(".*", serve);
    server.Post(".*", serve);
}

HttpServer::~HttpServer() {
    // Must happen before the members go: the workers use them, and destroying a thread that is
    // still joinable ends the program.
    close();
}

bool HttpServer::listen(quint16 port) {
    httplib::Server &server = d->server;
    // Binding is done on the caller's thread, so a taken port is reported as false and the number
    // chosen for port 0 is known before listen() returns.
    const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                                : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0)
        return false;
    d->boundPort = static_cast<quint16>(bound);
    // listen_after_bind() blocks until the server stops and so needs its own thread. Calling
    // listen() again before close() would assign over a joinable thread, which ends the program.
    d->thread = std::thread([this] {
        d->server.listen_after_bind();
        d->listenEnded = true;
    });
    // stop() only reaches a server that runs: wait until it does.
    while (!server.is_running() && !d->listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return server.is_running();
}

void HttpServer::close() {
    // Comes before the join, since a worker held in a stall would otherwise never finish. The flag
    // stays set, so stalled and throttled bodies are cut from now on.
    d->pacing.stop();
    // True when the server never listened or is already closed, so close() can be called again.
    if (!d->thread.joinable())
        return;
    d->server.stop();
    d->thread.join();
}

quint16 HttpServer::port() const {
    return d->boundPort;
}

QString HttpServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

// A second handler for the same path replaces the first, and so it is for prefixes. Paths are
// compared decoded and without their query.
void HttpServer::route(const QByteArray &path, Handler handler) {
    QMutexLocker lock(&d->mutex);
    d->exact.insert(path, std::move(handler));
}

void HttpServer::routePrefix(const QByteArray &prefix, Handler handler) {
    QMutexLocker lock(&d->mutex);
    // Prefixes match as plain text, so "/a" also takes "/abc"; end one with a slash to keep it to
    // a folder.
    d->prefixes.removeIf([&](const Impl::Route &route) { return route.prefix == prefix; });
    d->prefixes.append({prefix, std::move(handler)});
}

void HttpServer::serveFolder(const QByteArray &prefix, const QString &folder,
                             std::function<Response(const Request &, Response)> filter) {
    QByteArray base = prefix;
    if (!base.endsWith('/'))
        base += '/';
    // For "/maps" or "/maps/" the base is "/maps/" and the bare form "/maps". For "/" the bare
    // form is empty and gets no route of its own.
    const QByteArray bare = base.chopped(1);
    auto serve = [folder, base, filter](const Request &request) {
        // For the bare "/maps" the cut lies past the end and gives an empty relative path. That
        // means the folder itself, which is then redirected to "/maps/".
        Response response = fileFromFolder(folder, request.path.mid(base.size()), request.path);
        // The filter also receives redirects and error answers, not only files.
        return filter ? filter(request, std::move(response)) : response;
    };
    if (!bare.isEmpty())
        route(bare, serve); // the folder itself, without its slash
    routePrefix(base, serve);
}

void HttpServer::onRequest(std::function<void(const Request &)> observer) {
    QMutexLocker lock(&d->mutex);
    // An empty function removes the observer. A request that has already copied the old one may
    // still call it afterwards.
    d->observer = std::move(observer);
}

int HttpServer::requestCount() const {
    QMutexLocker lock(&d->mutex);
    return d->total;
}

int HttpServer::requestCount(const QByteArray &path) const {
    QMutexLocker lock(&d->mutex);
    // A path never requested gives 0.
    return d->perPath.value(path);
}

void HttpServer::resumeStalled() {
    d->pacing.resume();
}

Response HttpServer::fileFromFolder(const QString &folder, const QByteArray &relativePath,
                                    const QByteArray &requestPath) {
    QStringList parts;
    for (const QByteArray &segment : relativePath.split('/')) {
        if (segment.isEmpty() || segment == ".")
            continue;
        // Parent steps are refused, not resolved, even where they would stay inside the folder.
        // Backslashes are refused because Windows reads them as separators.
        if (segment == ".." || segment.contains('\\'))
            return Response::error(404);
        parts.append(QString::fromUtf8(segment));
    }
    // Canonical paths have their symbolic links resolved and are empty for anything that does not
    // exist, so a missing folder or file ends in the 404 below.
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QFileInfo target(QDir(folder).filePath(parts.join('/')));
    const QString resolved = target.canonicalFilePath();
    // The added slash matters: with the root "/srv/site", "/srv/site-old/a" starts with the root's
    // text but lies outside it. A link that leads out of the folder fails here too.
    if (root.isEmpty() || resolved.isEmpty() ||
        (resolved != root && !resolved.startsWith(root + '/')))
        return Response::error(404);
    if (!target.isDir())
        return Response::file(resolved);
    // Without the final slash a browser would resolve the page's relative links one level too
    // high: "a.png" on "/maps" would become "/a.png". The path is decoded, so "/my maps" must be
    // encoded again as "/my%20maps/".
    if (!requestPath.endsWith('/'))
        return Response::redirect(requestPath.toPercentEncoding("/") + '/', 301);
    // The order decides when both exist. A folder with neither gives 404, not a listing.
    for (const char *index : {"index.html", "index.php"}) {
        const QFileInfo page(QDir(resolved).filePath(index));
        if (page.isFile())
            return Response::file(page.filePath());
    }
    return Response::error(404);
}

} // namespace vorbix::httpd
