#pragma once

#include <QWidget>

namespace vorbix {

class Client;

// The chat window.
class TForm6 : public QWidget {
    Q_OBJECT
public:
    explicit TForm6(Client &client, QWidget *parent = nullptr);

private:
    Client &client_;
};

} // namespace vorbix
