/*
 * Builds the fixed-size settings dialog, whose labels and check boxes are children of the dialog
 * and are deleted with it.
 */
#include "client/settings_window.h"

#include <QCheckBox>
#include <QLabel>

namespace vorbix {

TForm5::TForm5(Client &client, QWidget *parent)
    : QDialog(parent)
    , client_(client) {
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Vorbix - Nastavení"));
    setFixedSize(306, 579);
    // The list holds the addresses of the member pointers, so the loop sets the members
    // themselves.
    for (QLabel **field : {&StaticText1, &StaticText2, &StaticText3, &StaticText4, &StaticText5,
                           &StaticText6, &StaticText7, &StaticText8, &StaticText9})
        *field = new QLabel(QStringLiteral("cesta"), this);
    CheckBox1 = new QCheckBox(this);
    CheckBox2 = new QCheckBox(this);
}

} // namespace vorbix
