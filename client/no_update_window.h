#pragma once

#include <QDialog>

namespace vorbix {

class Client;

// The no update window.
class TForm12 : public QDialog {
    Q_OBJECT
public:
    explicit TForm12(Client &client, QWidget *parent = nullptr);

private:
    Client &client_;
};

} // namespace vorbix
