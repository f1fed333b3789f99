/*
 * Builds a fixed-size modal dialog whose labels and check boxes are themselves the store of the
 * current settings, so other code reads a path or an option straight from a control. A constant
 * table of rows drives the layout, the browse dialogs and the display of found games; a row's
 * number, not its place in the table, links its label, button, dialog and origin text. Values come
 * in through the start-up load, a browse, or a background search begun at each show that fills
 * only fields still holding the placeholder. They reach the disk only through the save picture,
 * which also applies the transparency.
 */
#include "client/windows/settings_window.h"

#include "client/client_app.h"
#include "client/settings/language.h"
#include "client/settings/settings_store.h"
#include "client/windows/ini_error_box.h"
#include "client/windows/main_window.h"
#include "client/windows/open_dialog_filter.h"
#include "client/windows/speed_test_window.h"
#include "common/app_folder.h"
#include "common/ini_file.h"
#include "ui/picture.h"
#include "ui/window_placement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <iterator>

namespace vorbix {

namespace {

// A field covers x 8 to 240 and its button starts at 240, so the button, created later, lies over
// the field's last pixel column.
constexpr int FieldLeft = 8;
constexpr QSize FieldSize{233, 17};
constexpr int ButtonLeft = 240;
constexpr QSize ButtonSize{50, 17};
constexpr QSize IconSize{16, 16};
// The divisor is a floating-point number on purpose: 220 / 255 in integers would be 0, an
// invisible window, instead of about 0.86.
constexpr qreal MainOpacity = 220 / 255.0;
constexpr int RowRight = ButtonLeft + 50;
constexpr int OriginGap = 6;

// One browse row. The number n selects the StaticText member, the object names and the slots in
// dialogs_ and origins_, so it must be unique and within 1 to 9. Table order decides only the
// order of drawing and filling: the sixth row has n 7, the eighth has n 6.
struct PathRow {
    int captionTop;
    int fieldTop;
    const char *caption;
    int n; // StaticTextn, Buttonn
    const char *dialog;
    const char *filter;
    const char *icon; // empty: no game icon
    const char *captionName;
};

// Top to bottom, in the window's order.
constexpr PathRow PathRows[] = {
    {42, 64, "Counter -Strike 1.6", 1, "OpenDialog1",
     "Half-Life Launcher (hl.exe)|hl.exe|CS 1.6 Launcher (cstrike.exe)|cstrike.exe|"
     "Steam (steam.exe)|steam.exe",
     ":/pictures/windows/game_cs.svg", ""},
    {87, 109, "Call Of Duty", 2, "cod1", "COD MP (codmp.exe)|codmp.exe",
     ":/pictures/windows/game_cod.svg", ""},
    {132, 154, "Call Of Duty 2 - 1.0", 3, "cod210", "COD MP  1.0  (cod2mp_s.exe)|cod2mp_s.exe",
     ":/pictures/windows/game_cod2.svg", ""},
    {177, 199, "Call Of Duty 2 - 1.3", 4, "cod213", "COD MP  1.3 (cod2mp_s.exe)|cod2mp_s.exe",
     ":/pictures/windows/game_cod2.svg", ""},
    {222, 244, "Alien vs Predator 2", 5, "avp",
     "AVP2 (lithtech.exe)|lithtech.exe|AVP2 (avp2.exe)|avp2.exe", "", ""},
    {267, 289, "Unreal Tournament", 7, "utd",
     "UT (UnrealTournament.exe)|UnrealTournament.exe|UT executable (*.exe)|*.exe", "", "Label3"},
    {318, 340, "Unreal Tournament 2004", 8, "ut2004d",
     "UT (UT2004.exe)|UT2004.exe|UT2004  executable (*.exe)|*.exe", "", ""},
    {377, 399, "Ventrilo", 6, "vntd", "Ventrilo|*.exe", "", ""},
    {430, 450, "TeamSpeak", 9, "tsd", "TeamSpeak|*.exe", "", ""},
};

// Position n - 1 must hold StaticTextn, because the rows and pathField() reach the public members
// through this array alone.
constexpr std::array<QLabel * TForm5::*, 9> FieldMembers{
    &TForm5::StaticText1, &TForm5::StaticText2, &TForm5::StaticText3,
    &TForm5::StaticText4, &TForm5::StaticText5, &TForm5::StaticText6,
    &TForm5::StaticText7, &TForm5::StaticText8, &TForm5::StaticText9};

// The Window colour is painted only on a widget that fills its own background; the labels of
// addText() do not, so for them just the text colour shows.
void setColours(QWidget *widget, const QColor &background, const QColor &text) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::WindowText, text);
    widget->setPalette(colours);
}

