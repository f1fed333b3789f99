#pragma once

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

namespace vorbix {

using DownloadProgress = std::function<void(qint64 done, qint64 total)>;
// Sees every piece of the body as it is stored, in order: together they are exactly the
// bytes of the file that a successful fetch leaves.
using DownloadSink = std::function<void(const char *bytes, qint64 size)>;

// HTTP GET of one resource into one file. Only a 2xx answer counts; a broken
// connection or no progress for the stall limit fails. The body goes to a
// temporary file beside the target and replaces it only when complete, so a
// failed download never leaves half a file.
//
// The call is synchronous for its caller: it waits in a local event loop that
// keeps painting and timers running but holds back user input. Downloads never
// overlap: while one runs, busy() is true and another fetch() fails at once.
class UrlDownloader {
public:
    static constexpr std::chrono::milliseconds DefaultStallLimit{30000};

    explicit UrlDownloader(std::chrono::milliseconds stallLimit = DefaultStallLimit);

    // http and https only; redirects are followed unless they lead from https to http.
    // The target's folder must exist (none is created); a target that is a folder, or a
    // file or folder without any write bit, fails before anything is fetched. Progress
    // gets the bytes stored so far and the announced length, or -1 when none was.
    bool fetch(const QUrl &url, const QString &targetPath, const DownloadProgress &progress = {},
               const DownloadSink &stored = {});

    static bool busy();

private:
    std::chrono::milliseconds stallLimit_;
};

// Deletes AppFolder + name, then downloads url into it. Never throws, never shows
// anything; true when the download completed.
bool DownloadToAppFolder(const QString &url, const QString &name);
// The same with a stall limit of its own instead of the default.
bool DownloadToAppFolder(const QString &url, const QString &name,
                         std::chrono::milliseconds stallLimit);

} // namespace vorbix
