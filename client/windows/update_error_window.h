#pragma once

#include "ui/message_window.h"

namespace vorbix {

class Client;

// The update server error window: the manifest could not be fetched.
class TForm13 : public MessageWindow {
    Q_OBJECT
public:
    explicit TForm13(Client &client, QWidget *parent = nullptr);
};

} // namespace vorbix
