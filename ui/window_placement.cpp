#include "ui/window_placement.h"

#include "common/screen_fit.h"

#include <QMargins>
#include <QScreen>
#include <QWidget>

namespace vorbix {

namespace {

// The frame is known only once the window manager has framed the window; until then a
// common one (a title bar of 30 pixels, thin borders) stands in for it.
constexpr QMargins AssumedFrame(2, 30, 2, 2);

QMargins frameMargins(const QWidget &window) {
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    if (frame == inner)
        return AssumedFrame;
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

} // namespace

void placeWindow(QWidget &window, QPoint wanted) {
    const QScreen *screen = window.screen();
    if (!screen) {
        window.move(wanted);
        return;
    }
    const QMargins margins = frameMargins(window);
    const QRect frame(wanted, window.size().grownBy(margins));
    window.move(fitOnScreen(frame, margins.top(), screen->availableGeometry()));
}

void placeWindowCentred(QWidget &window) {
    if (const QScreen *screen = window.screen()) {
        QRect frame(QPoint(), window.size().grownBy(frameMargins(window)));
        frame.moveCenter(screen->availableGeometry().center());
        placeWindow(window, frame.topLeft());
    }
}

} // namespace vorbix