QFont boldFont(const QFont &base, int points) {
    QFont font = base;
    font.setBold(true);
    font.setPointSize(points);
    return font;
}

// The label is sized to its text before it is returned, so a caller can measure it at once, as
// addPathRows() does to place the origin label after the caption.
QLabel *addText(QWidget *parent, const QString &text, QPoint at, const QFont &font,
                const QString &name = {}) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setColours(label, Qt::black, Qt::white);
    label->move(at);
    label->adjustSize();
    return label;
}

// Qt folds runs of blanks in a filter's name; its list shows them as written.
void showDescriptionsAsWritten(QFileDialog *dialog, const QStringList &descriptions) {
    // This is the object name Qt gives the combo box inside its own, non-native dialog. Without
    // such a box the list simply keeps Qt's text.
    auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    if (!types)
        return;
    // Bounded by both lists, so a difference in length leaves the remaining items as Qt wrote
    // them.
    for (int i = 0; i < types->count() && i < descriptions.size(); ++i)
        types->setItemText(i, descriptions[i]);
}

// Where the field's found game comes from: small, grey, right of the row's caption.
QLabel *addOriginLabel(QWidget *parent, const PathRow &row, int left) {
    auto *origin = new QLabel(parent);
    origin->setObjectName(QStringLiteral("StaticText%1Origin").arg(row.n));
    origin->setTextFormat(Qt::PlainText);
    origin->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    origin->setWordWrap(true); // two short lines beside a long caption
    QFont small = parent->font();
    small.setPointSize(7);
    origin->setFont(small);
    setColours(origin, Qt::black, QColor(180, 180, 180));
    // Fills the gap between caption and button edge, ending one pixel above the field: for the
    // first row the height is 64 - 42 - 1 = 21.
    origin->setGeometry(left, row.captionTop, RowRight - left, row.fieldTop - row.captionTop - 1);
    return origin;
}

// The search result is dereferenced unchecked, so n must be the number of a row in the table.
const PathRow &pathRow(int n) {
    return *std::find_if(std::begin(PathRows), std::end(PathRows),
                         [n](const PathRow &row) { return row.n == n; });
}

QFileDialog *makeOpenDialog(const PathRow &row, QWidget *parent) {
    // The dialog keeps its history and view in Qt's user settings (QtProject.conf): those
    // go into the app folder, which holds all of the player's files, and nowhere else.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QDir::cleanPath(AppFolder::path()));
    // Created after setPath(), which affects only QSettings objects made later.
    auto *dialog = new QFileDialog(parent);
    dialog->setObjectName(QString::fromLatin1(row.dialog));
    // Qt's own dialog is needed: the filter list rewritten below and the sidebar set in
    // presetDialog() are parts of it. The option has to come before the other properties.
    dialog->setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters(qtNameFilters(QString::fromLatin1(row.filter)));
    // Must follow setNameFilters(), which fills the list whose texts are replaced here.
    showDescriptionsAsWritten(dialog, filterDescriptions(QString::fromLatin1(row.filter)));
    return dialog;
}

} // namespace

TForm5::TForm5(Client &client, QWidget *parent)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , client_(client) {
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Vorbix - Nastavení"));
    // Every control sits at absolute coordinates, so a new row or a moved control has to fit this
    // size.
    setFixedSize(306, 579);
    setModal(true);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setColours(this, Qt::black, Qt::white);
    setAutoFillBackground(true);

    // Created first so that every other control lies above them.
    addHoverAreas();
    addHeadings();
    addPathRows();
    addOptions();
    addSaveButton();
}

// A number outside 1 to 9 makes at() throw; 0 turns into a huge index and throws as well.
QLabel *TForm5::pathField(int n) const {
    return this->*FieldMembers.at(static_cast<std::size_t>(n - 1));
}

