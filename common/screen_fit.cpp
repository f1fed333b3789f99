#include "common/screen_fit.h"

#include <algorithm>

namespace vorbix {

namespace {

// The start of a span of length that lies within [first, last] if it can, moved as
// little as possible; else the start of the room.
int fitSpan(int start, int length, int first, int last) {
    return std::max(first, std::min(start, last + 1 - length));
}

} // namespace

QPoint fitOnScreen(const QRect &frame, int titleBarHeight, const QRect &available) {
    const QRect titleBar(frame.topLeft(), QSize(frame.width(), titleBarHeight));
    if (available.contains(titleBar))
        return frame.topLeft();
    return {fitSpan(frame.left(), frame.width(), available.left(), available.right()),
            fitSpan(frame.top(), frame.height(), available.top(), available.bottom())};
}

} // namespace vorbix
