#include "tests/support/test_http_server.h"

#include <QFile>

#include <stdexcept>

namespace vorbix::test {

using httpd::Request;
using httpd::Response;

TestHttpServer::TestHttpServer()
    : server_(std::make_unique<httpd::HttpServer>()) {
    if (!server_->listen(0, httpd::HttpServer::Threading::OwnThread))
        throw std::runtime_error("cannot listen on 127.0.0.1");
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
        return withFault(path, handler(request));
    });
}

void TestHttpServer::failWith(const QByteArray &path, int status) {
    setFault(path, {.status = status});
}

void TestHttpServer::dropAfter(const QByteArray &path, qint64 bodyBytes) {
    setFault(path, {.dropAfter = bodyBytes});
}

void TestHttpServer::stallAfter(const QByteArray &path, qint64 bodyBytes) {
    setFault(path, {.stallAfter = bodyBytes});
}

void TestHttpServer::throttle(const QByteArray &path, qint64 bytesPerSecond) {
    setFault(path, {.bytesPerSecond = bytesPerSecond});
}

void TestHttpServer::endlessBody(const QByteArray &path) {
    setFault(path, {.endless = true});
}

void TestHttpServer::clearFault(const QByteArray &path) {
    QMutexLocker lock(&mutex_);
    faults_.remove(path);
}

void TestHttpServer::setFault(const QByteArray &path, const Fault &fault) {
    QMutexLocker lock(&mutex_);
    faults_.insert(path, fault);
}

Response TestHttpServer::withFault(const QByteArray &path, Response response) const {
    Fault fault;
    {
        QMutexLocker lock(&mutex_);
        if (!faults_.contains(path))
            return response;
        fault = faults_.value(path);
    }
    if (fault.status != 0)
        return Response::error(fault.status);
    if (fault.endless) {
        // A terabyte of zeros that costs no disk: longer than any client waits for.
        const QString endless = endlessFolder_.filePath(QStringLiteral("endless.bin"));
        QFile file(endless);
        if (!file.exists() && !(file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 40)))
            return Response::error(500);
        response = Response::file(endless);
        response.sendLength = false;
    }
    response.closeAfterBytes = fault.dropAfter;
    response.stallAfterBytes = fault.stallAfter;
    response.throttleBytesPerSec = fault.bytesPerSecond;
    return response;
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
