#pragma once

#include "ui/message_window.h"

namespace vorbix {

// The warning window after a failed update run: the advice to reinstall, or, for a
// release older than the installed one, that nothing was changed.
class TForm7 : public MessageWindow {
    Q_OBJECT
public:
    enum class Kind { Failed, OlderRelease };
    explicit TForm7(QWidget *parent, Kind kind = Kind::Failed);

    void Button1Click();
};

} // namespace vorbix