void TForm5::addHoverAreas() {
    // The save picture, at y 508 to 534, lies inside the second area, so a pointer leaving it
    // crosses one of these labels and eventFilter() puts out the highlight.
    for (const auto &[name, area] : {std::pair{"Label5", QRect(152, 448, 137, 65)},
                                     std::pair{"Label6", QRect(144, 498, 257, 73)}}) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(area);
        // Without tracking, moves would be reported only while a mouse button is held down.
        label->setMouseTracking(true);
        label->installEventFilter(this);
    }
}

void TForm5::addHeadings() {
    const QFont heading = boldFont(font(), 8);
    addText(this, QStringLiteral("Nastavte správné cesty k programům a hrám"), {8, 8}, heading,
            QStringLiteral("Label2"));
    // Shares its position with the Czech heading, so the two must not be visible together.
    addText(this, QStringLiteral("Insert right paths to games and programs"), {8, 8}, heading,
            QStringLiteral("Label4"))
        ->hide();
}

void TForm5::addPathRows() {
    const QFont captionFont = boldFont(font(), 10);
    for (const PathRow &row : PathRows) {
        int captionLeft = FieldLeft;
        // An empty string, not a null pointer, means no icon, so the first character is tested.
        // With an icon the caption starts at 8 + 16 + 4 = 28 instead of 8.
        if (*row.icon) {
            new Picture(this, QString(), QRect(QPoint(FieldLeft, row.captionTop), IconSize),
                        QString::fromLatin1(row.icon));
            captionLeft += IconSize.width() + 4;
        }
        const QLabel *caption =
            addText(this, QString::fromUtf8(row.caption), {captionLeft, row.captionTop},
                    captionFont, QString::fromLatin1(row.captionName));
        // Indexed by n itself, which is why the array has ten slots and slot 0 stays null.
        origins_[static_cast<std::size_t>(row.n)] =
            addOriginLabel(this, row, caption->geometry().right() + OriginGap);

        // The placeholder text is the mark of an unset path: showFoundGames() compares with it to
        // decide whether a field may be filled.
        auto *field = new QLabel(settings::Placeholder, this);
        field->setObjectName(QStringLiteral("StaticText%1").arg(row.n));
        field->setTextFormat(Qt::PlainText);
        field->setGeometry(QRect(QPoint(FieldLeft, row.fieldTop), FieldSize));
        field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        field->setLineWidth(1);
        field->setAutoFillBackground(true);
        setColours(field, Qt::white, Qt::black);
        this->*FieldMembers[static_cast<std::size_t>(row.n - 1)] = field;

        auto *button = new QPushButton(QStringLiteral("..."), this);
        button->setObjectName(QStringLiteral("Button%1").arg(row.n));
        button->setGeometry(QRect(QPoint(ButtonLeft, row.fieldTop), ButtonSize));
        // Push buttons in a QDialog are auto-default, so Enter could otherwise open a browse
        // dialog.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, n = row.n] { browse(n); });
    }
}

// Nothing is connected to the box: ticking it changes no window until the save picture is clicked.
QCheckBox *TForm5::addOption(int top, const QString &caption, const QString &name) {
    auto *box = new QCheckBox(this);
    box->setObjectName(name);
    box->setGeometry(17, top, 13, 15);
    // The caption is a label of its own beside the bare box: a click on it does nothing.
    addText(this, caption, {35, top}, boldFont(font(), 8));
    return box;
}

void TForm5::addOptions() {
    CheckBox1 = addOption(473, QStringLiteral("Zvuky / Sounds"), QStringLiteral("CheckBox1"));
    CheckBox2 =
        addOption(508, QStringLiteral("Průhlednost / Transp."), QStringLiteral("CheckBox2"));
}

