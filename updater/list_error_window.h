#pragma once

#include "ui/message_window.h"

namespace vorbix {

class TForm1;

// The list error window: the file list failed its consistency check.
class TForm3 : public MessageWindow {
    Q_OBJECT
public:
    explicit TForm3(TForm1 &main);

    void Button2Click();
    void Button1Click();

private:
    TForm1 &main_;
};

} // namespace vorbix
