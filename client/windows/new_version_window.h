#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;

namespace vorbix {

class Client;

// The new version window: what the site offers, the hand-over to the updater,
// and the choice not to open it by itself at start.
class TForm11 : public QDialog {
    Q_OBJECT
public:
    explicit TForm11(Client &client, QWidget *parent = nullptr);

    QLabel *Label6 = nullptr; // the version
    QLabel *Label8 = nullptr; // first line of the notes
    QLabel *Label9 = nullptr; // second line of the notes
    QCheckBox *CheckBox1 = nullptr;

    void Button1Click(); // "Ano / Yes": the client closes and the updater starts
    void CheckBox1Click();

private:
    void addNotes();
    void addQuestion();

    Client &client_;
};

} // namespace vorbix
