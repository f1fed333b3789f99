#pragma once

#include <QPoint>

class QWidget;

namespace vorbix {

// Puts a top-level window, already of its size, with its frame's top-left corner at
// wanted (screen coordinates) on its screen; where that would put part of its title
// bar off the screen's available area, the window moves onto it (see fitOnScreen).
void placeWindow(QWidget &window, QPoint wanted);

// The same for the window centred on the available area of its screen.
void placeWindowCentred(QWidget &window);

} // namespace vorbix