void TForm5::addSaveButton() {
    const QString picture = QStringLiteral(":/pictures/windows/save.svg");
    const QString highlight = QStringLiteral(":/pictures/windows/save_lit.svg");
    auto *save = new Picture(this, QStringLiteral("Image1"), QRect(192, 508, 97, 27), picture);
    Image3 = new Picture(this, QStringLiteral("Image3"), QRect(193, 509, 97, 27), highlight);
    Image3->hide();
    // Once shown, the lit copy lies over the plain picture and receives the clicks in its place,
    // so both need the cursor and the connection.
    for (Picture *picturePart : {save, Image3}) {
        picturePart->setCursor(Qt::PointingHandCursor);
        connect(picturePart, &Picture::clicked, this, &TForm5::Image1Click);
    }
    connect(save, &Picture::moved, Image3, &QWidget::show);
}

// Only the two hover labels have this filter installed. The event is passed on, not consumed.
bool TForm5::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseMove)
        Image3->hide();
    return QDialog::eventFilter(watched, event);
}

// Built on first use: nine dialogs cost a noticeable part of the start-up.
QFileDialog *TForm5::openDialog(int n) {
    // A reference to the slot, so the assignment below stores the new dialog for later calls. The
    // dialog is a child of this window, which deletes it.
    QFileDialog *&dialog = dialogs_.at(static_cast<std::size_t>(n));
    if (!dialog)
        dialog = makeOpenDialog(pathRow(n), this);
    return dialog;
}

QLabel *TForm5::originLabel(int n) const {
    return origins_.at(static_cast<std::size_t>(n));
}

void TForm5::browse(int n) {
    QFileDialog *dialog = openDialog(n);
    QLabel *field = pathField(n);
    // The dialog is reused, so a filter picked last time is set back to the row's first one.
    dialog->selectNameFilter(dialog->nameFilters().value(0));
    presetDialog(dialog, n);
    // A cancelled dialog leaves the field and its origin as they were.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    field->setText(dialog->selectedFiles().constFirst());
    // The new path may or may not be one of the found games, so the origin, alignment and tooltip
    // are worked out again.
    showOrigin(n);
}

// Where games were found for the row, the dialog starts in the folder of the one the
// field shows (else the first found) with its file chosen, and lists the folders of
// all of them beside, so that another is one click away. Elsewhere it starts at the
// field's own path, as ever.
void TForm5::presetDialog(QFileDialog *dialog, int n) {
    const QString shown = pathField(n)->text();
    const QList<games::FoundGame> installs = found_.forField(n);
    if (installs.isEmpty()) {
        dialog->selectFile(shown);
        return;
    }
    // setSidebarUrls() replaces the whole list, so the home folder and the root are included along
    // with the game folders.
    QList<QUrl> places = {QUrl::fromLocalFile(QDir::homePath()), QUrl::fromLocalFile("/")};
    QString start = installs.constFirst().path;
    for (const games::FoundGame &install : installs) {
        places << QUrl::fromLocalFile(QFileInfo(install.path).absolutePath());
        if (install.path == shown)
            start = shown;
    }
    dialog->setSidebarUrls(places);
    // The folder is set first, because the bare file name selected next is taken relative to it.
    dialog->setDirectory(QFileInfo(start).absolutePath());
    dialog->selectFile(QFileInfo(start).fileName());
}

// The launchers' records are read anew at every opening, off the GUI thread: a large
// prefix registry or a busy Lutris database never holds the window's painting.
void TForm5::findGames() {
    // A second show during a search starts no other one; the running search still delivers its
    // result to this window.
    if (search_ && search_->isRunning())
        return;
    if (!search_) {
        search_ = new QFutureWatcher<games::FoundGames>(this);
        // Connected once, before the first setFuture(), so no end is missed. The watcher lives in
        // the GUI thread, so its handler may touch the controls.
        connect(search_, &QFutureWatcherBase::finished, this,
                [this] { showFoundGames(search_->result()); });
    }
    games::GameRecords &records = client_.services().gameRecords;
    // The task captures only the records, by reference: they must outlive it, and no widget is
    // used from the worker thread.
    search_->setFuture(QtConcurrent::run([&records] { return records.readAgain(); }));
}

// A field that still shows the placeholder shows the first game found for it; a path
// the player chose stays, found or not. Nothing is written before a save.
void TForm5::showFoundGames(const games::FoundGames &found) {
    // Kept for later, since browse(), presetDialog() and showOrigin() look up the row's games in
    // it.
    found_ = found;
    for (const PathRow &row : PathRows) {
        QLabel *field = pathField(row.n);
        const QList<games::FoundGame> installs = found_.forField(row.n);
        if (field->text() == settings::Placeholder && !installs.isEmpty())
            field->setText(installs.constFirst().path);
        showOrigin(row.n);
    }
    emit foundGamesShown();
}

