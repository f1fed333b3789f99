/*
 * Builds the modal window that offers a new version: two headings, a group box in which the labels
 * for version and notes start as N/A for a caller to fill, and the question with its buttons and
 * check box. The constructor sets the font before it adds any line, because lines are measured
 * with it and set smaller when too wide. Yes calls the hand-over and accepts, the other button
 * rejects, and the check box writes its state to the settings file at once, whichever button
 * follows.
 */
#include "client/windows/new_version_window.h"

#include "client/client_app.h"
#include "client/settings/settings_store.h"
#include "client/startup/update_check.h"
#include "client/windows/ini_error_box.h"
#include "common/app_folder.h"
#include "common/ini_file.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace vorbix {

namespace {

// The window's width less a margin of 8 on both sides, 257.
constexpr int Room = 273 - 2 * 8;
constexpr int SmallestPixelSize = 8;

// The layout was drawn for a narrower font than ours: a text too wide for the
// window is set smaller, as far as needed.
void fitWidth(QWidget *widget, const QString &text, int room) {
    QFont font = widget->font();
    if (QFontMetrics(font).horizontalAdvance(text) <= room)
        return;
    // A font set in points reports a pixel size of -1, so the loop starts from the size QFontInfo
    // resolves. It ends at 8 pixels even if the text is still too wide.
    font.setPixelSize(QFontInfo(font).pixelSize());
    while (font.pixelSize() > SmallestPixelSize &&
           QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPixelSize(font.pixelSize() - 1);
    widget->setFont(font);
}

QLabel *addLine(QWidget *parent, const QString &text, QPoint at, bool bold = false,
                const QString &name = {}) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    // Measured after bold is set, since that changes the width. A line at x = 8 gets 257 - 8 = 249
    // pixels.
    fitWidth(label, text, Room - at.x());
    label->move(at);
    label->adjustSize();
    return label;
}

} // namespace

TForm11::TForm11(Client &client, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , client_(client) {
    setObjectName(QStringLiteral("TForm11"));
    setWindowTitle(QStringLiteral("New version of Vorbix avaible!"));
    setModal(true);
    resize(273, 207);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    addLine(this, QStringLiteral("Pozor, nová verze Vorbix ke stažení!"), {8, 4}, true);
    addLine(this, QStringLiteral("New version of Vorbix available for download!"), {8, 18}, true);
    addNotes();
    addQuestion();
}

void TForm11::addNotes() {
    auto *box = new QGroupBox(QStringLiteral("Informace o nové verzi, new verison info"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    box->setGeometry(4, 34, 265, 78);
    addLine(box, QStringLiteral("New version:"), {8, 18});
    Label6 = addLine(box, QStringLiteral("N/A"), {88, 18}, true, QStringLiteral("Label6"));
    addLine(box, QStringLiteral("New(s) in this version:"), {8, 34});
    Label8 = addLine(box, QStringLiteral("N/A"), {16, 48}, false, QStringLiteral("Label8"));
    Label9 = addLine(box, QStringLiteral("N/A"), {16, 61}, false, QStringLiteral("Label9"));
    // addLine sized these labels to "N/A"; the fixed width makes room for longer texts, for Label6
    // 265 - 88 - 4 = 173 pixels.
    for (QLabel *note : {Label6, Label8, Label9})
        note->setFixedWidth(box->width() - note->x() - 4);
}

void TForm11::addQuestion() {
    const QLabel *ask = addLine(this, QStringLiteral("Aktualizovat? "), {8, 116}, true);
    // Placed by the real width of the first half, which addLine has already adjusted. right() is
    // the last pixel inside, so + 4 leaves a gap of 3.
    addLine(this, QStringLiteral("Update now?"), {ask->geometry().right() + 4, 116}, true);

    auto *yes = new QPushButton(QStringLiteral("Ano / Yes"), this);
    yes->setObjectName(QStringLiteral("Button1"));
    yes->setGeometry(8, 134, 120, 23);
    auto *notNow = new QPushButton(QStringLiteral("Nyní ne / No now"), this);
    notNow->setObjectName(QStringLiteral("Button2"));
    notNow->setGeometry(144, 134, 120, 23);
    // Without this, Enter in a dialog would press one of the buttons.
    for (QPushButton *button : {yes, notNow})
        button->setAutoDefault(false);
    connect(yes, &QPushButton::clicked, this, &TForm11::Button1Click);
    connect(notNow, &QPushButton::clicked, this, &QDialog::reject);

    CheckBox1 = new QCheckBox(QStringLiteral("Příšte nezobrazovat automaticky toto okno"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(8, 164, Room, 17);
    // 24 pixels are kept back for the box in front of the caption.
    fitWidth(CheckBox1, CheckBox1->text(), Room - 24);
    // clicked, not toggled: setChecked from code does not emit it.
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm11::CheckBox1Click);
    addLine(this, QStringLiteral("    In next time don't show automatically this window. "),
            {8, 184});
}

void TForm11::Button1Click() {
    handOverToUpdater(client_);
    accept();
}

// Each click writes the box's new state; setting it from the check writes nothing.
void TForm11::CheckBox1Click() {
    try {
        settings::Store(AppFolder::file(settings::File)).writeNotShow(CheckBox1->isChecked());
    } catch (const IniWriteError &error) {
        showIniWriteError(this, error);
    }
}

} // namespace vorbix
