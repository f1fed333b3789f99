#pragma once

#include <QDialog>

class QProgressBar;

namespace vorbix {

class Client;

// The start-up window: a progress bar while the start-up stages run. Only the
// end of the last stage closes it (accept()); the user cannot.
class TForm17 : public QDialog {
    Q_OBJECT
public:
    explicit TForm17(Client &client, QWidget *parent = nullptr);

    QProgressBar *stav = nullptr;

    void reject() override; // Escape: nothing

    // Shows the window, modal to the whole client as exec() keeps it, and returns once
    // it is drawn on the screen (or after a second without that).
    void showAtOnce();

signals:
    // Once, just after the window has first been drawn on the screen.
    void shownOnScreen();

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    Client &client_;
    bool painted_ = false;
};

} // namespace vorbix
