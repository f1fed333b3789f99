#pragma once

#include <QDialog>

namespace vorbix {

class Client;

// The about window: logo, credit, the community's links and "OK". Each link and
// the button first play the press cue to its end (sounds on).
class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(Client &client, QWidget *parent = nullptr);

private:
    void addLinks();

    Client &client_;
};

} // namespace vorbix
