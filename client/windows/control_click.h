#pragma once

#include <functional>

class QObject;

namespace vorbix {

// Runs action on every click of a clickable picture or label of a window layout.
void onClick(QObject *control, QObject *context, const std::function<void()> &action);

} // namespace vorbix
