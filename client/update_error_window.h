#pragma once

#include <QDialog>

namespace vorbix {

class Client;

// The update server error window.
class TForm13 : public QDialog {
    Q_OBJECT
public:
    explicit TForm13(Client &client, QWidget *parent = nullptr);

private:
    Client &client_;
};

} // namespace vorbix
