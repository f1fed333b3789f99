#pragma once

#include "ui/message_window.h"

namespace vorbix {

class TForm1;

// The nothing-to-update window: started without a pending update.
class TForm5 : public MessageWindow {
    Q_OBJECT
public:
    explicit TForm5(TForm1 &main);

    void Button1Click();

private:
    TForm1 &main_;
};

} // namespace vorbix
