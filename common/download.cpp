#include "common/download.h"

#include "common/app_folder.h"
#include "common/filesystem_path.h"
#include "common/version.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRandomGenerator>
#include <QThreadStorage>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace vorbix {

namespace {

constexpr qint64 ChunkBytes = 1024 * 1024;
constexpr qint64 ReadBufferBytes = 8 * ChunkBytes; // bounds what Qt holds for us
constexpr int MaxRedirects = 10;
constexpr qint64 MaxPaceCheckMs = 60 * 60 * 1000; // within a timer's range however far ahead

std::atomic<bool> downloading{false};

// Claims the one download slot of the process for the lifetime of the guard.
class DownloadSlot {
public:
    DownloadSlot() {
        bool expected = false;
        held_ = downloading.compare_exchange_strong(expected, true);
    }
    ~DownloadSlot() {
        if (held_)
            downloading = false;
    }
    DownloadSlot(const DownloadSlot &) = delete;
    DownloadSlot &operator=(const DownloadSlot &) = delete;
    bool held() const { return held_; }

private:
    bool held_ = false;
};

// One manager per thread, reused so connections and settings are set up once.
// QThreadStorage deletes it when its thread ends (for the main thread: with the
// application object).
QNetworkAccessManager &threadNetwork() {
    static QThreadStorage<QNetworkAccessManager *> managers;
    if (!managers.hasLocalData())
        managers.setLocalData(new QNetworkAccessManager);
    return *managers.localData();
}

bool hasWriteBit(const QString &path) {
    return QFile::permissions(path) & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther);
}

// A folder or file without any write bit counts as read-only even for root, as the
// read-only attribute does on Windows; a folder cannot be replaced by a file.
bool isWritableTarget(const QString &targetPath) {
    const QFileInfo target(targetPath);
    if (target.isDir() || (target.exists() && !hasWriteBit(targetPath)))
        return false;
    return hasWriteBit(target.absolutePath());
}

// The body's file: a new file beside the target, renamed over it only when complete and
// removed in every other case. Unlike QSaveFile it does not force the data to disk
// first: that sync costs a third of a large download, and a failed download must
// leave the old file, which the rename alone guarantees.
class StagedFile {
public:
    explicit StagedFile(QString targetPath)
        : targetPath_(std::move(targetPath)) {}
    ~StagedFile() {
        if (!committed_ && !file_.fileName().isEmpty()) {
            file_.close();
            file_.remove();
        }
    }
    StagedFile(const StagedFile &) = delete;
    StagedFile &operator=(const StagedFile &) = delete;

    // Creates the file under a fresh name (with the user's default permissions).
    bool open() {
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QString name =
                QStringLiteral("%1.%2.part")
                    .arg(targetPath_)
                    .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
            file_.setFileName(name);
            if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                return true;
            if (!QFile::exists(name))
                break; // not a clash of names: the folder refuses new files
        }
        file_.setFileName(QString());
        return false;
    }

    QFile &file() { return file_; }

    // Replaces the target; the replaced file's permissions carry over (an executable
    // stays executable).
    bool commit() {
        if (!file_.flush())
            return false;
        file_.close();
        if (QFile::exists(targetPath_))
            file_.setPermissions(QFile::permissions(targetPath_));
        std::error_code error;
        std::filesystem::rename(filesystemPath(file_.fileName()), filesystemPath(targetPath_),
                                error);
        committed_ = !error;
        return committed_;
    }

private:
    QString targetPath_;
    QFile file_;
    bool committed_ = false;
};

InputHoldFactory &inputHold() {
    static InputHoldFactory factory;
    return factory;
}

bool isSuccess(const QNetworkReply &reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status <= 299;
}

// A redirect that names where to go: Qt follows it, or ends it with an error of its own.
bool isRedirect(const QNetworkReply &reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool followed =
        status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    return followed && reply.hasRawHeader("Location");
}

qint64 expectedLength(const QNetworkReply &reply) {
    bool ok = false;
    const qint64 length = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    return ok && length >= 0 ? length : -1;
}

QNetworkRequest defaultRequestFor(const QUrl &url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QByteArray("Vorbix/") + QByteArray(ClientVersion));
    // The file exactly as published: no transfer compression to undo.
    request.setRawHeader("Accept-Encoding", "identity");
    return request;
}

// Moves one reply's body into the device, chunk by chunk through one reused buffer, while
// the caller waits in a local event loop.
class Transfer {
public:
    Transfer(QNetworkReply &reply, QIODevice &device, const DownloadLimits &limits,
             const DownloadProgress &progress, const DownloadSink &stored)
        : reply_(reply)
        , device_(device)
        , limits_(limits)
        , progress_(progress)
        , stored_(stored)
        , buffer_(ChunkBytes) {}

