/*
 * Declares the start-up dialog, whose progress bar is public so that other code can move it.
 */
#pragma once

#include <QDialog>

class QProgressBar;

namespace vorbix {

class Client;

// The start-up window.
class TForm17 : public QDialog {
    Q_OBJECT
public:
    explicit TForm17(Client &client, QWidget *parent = nullptr);

    QProgressBar *stav = nullptr;

private:
    Client &client_;
};

} // namespace vorbix