void TForm5::showOrigin(int n) {
    const QString shown = pathField(n)->text();
    const bool english = activeLanguage(client_) == language::Language::English;
    QString origin;
    // Paths are compared as exact text. Without a match the origin stays empty, which clears a
    // label left from an earlier path.
    for (const games::FoundGame &install : found_.forField(n))
        if (install.path == shown) {
            origin = english ? install.origin.english : install.origin.czech;
            break;
        }
    QLabel *label = originLabel(n);
    label->setText(origin);
    label->setToolTip(origin);
    showEndOfPath(pathField(n));
}

// A path longer than its field shows its end, the game's folder and file; the whole
// path is the field's tooltip.
void TForm5::showEndOfPath(QLabel *field) {
    const QString path = field->text();
    // The one-pixel frame takes its share of the 233 pixels, so the text is measured against the
    // contents. Right alignment cuts off the start of a long path, not its end.
    const bool fits = field->fontMetrics().horizontalAdvance(path) <= field->contentsRect().width();
    field->setAlignment((fits ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    field->setToolTip(path == settings::Placeholder ? QString() : path);
}

void TForm5::loadFromFile(const std::function<void()> &afterFirstFourPaths) {
    const settings::Store store(AppFolder::file(settings::File));
    const QList<games::PathField> &fields = games::pathFields();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // The callback runs before the field with this index is filled, and must hold a function,
        // as calling an empty one throws. Origins and alignment are not updated here; they follow
        // when a search ends.
        if (i == qsizetype(settings::PathsBeforeProgressStep))
            afterFirstFourPaths();
        pathField(fields[i].n)->setText(store.readPath(fields[i]));
    }
    CheckBox1->setChecked(store.soundsOn());
    const bool transparency = store.transparencyOn();
    // Called directly because setting the check box has no effect on the windows.
    applyTransparency(client_, transparency);
    CheckBox2->setChecked(transparency);
}

void TForm5::Image1Click() {
    settings::Values values;
    const QList<games::PathField> &fields = games::pathFields();
    // The paths are stored in the order of pathFields(), not by row number, the same order
    // loadFromFile() reads. That list must hold at least PathCount entries.
    for (std::size_t i = 0; i < settings::PathCount; ++i)
        values.paths[i] = pathField(fields[qsizetype(i)].n)->text();
    values.sounds = CheckBox1->isChecked();
    values.transparency = CheckBox2->isChecked();
    // Applied before the write, so after a failed save the chosen transparency is in effect though
    // not stored.
    applyTransparency(client_, values.transparency);
    try {
        settings::Store(AppFolder::file(settings::File)).save(values);
    } catch (const IniWriteError &error) {
        showIniWriteError(this, error);
        // Returning before the cue and accept() keeps the window open with the player's values,
        // ready for another try.
        return;
    }
    client_.PlaySoundCue(QStringLiteral("press.wav"));
    accept();
}

// Centred on the main window, or on the screen while that is not yet shown.
void TForm5::showEvent(QShowEvent *event) {
    findGames();
    QWidget *main = parentWidget();
    // A missing or hidden main window gives an empty rectangle, which the next step replaces with
    // the screen's usable area.
    QRect around = main && main->isVisible() ? main->frameGeometry() : QRect();
    if (around.isEmpty() && screen())
        around = screen()->availableGeometry();
    QRect placed = frameGeometry();
    // moveCenter() shifts the frame without resizing it, and its top left corner is then the
    // position to place.
    placed.moveCenter(around.center());
    placeWindow(*this, placed.topLeft());
    QDialog::showEvent(event);
}

// Used by both the start-up load and the save. The main and speed test windows must exist by then,
// as their pointers are used unchecked.
void applyTransparency(Client &client, bool on) {
    client.windows().main->setWindowOpacity(on ? MainOpacity : 1.0);
    client.windows().speedTest->setTranslucent(on);
}

} // namespace vorbix