    // True when the whole body of a 2xx answer is in the device.
    bool run() {
        started_.start();
        stall_.setSingleShot(true);
        stall_.setInterval(limits_.stall);
        QObject::connect(&stall_, &QTimer::timeout, &reply_, [this] { fail(); });
        pace_.setSingleShot(true);
        QObject::connect(&pace_, &QTimer::timeout, &reply_, [this] { checkPace(); });
        const auto progressed = [this] {
            restartStall();
        };
        QObject::connect(&reply_, &QNetworkReply::metaDataChanged, &stall_, [this, progressed] {
            progressed();
            // An error answer, and a body announced past the limit, are refused before
            // their body comes; a redirect's own small page does not count.
            if (isRedirect(reply_))
                return;
            if (!isSuccess(reply_) || expectedLength(reply_) > limits_.maxBytes)
                fail();
        });
        QObject::connect(&reply_, &QNetworkReply::redirected, &stall_, progressed);
        QObject::connect(&reply_, &QNetworkReply::readyRead, &stall_, [this] { receive(); });
        QObject::connect(&reply_, &QNetworkReply::finished, &loop_, &QEventLoop::quit);
        restartStall();
        if (limits_.minBytesPerSecond > 0 && !leftToBudget(limits_.grace))
            pace_.start(limits_.grace);
        if (limits_.budget) {
            budget_.setSingleShot(true);
            budget_.setTimerType(Qt::PreciseTimer);
            QObject::connect(&budget_, &QTimer::timeout, &reply_, [this] {
                budgetSpent_ = true;
                fail();
            });
            budget_.start(limits_.budget->left());
        }
        if (!reply_.isFinished()) {
            const std::unique_ptr<QObject> held = inputHold() ? inputHold()() : nullptr;
            loop_.exec();
        }
        stall_.stop();
        pace_.stop();
        budget_.stop();
        // Ended by the budget: all of it is gone, whatever the clocks say.
        if (limits_.budget)
            limits_.budget->spend(budgetSpent_ ? limits_.budget->left()
                                               : std::chrono::milliseconds(started_.elapsed()));
        // A loop left early (the program quits) is no finished transfer.
        return reply_.isFinished() && !failed_ && reply_.error() == QNetworkReply::NoError &&
               isSuccess(reply_) && drain() && complete();
    }

private:
    // A limit that a shared budget reaches first, or with it, is the budget's: ended by
    // the budget, the download spends all that is left of it, and no later one begins.
    bool leftToBudget(std::chrono::milliseconds limit) const {
        return limits_.budget && limits_.budget->left() <= limit;
    }

    void restartStall() {
        if (!leftToBudget(limits_.stall))
            stall_.start();
    }

    void receive() {
        if (failed_)
            return;
        restartStall();
        if (isRedirect(reply_))
            reply_.skip(reply_.bytesAvailable()); // Qt follows it and ends it by itself
        else if (!isSuccess(reply_) || !drain())
            fail(); // an error answer's body is never read: the connection goes
    }

    // A trickle that keeps the stall limit away still has to keep the average rate;
    // the next check comes when the bytes so far no longer cover the time.
    void checkPace() {
        if (failed_)
            return;
        const qint64 elapsed = std::max<qint64>(started_.elapsed(), 1);
        const qint64 coveredMs = done_ * 1000 / limits_.minBytesPerSecond;
        if (coveredMs < elapsed)
            fail();
        else
            pace_.start(
                std::chrono::milliseconds(std::min(coveredMs - elapsed + 1, MaxPaceCheckMs)));
    }

    // A connection closed early can end without an error from Qt: a body shorter than its
    // announced length is a broken transfer, never a file.
    bool complete() const {
        const qint64 announced = expectedLength(reply_);
        return announced < 0 || done_ == announced;
    }

    // The wait ends and the caller deletes the reply, which cuts its connection. An abort
    // here would be a second error: the answer's own may already be on its way to us.
    void fail() {
        failed_ = true;
        loop_.quit();
    }

    // False when the body passed its limit or the device refused the bytes.
    bool drain() {
        bool moved = false;
        while (reply_.bytesAvailable() > 0) {
            const qint64 got = reply_.read(buffer_.data(), ChunkBytes);
            if (got <= 0)
                break;
            if (got > limits_.maxBytes - done_ || device_.write(buffer_.data(), got) != got)
                return false;
            if (stored_)
                stored_(buffer_.data(), got);
            done_ += got;
            moved = true;
        }
        if (moved && progress_)
            progress_(done_, expectedLength(reply_));
        return true;
    }

