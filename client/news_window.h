#pragma once

#include <QWidget>

namespace vorbix {

class Client;

// The news window.
class TForm15 : public QWidget {
    Q_OBJECT
public:
    explicit TForm15(Client &client, QWidget *parent = nullptr);

private:
    Client &client_;
};

} // namespace vorbix
