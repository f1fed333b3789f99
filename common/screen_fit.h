#pragma once

#include <QPoint>
#include <QRect>

namespace vorbix {

// Where a window's frame goes on a screen. frame is the frame (title bar and border
// included) where the window would stand, titleBarHeight the height of its title bar,
// available the screen's available area, all in the same (logical) pixels.
//
// A frame whose title bar lies wholly in the available area stays where it is.
// Otherwise it moves just enough to lie wholly in the area, along each direction in
// which it fits; along one in which it does not, its top or left edge goes to the
// area's, so that the title bar's start can be reached. Returns the frame's new
// top-left corner.
QPoint fitOnScreen(const QRect &frame, int titleBarHeight, const QRect &available);

} // namespace vorbix
