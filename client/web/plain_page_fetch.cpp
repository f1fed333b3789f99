#include "client/web/plain_page_fetch.h"

#include "common/download.h"

#include <QUrl>

namespace vorbix {

bool fetchPagePlainly(const QUrl &url, const QByteArray &userAgent) {
    if (url.isEmpty())
        return false;
    UrlDownloader page({.maxBytes = PlainPageMaxBytes});
    page.setHeader("User-Agent", userAgent);
    page.setHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,"
                             "image/webp,*/*;q=0.8");
    return page.fetchAndDrop(url);
}

} // namespace vorbix
