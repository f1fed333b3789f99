#pragma once

#include <QDialog>

class QLabel;
class QCheckBox;

namespace vorbix {

class Client;

// The settings window.
class TForm5 : public QDialog {
    Q_OBJECT
public:
    explicit TForm5(Client &client, QWidget *parent = nullptr);

    // The live settings: every reader takes the value from these at the moment of use.
    QLabel *StaticText1 = nullptr;
    QLabel *StaticText2 = nullptr;
    QLabel *StaticText3 = nullptr;
    QLabel *StaticText4 = nullptr;
    QLabel *StaticText5 = nullptr;
    QLabel *StaticText6 = nullptr;
    QLabel *StaticText7 = nullptr;
    QLabel *StaticText8 = nullptr;
    QLabel *StaticText9 = nullptr;
    QCheckBox *CheckBox1 = nullptr; // sounds
    QCheckBox *CheckBox2 = nullptr; // transparency

private:
    Client &client_;
};

} // namespace vorbix
