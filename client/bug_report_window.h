#pragma once

#include <QDialog>

namespace vorbix {

class Client;

// The bug report window.
class TForm8 : public QDialog {
    Q_OBJECT
public:
    explicit TForm8(Client &client, QWidget *parent = nullptr);

private:
    Client &client_;
};

} // namespace vorbix