    QNetworkReply &reply_;
    QIODevice &device_;
    const DownloadLimits &limits_;
    const DownloadProgress &progress_;
    const DownloadSink &stored_;
    std::vector<char> buffer_;
    QElapsedTimer started_;
    QEventLoop loop_;
    QTimer stall_;
    QTimer pace_;
    QTimer budget_;
    qint64 done_ = 0;
    bool failed_ = false;
    bool budgetSpent_ = false;
};

bool isFetchable(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https");
}

bool transfer(const QNetworkRequest &request, QIODevice &device, const DownloadLimits &limits,
              const DownloadProgress &progress, const DownloadSink &stored) {
    if (limits.budget && limits.budget->spent())
        return false;
    const std::unique_ptr<QNetworkReply> reply(threadNetwork().get(request));
    reply->setReadBufferSize(ReadBufferBytes);
    return Transfer(*reply, device, limits, progress, stored).run();
}

// Takes every byte written and keeps none.
class DroppedBody : public QIODevice {
public:
    DroppedBody() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override { return size; }
};

} // namespace

UrlDownloader::UrlDownloader(std::chrono::milliseconds stallLimit)
    : limits_{.maxBytes = DefaultMaxBytes, .stall = stallLimit} {}

UrlDownloader::UrlDownloader(const DownloadLimits &limits)
    : limits_(limits) {}

bool UrlDownloader::busy() {
    return downloading;
}

bool UrlDownloader::fetch(const QUrl &url, const QString &targetPath,
                          const DownloadProgress &progress, const DownloadSink &stored) {
    DownloadSlot slot;
    if (!slot.held() || !QCoreApplication::instance() || !isFetchable(url))
        return false;
    if (!isWritableTarget(targetPath))
        return false;
    StagedFile staged(targetPath);
    if (!staged.open())
        return false;
    return transfer(requestFor(url), staged.file(), limits_, progress, stored) && staged.commit();
}

bool UrlDownloader::fetchInto(const QUrl &url, QIODevice &device, const DownloadProgress &progress,
                              const DownloadSink &stored) {
    DownloadSlot slot;
    return slot.held() && QCoreApplication::instance() && isFetchable(url) &&
           transfer(requestFor(url), device, limits_, progress, stored);
}

std::optional<QByteArray> UrlDownloader::fetchBytes(const QUrl &url) {
    QByteArray body;
    QBuffer buffer(&body);
    buffer.open(QIODevice::WriteOnly);
    if (!fetchInto(url, buffer))
        return std::nullopt;
    return body;
}

bool UrlDownloader::fetchAndDrop(const QUrl &url) {
    DroppedBody body;
    return fetchInto(url, body);
}

void UrlDownloader::setHeader(const QByteArray &name, const QByteArray &value) {
    headers_.append({name, value});
}

QNetworkRequest UrlDownloader::requestFor(const QUrl &url) const {
    QNetworkRequest request = defaultRequestFor(url);
    for (const auto &[name, value] : headers_)
        request.setRawHeader(name, value);
    return request;
}

namespace {
bool downloadToAppFolder(const QString &url, const QString &name, const DownloadLimits &limits) {
    try {
        const QString target = AppFolder::file(name);
        QFile::remove(target); // outcome ignored: a file that stays is simply overwritten
        return UrlDownloader(limits).fetch(QUrl(url), target);
    } catch (...) {
        return false;
    }
}
} // namespace

bool DownloadToAppFolder(const QString &url, const QString &name) {
    return DownloadToAppFolder(url, name, DownloadLimits::DefaultStall);
}

bool DownloadToAppFolder(const QString &url, const QString &name,
                         std::chrono::milliseconds stallLimit) {
    return downloadToAppFolder(url, name, {.maxBytes = SmallFileMaxBytes, .stall = stallLimit});
}

bool DownloadToAppFolder(const QString &url, const QString &name, DownloadBudget *budget) {
    return downloadToAppFolder(url, name, {.maxBytes = SmallFileMaxBytes, .budget = budget});
}

bool fetchExactFile(const QUrl &url, const QString &path, qint64 size,
                    const signature::Digest &sha256, DownloadLimits limits,
                    const DownloadProgress &progress) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    signature::Sha256 hash;
    qint64 received = 0;
    const auto hashed = [&hash, &received](const char *bytes, qint64 count) {
        hash.add(bytes, count);
        received += count;
    };
    limits.maxBytes = size;
    return UrlDownloader(limits).fetchInto(url, out, progress, hashed) && received == size &&
           hash.finish() == sha256 && out.flush();
}

void setInputHoldDuringDownloads(InputHoldFactory factory) {
    inputHold() = std::move(factory);
}

} // namespace vorbix
