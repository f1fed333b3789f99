#pragma once

#include <QDialog>

namespace vorbix {

class Client;

// The new version window.
class TForm11 : public QDialog {
    Q_OBJECT
public:
    explicit TForm11(Client &client, QWidget *parent = nullptr);

private:
    Client &client_;
};

} // namespace vorbix
