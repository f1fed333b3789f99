// Every control of the main window and the settings window as the layout draws it:
// name, text in Czech and in English, whether it shows, place and size. The place
// is in the coordinates of the control's parent (an address box lies in its panel).
#include "client/settings/language.h"
#include "client/windows/settings_window.h"
#include "tests/gui/support/client_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <cstdlib>
#include <optional>
#include <vector>

// Compares the real widgets of two windows with tables of expected controls, in three language
// states. The main window's list joins a table of single controls with entries grown from one
// compact row per server; the settings window has one plain table. The lists serve two checks:
// expectLaidOut looks up each entry and tests its widget, and expectNoOtherControls reports named
// widgets that no entry covers. The states run in a fixed order, because some Czech text changes
// after a switch to English and back. PrintTo sits beside QSize in the global namespace, where
// GoogleTest finds it and prints sizes like 693 x 615.
inline void PrintTo(const QSize &size, std::ostream *out) {
    *out << size.width() << " x " << size.height();
}

namespace vorbix::testing {
namespace {

using language::Language;

// When a control is expected to show. A control of one language is hidden in the other, not
// absent, so its widget must exist in every state.
enum class Shown { Always, Hidden, InCzech, InEnglish };
// What expectLaidOut compares the widget's size with. The position is checked separately, through
// place and leftSlack.
enum class Size {
    Given,  // the layout's width and height
    ToText, // sized to its text in either language, as an auto-sized label
    Free,   // the layout gives none
};

// The layout gives only the top of these captions.
constexpr int AnyLeft = 1000;

// One expected control. The tables fill it by position and leave the last members to their
// defaults, so a new member belongs at the end with a default value; a changed order would shift
// the values of the entries.
struct Control {
    const char *name; // empty: an unnamed label, found by its Czech text
    // Null leaves the text unchecked, as picture() does. An empty string is checked: the widget
    // must then be of a kind that textOf reads, and its text must be empty.
    const char *czech;
    // Keep it null for an unnamed label: find searches by the Czech text in every state, so a
    // caption that turned English would no longer be found.
    const char *english; // null: the same in English
    Shown shown;
    // Only the parts that leftSlack and size call for are compared. A width and height of 0 beside
    // ToText or Free are fillers, not an expected size.
    QRect place;
    Size size;
    // With 2 and a place at 42, left edges from 40 to 44 pass; 0 asks for the exact pixel. AnyLeft
    // switches the check off, and that of the top too if place's y is 0.
    int leftSlack = 0; // the left edge may lie this far either side of place's
    // Czech after a flag click, where it differs from the design's.
    const char *czechAfterSwitch = nullptr;
};

// Short forms for the tables; the two cases tied to a language are written out as Shown::InCzech
// and Shown::InEnglish.
constexpr Shown Always = Shown::Always;
constexpr Shown Hidden = Shown::Hidden;

// An entry whose text is not compared but whose place and size must match to the pixel. It serves
// panels and web views as well as images.
Control picture(const char *name, QRect place, Shown shown = Always) {
    return {name, nullptr, nullptr, shown, place, Size::Given};
}
// An entry for a text shown in both languages and sized to it. The point is the exact top left
// corner; the empty QSize is never compared, since ToText goes by the widget's sizeHint.
Control caption(const char *name, const char *czech, const char *english, QPoint at) {
    return {name, czech, english, Always, QRect(at, QSize()), Size::ToText};
}

// clang-format off
const Control MainChrome[] = {
    // caption buttons, the icon bar and the picture buttons, each with its highlight
    picture("Image4", {654, 0, 20, 16}),     picture("Image130", {654, 0, 20, 16}, Hidden),
    picture("Image6", {673, 0, 22, 16}),     picture("closeact", {673, 0, 22, 16}, Hidden),
    picture("Image133", {81, 4, 53, 17}),    picture("Image117", {81, 4, 53, 17}, Hidden),
    picture("Image20", {301, 139, 80, 20}),  picture("Image19", {301, 139, 80, 20}, Hidden),
    picture("Image27", {405, 139, 80, 20}),  picture("Image28", {405, 139, 80, 20}, Hidden),
    picture("Image13", {432, 63, 26, 29}),   picture("Image21", {432, 63, 26, 29}, Hidden),
    {"Image156", nullptr, nullptr, Always, {462, 64, 0, 0}, Size::Free},
    {"Image155", nullptr, nullptr, Hidden, {462, 64, 0, 0}, Size::Free},
    picture("Image134", {491, 65, 27, 24}),  picture("Image135", {491, 65, 27, 24}, Hidden),
    picture("Image132", {520, 63, 33, 27}),  picture("Image131", {520, 63, 33, 27}, Hidden),
    picture("Image112", {559, 65, 33, 27}),  picture("Image113", {559, 65, 33, 27}, Hidden),
    picture("Image125", {598, 65, 26, 29}),  picture("Image126", {598, 65, 26, 29}, Hidden),
    picture("Image127", {634, 65, 33, 27}),  picture("Image128", {634, 65, 33, 27}, Hidden),
    picture("Image1", {128, 16, 98, 89}),
    // surfaces: strips, bars and edges
    picture("Image111", {296, 146, 215, 10}), picture("Image157", {491, 105, 246, 25}),
    picture("Image158", {491, 116, 246, 58}), picture("Image160", {494, -1, 24, 153}),
    picture("Image110", {8, 89, 210, 18}),    picture("Image44", {8, 233, 210, 18}),
    picture("Image52", {8, 306, 210, 18}),    picture("Image54", {8, 377, 210, 18}),
    picture("Image116", {8, 451, 210, 18}),   picture("Image115", {8, 503, 210, 18}),
    picture("Image137", {8, 552, 210, 18}),   picture("Image29", {432, 65, 246, 25}),
    picture("Image30", {502, 0, 143, 30}),    picture("Image153", {72, -3, 70, 30}),
    picture("Image154", {421, 0, 70, 30}),    picture("Image5", {673, -16, 20, 466}),
    picture("Image9", {400, -2, 466, 20}),    picture("Image8", {-210, 595, 466, 20}),
    // the language: flags, their frames, the welcome lines
    picture("Image2", {433, 8, 18, 12}),     picture("Image3", {461, 8, 18, 12}),
    {"Label5", "", nullptr, Shown::InCzech, {431, 6, 22, 16}, Size::Given},
    {"Label6", "", nullptr, Shown::InEnglish, {459, 6, 22, 16}, Size::Given},
    {"Label3", "Vítej!", nullptr, Shown::InCzech, {25, 36, 0, 0}, Size::ToText},
    {"Label1", "Welcome...", nullptr, Shown::InEnglish, {25, 36, 0, 0}, Size::ToText},
    {"Label4", "Vyber si server ", nullptr, Shown::InCzech, {25, 66, 0, 0}, Size::ToText},
    {"Label2", "Select server...", nullptr, Shown::InEnglish, {25, 66, 0, 0}, Size::ToText},
    // clock, statistics, captions of the web views, credit, the hidden cue flag
    {"Label19", "Čas: ", "Time:", Always, {515, 2, 0, 0}, Size::ToText, 0, "Čas:"},
    {"Label41", "", nullptr, Always, {556, 2, 90, 15}, Size::Given},
    caption("Label13", "Statistika:", "Statistic:", {502, 105}),
    caption("Label50", "Počet přístupů:", "Access counter:", {502, 119}),
    {"stat", "N/A", nullptr, Always, {597, 119, 0, 0}, Size::Free},
    caption("Label51", "Online:", nullptr, {502, 134}),
    {"Label52", "N/A", nullptr, Always, {549, 134, 0, 0}, Size::Free},
    {"Label45", "Novinky:", "News:", Always, {}, Size::ToText, AnyLeft},
    caption("Label40", "Stav serveru:", "Server status:", {320, 164}),
    caption("Label8", "Vorbix © Tarnhold dev team", nullptr, {29, 600}),
    {"Label7", "0", nullptr, Hidden, {}, Size::Free, AnyLeft},
    picture("WebBrowser1", {305, 180, 369, 418}),
    picture("WebBrowser2", {240, 28, 175, 77}),
    // group headings, larger than the row captions
    {"Label20", "Counter-Strike 1.6", nullptr, Always, {42, 88, 0, 0}, Size::ToText, 2},
    {"Label21", "Call Of Duty ", nullptr, Always, {42, 234, 0, 0}, Size::ToText, 2},
    {"Label26", "Call Of Duty 2 - 1.0", nullptr, Always, {42, 306, 0, 0}, Size::ToText, 2},
    {"Label29", "Call Of Duty 2 - 1.3", nullptr, Always, {42, 378, 0, 0}, Size::ToText, 2},
    {"Label42", "Alien vs Predator 2", nullptr, Always, {42, 451, 0, 0}, Size::ToText, 2},
    {"Label16", "Unreal Tournament", nullptr, Always, {42, 503, 0, 0}, Size::ToText, 2},
    {"Label17", "Unreal Tournament 2004", nullptr, Always, {42, 552, 0, 0}, Size::ToText, 2},
};

// The fourteen rows of the server list: their controls and places.
struct Row {
    // Server names read the same in both languages, so mainWindowControls passes no English text
    // for them.
    const char *caption;      const char *captionLabel; QPoint captionAt;
    // The picture and its highlight share one place; the first is expected to show, the second to
    // be hidden. Their size is the same in each row and stands in mainWindowControls.
    const char *info;         const char *infoHighlight; QPoint infoAt;
    const char *join;         const char *joinHighlight; QPoint joinAt;
    // Expected to be hidden, yet its text is still compared and must read JOINING... in all three
    // states.
    const char *joining;      QRect joiningPlace;
    // An empty string, with an empty rectangle after it, for a row without a password box. It must
    // not be null, because mainWindowControls reads its first character.
    const char *passwordBox;  QRect passwordPlace;
    // The panel is hidden, and its contents are placed from its corner: Edit5 at (32, 2) in ip1 at
    // (129, 111) lies at (161, 113) in the coordinates of ip1 itself.
    const char *panel;        QRect panelPlace;
    const char *box;          QPoint boxAt; // in the panel
    // Lies at (185, 3) in its panel in every row, so the row gives only the name.
    const char *close;
    const char *address;
};

// Each row grows into nine entries, or ten with a password box. Four rows have one, so the table
// yields 14 x 9 + 4 = 130 entries.
const Row Rows[] = {
    {"TH^AIM/AWP", "Label9", {40, 115}, "Image57", "Image69", {16, 112}, "Image14", "Image23", {130, 112},
     "Panel1", {136, 116, 81, 14}, "", {}, "ip1", {129, 111, 205, 22}, "Edit5", {32, 2}, "Image68",
     "csa.site.test:27016"},
    {"TH^CLASSIC", "Label10", {40, 139}, "Image58", "Image73", {16, 136}, "Image15", "Image22", {130, 136},
     "Panel2", {136, 139, 81, 14}, "", {}, "ip2", {129, 135, 205, 22}, "Edit6", {32, 2}, "Image72",
     "csa.site.test:27015"},
    {"TH^FUN", "Label11", {40, 163}, "Image59", "Image74", {16, 160}, "Image16", "Image24", {130, 160},
     "Panel3", {136, 163, 81, 14}, "", {}, "ip3", {129, 159, 205, 22}, "Edit7", {32, 2}, "Image85",
     "csa.site.test:27018"},
    {"TH^GunGame", "Label12", {40, 187}, "Image60", "Image75", {16, 184}, "Image17", "Image25", {130, 184},
     "Panel4", {136, 187, 81, 14}, "", {}, "ip4", {129, 183, 205, 22}, "Edit8", {32, 2}, "Image88",
     "csb.site.test:27112"},
    {"TH^RENT", "Label14", {40, 211}, "Image61", "Image76", {16, 208}, "Image18", "Image26", {130, 208},
     "Panel5", {136, 211, 81, 14}, "Edit1", {100, 207, 30, 21}, "ip5", {129, 207, 205, 22}, "Edit9",
     {32, 2}, "Image91", "csb.site.test:27101"},
    {"CoD Hurtgen rifle only", "Label18", {40, 258}, "Image62", "Image77", {16, 255}, "Image35", "Image40",
     {177, 256}, "Panel6", {184, 259, 81, 14}, "", {}, "ip6", {176, 255, 205, 22}, "Edit10", {32, 1},
     "Image94", "cod.site.test:28963"},
    {"CoD RENT", "Label22", {41, 286}, "Image63", "Image78", {16, 280}, "Image36", "Image41", {177, 283},
     "Panel7", {184, 285, 81, 16}, "Edit3", {110, 278, 32, 21}, "ip7", {176, 281, 205, 22}, "Edit11",
     {32, 1}, "Image97", "cod.site.test:28965"},
    {"CoD2 1.0 Public server", "Label27", {41, 333}, "Image64", "Image79", {16, 327}, "Image48", "Image50",
     {177, 330}, "Panel11", {184, 333, 81, 14}, "", {}, "ip8", {176, 329, 205, 22}, "Edit12", {32, 1},
     "Image100", "cod2.site.test:28971"},
    {"COD2 v1.0 RENT", "Label28", {41, 355}, "Image65", "Image80", {16, 352}, "Image49", "Image51",
     {177, 353}, "Panel12", {184, 357, 81, 14}, "Edit4", {144, 352, 30, 21}, "ip9", {176, 354, 205, 22},
     "Edit13", {32, 1}, "Image103", "cod2.site.test:28981"},
    {"CoD2 1.3 No fog", "Label30", {41, 401}, "Image66", "Image81", {16, 401}, "Image38", "Image42",
     {184, 402}, "Panel8", {192, 405, 81, 14}, "", {}, "ip10", {183, 403, 205, 22}, "Edit14", {32, 1},
     "Image106", "cod2.site.test:28970"},
    {"COD2 v1.3 RENT", "Label31", {41, 430}, "Image67", "Image82", {16, 426}, "Image39", "Image43",
     {184, 429}, "Panel9", {192, 433, 81, 14}, "Edit2", {143, 426, 35, 21}, "ip11", {183, 430, 205, 20},
     "Edit15", {32, 1}, "Image109", "cod2.site.test:28980"},
    {"AVP2", "Label43", {41, 475}, "Image120", "Image121", {16, 473}, "Image118", "Image119", {130, 473},
     "Panel10", {136, 476, 81, 14}, "", {}, "ipavp", {129, 472, 205, 22}, "Edit16", {33, 1}, "Image124",
     "avp.site.test:27888"},
    {"UT", "Label48", {42, 530}, "Image136", "Image129", {17, 527}, "Image146", "Image148", {130, 525},
     "Panel13", {136, 529, 81, 14}, "", {}, "iput", {129, 525, 205, 22}, "Edit17", {33, 1}, "Image142",
     "ut.site.test:7777"},
    {"UT2004", "Label49", {41, 576}, "Image138", "Image139", {16, 573}, "Image147", "Image149", {130, 576},
     "Panel14", {136, 579, 81, 14}, "", {}, "iput2004", {129, 576, 205, 22}, "Edit18", {33, 1}, "Image145",
     "ut.site.test:8778"},
};

// Row captions are given by their tops; the field and button of a row share theirs.
const Control SettingsControls[] = {
    {"Label2", "Nastavte správné cesty k programům a hrám", nullptr, Shown::InCzech, {8, 8, 0, 0},
     Size::ToText},
    {"Label4", "Insert right paths to games and programs", nullptr, Shown::InEnglish, {8, 8, 0, 0},
     Size::ToText},
    {"", "Counter -Strike 1.6", nullptr, Always, {0, 42, 0, 0}, Size::ToText, AnyLeft},
    {"", "Call Of Duty", nullptr, Always, {0, 87, 0, 0}, Size::ToText, AnyLeft},
    {"", "Call Of Duty 2 - 1.0", nullptr, Always, {0, 132, 0, 0}, Size::ToText, AnyLeft},
    {"", "Call Of Duty 2 - 1.3", nullptr, Always, {0, 177, 0, 0}, Size::ToText, AnyLeft},
    {"", "Alien vs Predator 2", nullptr, Always, {0, 222, 0, 0}, Size::ToText, AnyLeft},
    {"Label3", "Unreal Tournament", nullptr, Always, {0, 267, 0, 0}, Size::ToText, AnyLeft},
    {"", "Unreal Tournament 2004", nullptr, Always, {0, 318, 0, 0}, Size::ToText, AnyLeft},
    {"", "Ventrilo", nullptr, Always, {0, 377, 0, 0}, Size::ToText, AnyLeft},
    {"", "TeamSpeak", nullptr, Always, {0, 430, 0, 0}, Size::ToText, AnyLeft},
    {"StaticText1", "cesta", nullptr, Always, {8, 64, 233, 17}, Size::Given},
    {"StaticText2", "cesta", nullptr, Always, {8, 109, 233, 17}, Size::Given},
    {"StaticText3", "cesta", nullptr, Always, {8, 154, 233, 17}, Size::Given},
    {"StaticText4", "cesta", nullptr, Always, {8, 199, 233, 17}, Size::Given},
    {"StaticText5", "cesta", nullptr, Always, {8, 244, 233, 17}, Size::Given},
    {"StaticText7", "cesta", nullptr, Always, {8, 289, 233, 17}, Size::Given},
    {"StaticText8", "cesta", nullptr, Always, {8, 340, 233, 17}, Size::Given},
    {"StaticText6", "cesta", nullptr, Always, {8, 399, 233, 17}, Size::Given},
    {"StaticText9", "cesta", nullptr, Always, {8, 450, 233, 17}, Size::Given},
    // where a found game comes from, right of each caption: empty with nothing found
    {"StaticText1Origin", "", nullptr, Always, {0, 42, 0, 0}, Size::Free, AnyLeft},
    {"StaticText2Origin", "", nullptr, Always, {0, 87, 0, 0}, Size::Free, AnyLeft},
    {"StaticText3Origin", "", nullptr, Always, {0, 132, 0, 0}, Size::Free, AnyLeft},
    {"StaticText4Origin", "", nullptr, Always, {0, 177, 0, 0}, Size::Free, AnyLeft},
    {"StaticText5Origin", "", nullptr, Always, {0, 222, 0, 0}, Size::Free, AnyLeft},
    {"StaticText7Origin", "", nullptr, Always, {0, 267, 0, 0}, Size::Free, AnyLeft},
    {"StaticText8Origin", "", nullptr, Always, {0, 318, 0, 0}, Size::Free, AnyLeft},
    {"StaticText6Origin", "", nullptr, Always, {0, 377, 0, 0}, Size::Free, AnyLeft},
    {"StaticText9Origin", "", nullptr, Always, {0, 430, 0, 0}, Size::Free, AnyLeft},
    {"Button1", "...", nullptr, Always, {240, 64, 50, 17}, Size::Given},
    {"Button2", "...", nullptr, Always, {240, 109, 50, 17}, Size::Given},
    {"Button3", "...", nullptr, Always, {240, 154, 50, 17}, Size::Given},
    {"Button4", "...", nullptr, Always, {240, 199, 50, 17}, Size::Given},
    {"Button5", "...", nullptr, Always, {240, 244, 50, 17}, Size::Given},
    {"Button7", "...", nullptr, Always, {240, 289, 50, 17}, Size::Given},
    {"Button8", "...", nullptr, Always, {240, 340, 50, 17}, Size::Given},
    {"Button6", "...", nullptr, Always, {240, 399, 50, 17}, Size::Given},
    {"Button9", "...", nullptr, Always, {240, 450, 50, 17}, Size::Given},
    {"CheckBox1", "", nullptr, Always, {17, 473, 13, 15}, Size::Given},
    {"CheckBox2", "", nullptr, Always, {17, 508, 13, 15}, Size::Given},
    // the check boxes' captions, to their right
    {"", "Zvuky / Sounds", nullptr, Always, {0, 473, 0, 0}, Size::ToText, AnyLeft},
    {"", "Průhlednost / Transp.", nullptr, Always, {0, 508, 0, 0}, Size::ToText, AnyLeft},
    picture("Image1", {192, 508, 97, 27}),
    picture("Image3", {193, 509, 97, 27}, Hidden),
    {"Label5", "", nullptr, Always, {152, 448, 137, 65}, Size::Given},
    {"Label6", "", nullptr, Always, {144, 498, 257, 73}, Size::Given},
};
// clang-format on

std::vector<Control> mainWindowControls() {
    std::vector<Control> controls(std::begin(MainChrome), std::end(MainChrome));
    for (const Row &row : Rows) {
        // For the first row this gives Label9 at (40, 115), Image57 and Image69 both at (16, 112),
        // Image14 and Image23 both at (130, 112), then Panel1, ip1, Edit5 and Image68.
        const std::vector<Control> ofRow = {
            caption(row.captionLabel, row.caption, nullptr, row.captionAt),
            picture(row.info, {row.infoAt, QSize(19, 19)}),
            picture(row.infoHighlight, {row.infoAt, QSize(19, 19)}, Hidden),
            picture(row.join, {row.joinAt, QSize(93, 21)}),
            picture(row.joinHighlight, {row.joinAt, QSize(93, 21)}, Hidden),
            {row.joining, "JOINING...", nullptr, Hidden, row.joiningPlace, Size::Given},
            picture(row.panel, row.panelPlace, Hidden),
            {row.box, row.address, nullptr, Always, {row.boxAt, QSize(153, 18)}, Size::Given},
            picture(row.close, {185, 3, 22, 16}),
        };
        controls.insert(controls.end(), ofRow.begin(), ofRow.end());
        if (*row.passwordBox)
            controls.push_back(
                {row.passwordBox, "pw??", nullptr, Always, row.passwordPlace, Size::Given});
    }
    return controls;
}

// Reads the text of a label, a line edit or a button. Other widgets give no value, which differs
// from every string, even an empty one, so a text in the table also demands a widget of one of
// these kinds.
std::optional<QString> textOf(const QWidget *widget) {
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *box = qobject_cast<const QLineEdit *>(widget))
        return box->text();
    // The common base class covers push buttons and check boxes alike.
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    return std::nullopt;
}

// Looks through all descendants, so a box inside a panel is found from the window too. Returns
// null when nothing matches, which expectLaidOut reports.
QWidget *find(QWidget *window, const Control &control) {
    if (*control.name)
        return window->findChild<QWidget *>(QString::fromLatin1(control.name));
    // Captions are UTF-8: the ů in "Průhlednost / Transp." has no place in Latin-1, which is
    // enough for the object names.
    const QString text = QString::fromUtf8(control.czech);
    QWidget *found = nullptr;
    // Labels with an object name are passed over, so a named label with the same text is not taken
    // for the unnamed one.
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->objectName().isEmpty() && label->text() == text) {
            // A second match would leave open which label the entry means. The check reports it
            // and the loop goes on, so the last match is returned.
            EXPECT_EQ(found, nullptr) << "two unnamed labels read " << control.czech;
            found = label;
        }
    return found;
}

