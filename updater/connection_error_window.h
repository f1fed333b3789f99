#pragma once

#include "ui/message_window.h"

namespace vorbix {

class TForm1;

// The connection error window: the file list could not be fetched.
class TForm6 : public MessageWindow {
    Q_OBJECT
public:
    explicit TForm6(TForm1 &main);

    void Button1Click();

private:
    TForm1 &main_;
};

} // namespace vorbix
