#pragma once

#include "ui/message_window.h"

namespace vorbix {

// The warning window after a failed update run.
class TForm7 : public MessageWindow {
    Q_OBJECT
public:
    explicit TForm7(QWidget *parent);

    void Button1Click();
};

} // namespace vorbix
