/*
 * Wraps an HTTP server so that a test can set what a path answers and, separately, how that answer
 * is spoiled. A route builds the normal response, which then passes through the fault stored for
 * its path. The fault is looked up on each request, so it can be set or cleared before or after
 * the content. The fault table is shared by the test's thread and the server's threads, and one
 * mutex guards it.
 */
#include "tests/support/test_http_server.h"

#include <QFile>

#include <stdexcept>

namespace vorbix::test {

using httpd::Request;
using httpd::Response;

TestHttpServer::TestHttpServer()
    : server_(std::make_unique<httpd::HttpServer>()) {
    if (!server_->listen())
        throw std::runtime_error("cannot listen on 127.0.0.1");
    // The port is known only after listen() has succeeded, and it is kept here so that addresses
    // can still be built after stop().
    port_ = server_->port();
    // Unserved paths answer 404, yet a fault set on them still applies.
    server_->routePrefix("/", [this](const Request &request) {
        return withFault(request.path, Response::error(404));
    });
}

TestHttpServer::~TestHttpServer() = default;

QString TestHttpServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QString TestHttpServer::url(const QString &path) const {
    return baseUrl() + path;
}

quint16 TestHttpServer::port() const {
    return port_;
}

void TestHttpServer::serveBytes(const QByteArray &path, const QByteArray &body,
                                const QByteArray &contentType) {
    routeWithFaults(
        path, [body, contentType](const Request &) { return Response::bytes(body, contentType); });
}

void TestHttpServer::serveFolder(const QString &folder, const QByteArray &prefix) {
    // The fault is looked up by the full request path and not by the prefix, so one file of the
    // folder can fail while its neighbours are served.
    server_->serveFolder(prefix, folder, [this](const Request &request, Response response) {
        return withFault(request.path, std::move(response));
    });
}

void TestHttpServer::redirect(const QByteArray &path, const QByteArray &location, int status) {
    routeWithFaults(
        path, [location, status](const Request &) { return Response::redirect(location, status); });
}

void TestHttpServer::handle(const QByteArray &path, httpd::Handler handler) {
    routeWithFaults(path, std::move(handler));
}

void TestHttpServer::routeWithFaults(const QByteArray &path, httpd::Handler handler) {
    server_->route(path, [this, path, handler = std::move(handler)](const Request &request) {
        // The handler runs even when the fault replaces its answer, so its side effects happen
        // under failWith() too.
        return withFault(path, handler(request));
    });
}

void TestHttpServer::failWith(const QByteArray &path, int status) {
    setFault(path, [status](Response) { return Response::error(status); });
}

void TestHttpServer::dropAfter(const QByteArray &path, qint64 bodyBytes) {
    setFault(path, [bodyBytes](Response response) {
        response.closeAfterBytes = bodyBytes;
        return response;
    });
}

void TestHttpServer::stallAfter(const QByteArray &path, qint64 bodyBytes) {
    setFault(path, [bodyBytes](Response response) {
        response.stallAfterBytes = bodyBytes;
        return response;
    });
}

void TestHttpServer::throttle(const QByteArray &path, qint64 bytesPerSecond) {
    setFault(path, [bytesPerSecond](Response response) {
        response.throttleBytesPerSec = bytesPerSecond;
        return response;
    });
}

void TestHttpServer::endlessBody(const QByteArray &path) {
    // A terabyte of zeros that costs no disk: longer than any client waits for. Made
    // here, before any of the server's threads may answer with it.
    const QString endless = endlessFolder_.filePath(QStringLiteral("endless.bin"));
    QFile file(endless);
    // The file is made once and reused by later calls, whichever path they are for.
    if (!file.exists() && !(file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 40)))
        throw std::runtime_error("cannot make the endless body");
    setFault(path, [endless](Response) {
        Response response = Response::file(endless);
        response.sendLength = false;
        return response;
    });
}

void TestHttpServer::endlessAnswer(const QByteArray &path, int status, qint64 bytesPerSecond) {
    endlessBody(path);
    Fault endless;
    {
        QMutexLocker lock(&mutex_);
        // The fault just stored is copied out to be wrapped. The lock must be released before
        // setFault() takes the same mutex, which is not recursive.
        endless = faults_.value(path);
    }
    setFault(path, [endless, status, bytesPerSecond](Response response) {
        // This comes first because it returns a new response, which would discard a status or rate
        // set earlier.
        response = endless(std::move(response));
        response.status = status;
        response.throttleBytesPerSec = bytesPerSecond;
        return response;
    });
}

void TestHttpServer::clearFault(const QByteArray &path) {
    QMutexLocker lock(&mutex_);
    faults_.remove(path);
}

void TestHttpServer::setFault(const QByteArray &path, Fault fault) {
    QMutexLocker lock(&mutex_);
    // A path holds one fault: throttle() after dropAfter() replaces the drop and does not add to
    // it.
    faults_.insert(path, std::move(fault));
}

Response TestHttpServer::withFault(const QByteArray &path, Response response) const {
    Fault fault;
    {
        QMutexLocker lock(&mutex_);
        // A path without an entry gives an empty function. The copy lets the fault run outside the
        // lock, so slow ones do not hold up other requests.
        fault = faults_.value(path);
    }
    return fault ? fault(std::move(response)) : response;
}

void TestHttpServer::resumeStalled() {
    server_->resumeStalled();
}

int TestHttpServer::hits() const {
    return server_->requestCount();
}

int TestHttpServer::hits(const QByteArray &path) const {
    return server_->requestCount(path);
}

void TestHttpServer::stop() {
    server_->close();
}

} // namespace vorbix::test
