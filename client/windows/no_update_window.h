#pragma once

#include "ui/message_window.h"

namespace vorbix {

class Client;

// The no update window, after the system beep of the update icon.
class TForm12 : public MessageWindow {
    Q_OBJECT
public:
    explicit TForm12(Client &client, QWidget *parent = nullptr);
};

} // namespace vorbix
