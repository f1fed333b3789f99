#pragma once

#include "common/signature.h"

#include <QIODevice>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vorbix {

using DownloadProgress = std::function<void(qint64 done, qint64 total)>;
// Sees every piece of the body as it is stored, in order: together they are exactly the
// bytes of the file that a successful fetch leaves.
using DownloadSink = std::function<void(const char *bytes, qint64 size)>;

// Time that several downloads share, such as those of the client's start-up: each waits at
// most what is left of it, and one that would begin with nothing left fails at once,
// without asking the server.
class DownloadBudget {
public:
    explicit DownloadBudget(std::chrono::milliseconds total)
        : left_(total) {}
    std::chrono::milliseconds left() const { return left_; }
    bool spent() const { return left_ <= std::chrono::milliseconds::zero(); }
    void spend(std::chrono::milliseconds time) { left_ -= std::min(time, left_); }

private:
    std::chrono::milliseconds left_;
};

// What one download may take. A body longer than maxBytes fails, and so does one that
// arrives too slowly: no progress for the stall limit, or, once the grace time has
// passed, fewer bytes than minBytesPerSecond times the time since the request. So a
// download of at most maxBytes ends by the later of grace and maxBytes / minBytesPerSecond.
struct DownloadLimits {
    static constexpr std::chrono::milliseconds DefaultStall{30000};
    static constexpr std::chrono::milliseconds DefaultGrace{30000};
    static constexpr qint64 DefaultMinBytesPerSecond = 8 * 1024;

    qint64 maxBytes = 0;
    std::chrono::milliseconds stall = DefaultStall;
    std::chrono::milliseconds grace = DefaultGrace;
    qint64 minBytesPerSecond = DefaultMinBytesPerSecond;
    DownloadBudget *budget = nullptr; // shared with other downloads, when set
};

// HTTP GET of one resource into one file. Only a 2xx answer counts: any other fails as
// soon as its status line is in, its body never read. A broken connection, a body past
// the byte limit or one that comes too slowly fails. The body goes to a temporary file
// beside the target and replaces it only when complete, so a failed download never
// leaves half a file.
//
// The call is synchronous for its caller: it waits in a local event loop that keeps
// painting and timers running and, where the program has set one, holds back keyboard
// and mouse until it returns (setInputHoldDuringDownloads); a close from the window
// manager still reaches its window.
// Downloads never overlap: while one runs, busy() is true and another fetch() fails at once.
class UrlDownloader {
public:
    static constexpr std::chrono::milliseconds DefaultStallLimit = DownloadLimits::DefaultStall;
    // For callers that know no size of their own.
    static constexpr qint64 DefaultMaxBytes = qint64(1) << 30;

    explicit UrlDownloader(std::chrono::milliseconds stallLimit = DefaultStallLimit);
    explicit UrlDownloader(const DownloadLimits &limits);

    // http and https only; redirects are followed unless they lead from https to http.
    // The target's folder must exist (none is created); a target that is a folder, or a
    // file or folder without any write bit, fails before anything is fetched. Progress
    // gets the bytes stored so far and the announced length, or -1 when none was.
    bool fetch(const QUrl &url, const QString &targetPath, const DownloadProgress &progress = {},
               const DownloadSink &stored = {});
    // The body into an open device, for callers that stage files of their own; after a
    // failure the device may hold part of a body, which the caller discards.
    bool fetchInto(const QUrl &url, QIODevice &device, const DownloadProgress &progress = {},
                   const DownloadSink &stored = {});
    // The body in memory, for small files that need no place on disk.
    std::optional<QByteArray> fetchBytes(const QUrl &url);
    // The body read and dropped as it arrives, for a page whose visit counts and not its
    // text; true when it came whole within the limits.
    bool fetchAndDrop(const QUrl &url);

    // A request header of the caller's own, in place of the downloader's (User-Agent).
    void setHeader(const QByteArray &name, const QByteArray &value);

    static bool busy();

private:
    QNetworkRequest requestFor(const QUrl &url) const;

    DownloadLimits limits_;
    QList<std::pair<QByteArray, QByteArray>> headers_;
};

// What a waiting download does with the user's input: a program with windows holds it
// back from its widgets until the download returns (ui/held_input.h) and sets that once;
// without one, a download holds nothing back.
using InputHoldFactory = std::function<std::unique_ptr<QObject>()>;
void setInputHoldDuringDownloads(InputHoldFactory factory);

// The small files of the site (counters, version.inf): a few lines each.
inline constexpr qint64 SmallFileMaxBytes = 8 * 1024;

// Deletes AppFolder + name, then downloads url into it, at most SmallFileMaxBytes.
// Never throws, never shows anything; true when the download completed.
bool DownloadToAppFolder(const QString &url, const QString &name);
// The same with a stall limit of its own instead of the default.
bool DownloadToAppFolder(const QString &url, const QString &name,
                         std::chrono::milliseconds stallLimit);
// The same within a budget shared with other downloads (none when null).
bool DownloadToAppFolder(const QString &url, const QString &name, DownloadBudget *budget);

// url into a new file at path (none may be there), accepted only when its body is exactly
// size bytes whose SHA-256 is sha256, hashed as it arrives: a signed release's file or
// patch. After a failure the file may hold part of a body, which the caller discards.
bool fetchExactFile(const QUrl &url, const QString &path, qint64 size,
                    const signature::Digest &sha256, DownloadLimits limits,
                    const DownloadProgress &progress);

} // namespace vorbix