// Design is Czech before any switch, CzechAgain is Czech after a switch to English and back.
// Failure traces show the state as its number: 0, 1 or 2.
enum class State { Design, English, CzechAgain };

// Tests the entries one by one for text, visibility, place and size. These checks do not stop the
// loop, so one run reports every mismatch; only a missing widget ends the call.
void expectLaidOut(QWidget *window, const std::vector<Control> &controls, State state) {
    for (const Control &control : controls) {
        // Names the control in each failure message, an unnamed one by its Czech caption.
        SCOPED_TRACE(*control.name ? control.name : control.czech);
        QWidget *widget = find(window, control);
        // Keeps the lines below from using a null pointer. It returns from this function only: the
        // remaining entries of this window go unchecked, while the caller carries on with the
        // other window.
        ASSERT_NE(widget, nullptr);

        const bool english = state == State::English;
        if (control.czech) {
            // Label19 uses all three texts: "Čas: " with a trailing space in Design, "Time:" in
            // English, and "Čas:" without the space in CzechAgain. An entry with neither
            // alternative keeps its Czech text throughout.
            const char *expected = english && control.english ? control.english
                                   : state == State::CzechAgain && control.czechAfterSwitch
                                       ? control.czechAfterSwitch
                                       : control.czech;
            EXPECT_EQ(textOf(widget), QString::fromUtf8(expected));
        }
        // Every state but English counts as Czech, so an InCzech control must show both in Design
        // and in CzechAgain.
        const bool shown = control.shown == Shown::Always ||
                           (control.shown == Shown::InCzech && !english) ||
                           (control.shown == Shown::InEnglish && english);
        // isHidden tells the widget's own state, whereas isVisible would also depend on its
        // parents. That is why Edit5 can be listed as Always although its panel ip1 is Hidden.
        EXPECT_EQ(widget->isHidden(), !shown);

        const QRect at = widget->geometry();
        if (control.leftSlack < AnyLeft) {
            EXPECT_LE(std::abs(at.x() - control.place.x()), control.leftSlack) << at.x();
        }
        // An AnyLeft entry still has its top checked once it gives one: the settings caption at
        // (0, 42) must have y 42. Label45 and Label7 have an empty place, so both of their
        // coordinates stay free.
        if (control.leftSlack < AnyLeft || control.place.y() != 0) {
            EXPECT_EQ(at.y(), control.place.y());
        }
        // Size::Free matches neither branch, so such a widget may have any size.
        if (control.size == Size::Given) {
            EXPECT_EQ(at.size(), control.place.size());
        } else if (control.size == Size::ToText) {
            // The hint comes from the widget as it is now, with its present text and font, so the
            // table needs no pixel sizes that would vary with the fonts installed.
            EXPECT_EQ(at.size(), widget->sizeHint()) << "not sized to its text";
        }
    }
}

