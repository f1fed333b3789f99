#pragma once

#include <QDialog>

namespace vorbix {

class Client;

// The about window.
class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(Client &client, QWidget *parent = nullptr);

private:
    Client &client_;
};

} // namespace vorbix
