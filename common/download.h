#pragma once

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>

namespace vorbix {

using DownloadProgress = std::function<void(qint64 done, qint64 total)>;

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

    bool fetch(const QUrl &url, const QString &targetPath, const DownloadProgress &progress = {});

    static bool busy();

private:
    std::chrono::milliseconds stallLimit_;
};

// Deletes AppFolder + name, then downloads url into it. Never throws, never shows
// anything; true when the download completed.
bool DownloadToAppFolder(const QString &url, const QString &name);

} // namespace vorbix