// Every named control of the window is one of the table's.
void expectNoOtherControls(QWidget *window, const std::vector<Control> &controls) {
    // Unnamed entries add empty strings here, which do no harm because unnamed widgets are skipped
    // below.
    QStringList named;
    for (const Control &control : controls)
        named << QString::fromLatin1(control.name);
    // The search covers nested widgets too, so the boxes and buttons inside the panels need
    // entries of their own.
    for (const QWidget *widget : window->findChildren<QWidget *>()) {
        const QString name = widget->objectName();
        // Leaves out unnamed widgets, widgets that belong to another window, such as a dialog or
        // menu parented to this one, and names with the qt_ prefix, which Qt gives to its own
        // inner widgets.
        if (!name.isEmpty() && widget->window() == window &&
            !name.startsWith(QLatin1String("qt_"))) {
            EXPECT_TRUE(named.contains(name)) << name.toStdString() << " is not in the table";
        }
    }
}

class LayoutTest : public ClientFixture {
protected:
    // Checks both windows in one state. The settings window is checked even if the main window's
    // check ended early, and the trace adds the state to each failure.
    void expectBothWindows(State state) {
        SCOPED_TRACE(static_cast<int>(state));
        expectLaidOut(&main(), mainWindowControls(), state);
        expectLaidOut(windows().settings, settingsControls(), state);
    }
    static std::vector<Control> settingsControls() {
        return {std::begin(SettingsControls), std::end(SettingsControls)};
    }
};

