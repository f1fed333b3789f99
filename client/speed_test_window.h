#pragma once

#include <QDialog>

namespace vorbix {

class Client;

// The speed test window.
class TForm9 : public QDialog {
    Q_OBJECT
public:
    explicit TForm9(Client &client, QWidget *parent = nullptr);

private:
    Client &client_;
};

} // namespace vorbix
