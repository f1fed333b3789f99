#pragma once

#include <QByteArray>
#include <QtGlobal>

class QUrl;

namespace vorbix {

// How the hidden pages reach the site while the client sleeps, on either platform's
// views: the page alone is asked for, as the browser asks (its User-Agent, its Accept),
// and none of its style sheets, pictures or scripts; nothing of it runs. The answer is
// dropped as it comes, and the fetch is bounded in size, stall and pace as the
// counters' downloads are, and waited for as they are: an answer that never ends is
// cut off. True when the page came whole.
bool fetchPagePlainly(const QUrl &url, const QByteArray &userAgent);

inline constexpr qint64 PlainPageMaxBytes = 256 * 1024;

} // namespace vorbix