// Sizes and the set of names are checked once, before any switch, as they are not expected to
// depend on the language. The three layout checks then follow the order in which the states arise.
TEST_F(LayoutTest, EveryControlInBothLanguages) {
    EXPECT_EQ(main().size(), QSize(693, 615));
    EXPECT_EQ(windows().settings->size(), QSize(306, 579));
    expectNoOtherControls(&main(), mainWindowControls());
    expectNoOtherControls(windows().settings, settingsControls());

    // Must run before the first switch, while Label19 still has the trailing space that it loses
    // for good after a language change.
    expectBothWindows(State::Design);
    switchLanguage(client(), Language::English);
    expectBothWindows(State::English);
    // Czech is reached from English here, which is what makes the texts in czechAfterSwitch the
    // expected ones.
    switchLanguage(client(), Language::Czech);
    expectBothWindows(State::CzechAgain);
}

// The English set applied at start-up sizes its captions as a flag click does.
TEST_F(LayoutTest, EnglishFromTheStartIsSizedToItsTexts) {
    // The file has to be in place before applyStartupLanguage runs, since it is what selects
    // English; no switchLanguage call takes part in this test.
    writeAppFile(QStringLiteral("lng.dat"), "[LNG]\r\ntype=en\r\n");
    applyStartupLanguage(client());
    expectBothWindows(State::English);
}

} // namespace
} // namespace vorbix::testing
