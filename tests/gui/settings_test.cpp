// The settings: data.dat into the settings window at start-up, the window's
// browse dialogs, and its save.
#include "client/windows/settings_window.h"
#include "client/windows/speed_test_window.h"
#include "tests/gui/support/client_fixture.h"
#include "tests/gui/support/read_only_folder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <array>
#include <optional>

namespace vorbix::testing {
namespace {

using Fields = std::array<QString, 9>; // StaticText1 to StaticText9

// INI lines as the settings file holds them.
QByteArray ini(std::initializer_list<const char *> lines) {
    // Every line, the last included, ends in CR LF, so a result can be compared byte for byte with
    // the whole file: ini({"[Sounds]", "enabled=0"}) gives "[Sounds]\r\nenabled=0\r\n".
    QByteArray bytes;
    for (const char *line : lines)
        bytes += QByteArray(line) + "\r\n";
    return bytes;
}

// The text "cesta" is what a path field shows as long as no value has been loaded or chosen for
// it. A save stores it like any other path.
Fields allPlaceholders() {
    Fields fields;
    fields.fill(QStringLiteral("cesta"));
    return fields;
}

// Base of the settings tests. The fixture creates the windows but loads nothing, so a test that
// needs the loaded state must call load() itself, after writing the data.dat it wants read.
class SettingsTest : public ClientFixture {
protected:
    TForm5 &window() { return *windows().settings; }

    // Snapshot of the nine path fields. pathField counts from 1 and the array from 0, so
    // StaticText9 lands at index 8.
    Fields fields() {
        Fields now;
        for (int n = 1; n <= 9; ++n)
            now[static_cast<std::size_t>(n - 1)] = window().pathField(n)->text();
        return now;
    }
    // Turns Qt's 0.0 to 1.0 opacity back into the 0 to 255 scale. Rounding absorbs the
    // floating-point error: 220/255 is about 0.8627 and comes back as 220.
    static int opacity(const QWidget *widget) { return qRound(widget->windowOpacity() * 255); }

    // Runs the same load as at start-up, with a progress callback that does nothing.
    void load() {
        loadSettings(client(), [] {});
    }
    // Presses the save control named by its object name, by default Image1. A failed ASSERT here
    // leaves only this helper, so the calling test still runs on to its own checks.
    void clickSave(const char *picture = "Image1") {
        auto *target = window().findChild<QWidget *>(QString::fromLatin1(picture));
        ASSERT_TRUE(target);
        // Image3 stays hidden until the mouse is over the picture, so it is shown first to be
        // clickable without a hover.
        target->show();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(10, 10));
    }
};

// ---- the start-up load -------------------------------------------------------

struct LoadCase {
    // One data.dat and the state expected after loading it. A file of nullopt means that no
    // data.dat exists at all, which is not the same as an empty one. The two flags are the
    // expected check box states.
    const char *name;
    std::optional<QByteArray> file;
    Fields fields;
    bool sounds;
    bool transparency;
};

// Placeholders everywhere except in the given fields. The number is that of the StaticText, from
// 1: {6, path} sets index 5.
Fields fieldsWith(std::initializer_list<std::pair<int, QString>> set) {
    Fields fields = allPlaceholders();
    for (const auto &[n, text] : set)
        fields[static_cast<std::size_t>(n - 1)] = text;
    return fields;
}

// 3 characters of drive plus 3000 letters make 3003, well over the limit of 2047. The cut value
// keeps the drive and 2044 letters. It must stay above LoadCases, which uses it during its own
// initialization.
const QString LongPath = QStringLiteral("C:\\") + QString(3000, QLatin1Char('a'));

// The fields do not follow the order of the keys: vnt fills field 6, ut field 7, ut2004 field 8
// and ts field 9. An option is off only if its value is exactly "0" once the blanks around it are
// gone, so "= 0 " is off while "00", "false" and an empty value are on.
const LoadCase LoadCases[] = {
    {"NoFile", std::nullopt, allPlaceholders(), true, true},
    {"EveryKey",
     ini({"[Setting]", "csloc=/g/hl.exe", "codloc=/g/codmp.exe", "cod210loc=/g/c210.exe",
          "cod213loc=/g/c213.exe", "avploc=/g/avp2.exe", "vnt=/g/vent.exe", "ts=/g/ts.exe",
          "ut=/g/ut.exe", "ut2004=/g/ut2004.exe", "first=false", "[Sounds]", "enabled=0",
          "[Transparency]", "enabled=0"}),
     {"/g/hl.exe", "/g/codmp.exe", "/g/c210.exe", "/g/c213.exe", "/g/avp2.exe", "/g/vent.exe",
      "/g/ut.exe", "/g/ut2004.exe", "/g/ts.exe"},
     false,
     false},
    {"WordAndEmptyCountAsOn", ini({"[Sounds]", "enabled=false", "[Transparency]", "enabled="}),
     allPlaceholders(), true, true},
    {"EnabledUnderSettingIsIgnored", ini({"[Setting]", "enabled=0"}), allPlaceholders(), true,
     true},
    {"NamesInOtherLetterCase",
     ini({"[SETTING]", "CsLoc=/g/hl.exe", "[sounds]", "ENABLED=0", "[TRANSPARENCY]", "Enabled=0"}),
     fieldsWith({{1, "/g/hl.exe"}}), false, false},
    {"BlanksAndNonAsciiKeptAsStored",
     QByteArray("[Setting]\r\nvnt=C:\\Program Files\\Ventrilo\\Ventrilo.exe\r\n") +
         QStringLiteral("ut=/home/hráč/Unreal Tournament/System/UnrealTournament.exe\r\n").toUtf8(),
     fieldsWith({{6, "C:\\Program Files\\Ventrilo\\Ventrilo.exe"},
                 {7, QStringLiteral("/home/hráč/Unreal Tournament/System/UnrealTournament.exe")}}),
     true, true},
    {"BlanksAroundNamesAndValues", ini({" [Setting] ", "  ts  =  /g/ts.exe  "}),
     fieldsWith({{9, "/g/ts.exe"}}), true, true},
    {"ValueCutAt2047", ini({"[Setting]"}) + "csloc=" + LongPath.toLatin1() + "\r\n",
     fieldsWith({{1, LongPath.left(2047)}}), true, true},
    {"OnlyExactZeroSwitchesOff", ini({"[Sounds]", "enabled=00", "[Transparency]", "enabled= 0 "}),
     allPlaceholders(), true, false},
};

class SettingsLoadTest : public SettingsTest, public ::testing::WithParamInterface<LoadCase> {};

// Runs one load per row and checks both halves of the result: what the controls show, and the
// opacity the load gives to the two windows.
TEST_P(SettingsLoadTest, FillsTheControlsAndAppliesTheOptions) {
    const LoadCase &c = GetParam();
    // Without a file the load has to fall back on its defaults, which are placeholders and both
    // options on.
    if (c.file)
        writeAppFile(QStringLiteral("data.dat"), *c.file);
    load();

    EXPECT_EQ(fields(), c.fields);
    EXPECT_EQ(window().CheckBox1->isChecked(), c.sounds);
    EXPECT_EQ(window().CheckBox2->isChecked(), c.transparency);
    EXPECT_EQ(opacity(&main()), c.transparency ? 220 : 255);
    // The speed test window has its own translucent level, 230, where the main window uses 220.
    // Both go to 255 when the option is off.
    EXPECT_EQ(opacity(windows().speedTest), c.transparency ? 230 : 255);
}

// The row's name becomes the end of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(DataFiles, SettingsLoadTest, ::testing::ValuesIn(LoadCases),
                         [](const auto &test) { return std::string(test.param.name); });

// The state the load starts from is not the state it leaves. Both boxes are clear until then,
// though a missing file turns them on, and the speed test window is already at 230, so a load with
// transparency off has to raise it to 255.
TEST_F(SettingsTest, BeforeTheLoadTheDesignValuesHold) {
    EXPECT_EQ(fields(), allPlaceholders());
    EXPECT_FALSE(window().CheckBox1->isChecked());
    EXPECT_FALSE(window().CheckBox2->isChecked());
    EXPECT_EQ(opacity(&main()), 255);
    EXPECT_EQ(opacity(windows().speedTest), 230);
}

// Pins the moment of the progress callback: once, with fields 1 to 4 filled and the other five
// still placeholders.
TEST_F(SettingsTest, ProgressStepComesAfterTheFirstFourPaths) {
    writeAppFile(QStringLiteral("data.dat"),
                 ini({"[Setting]", "csloc=a", "codloc=b", "cod210loc=c", "cod213loc=d", "avploc=e",
                      "vnt=f", "ts=g", "ut=h", "ut2004=i"}));
    Fields atStep;
    int steps = 0;
    loadSettings(client(), [&] {
        ++steps;
        // Copies the fields inside the callback, because by the time loadSettings returns the rest
        // are filled too.
        atStep = fields();
    });
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(atStep, (Fields{"a", "b", "c", "d", "cesta", "cesta", "cesta", "cesta", "cesta"}));
    // The file gives ts=g, ut=h and ut2004=i, so fields 7, 8 and 9 read h, i, g and not g, h, i.
    EXPECT_EQ(fields(), (Fields{"a", "b", "c", "d", "e", "f", "h", "i", "g"}));
}

// With no data.dat the load ticks the box, so the first cue passes. After the click both gated
// calls are dropped, the waiting one too, and only the ungated call still reaches the recorder. No
// save is needed for this.
TEST_F(SettingsTest, SoundsBoxGatesEveryCueFromTheMomentItChanges) {
    load();
    client().PlaySoundCue(QStringLiteral("click.wav"));
    window().CheckBox1->click();
    client().PlaySoundCue(QStringLiteral("press.wav"));
    client().PlaySoundCueAndWait(QStringLiteral("press.wav"));
    client().playCueUngated(QStringLiteral("firstrun.wav"));
    EXPECT_EQ(services_.cues.played, QStringList({"click.wav", "firstrun.wav"}));
}

// The captions beside the bare boxes are plain labels: a click on one, even on its
// first letter next to the box, leaves its box as it was.
TEST_F(SettingsTest, ClickOnACheckBoxCaptionTicksNothing) {
    load();
    window().show();
    // The clicks and the geometry check below need a window that is really on screen and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    for (const auto &[box, caption] : {std::pair{window().CheckBox1, "Zvuky / Sounds"},
                                       std::pair{window().CheckBox2, "Průhlednost / Transp."}}) {
        SCOPED_TRACE(caption);
        QLabel *label = nullptr;
        // The label is looked up by its text. If no label has that caption, the assertion after
        // the loop ends the test before the pointer is used.
        for (QLabel *candidate : window().findChildren<QLabel *>())
            if (candidate->text() == QString::fromUtf8(caption))
                label = candidate;
        ASSERT_NE(label, nullptr);
        EXPECT_GT(label->x(), box->geometry().right()) << "the caption stands right of its box";
        const bool before = box->isChecked();
        // Two points in the label's own coordinates: two pixels in from its left edge, where the
        // box is nearest, and its centre.
        for (const QPoint at : {QPoint(2, label->height() / 2), label->rect().center()}) {
            QTest::mouseClick(label, Qt::LeftButton, {}, at);
            EXPECT_EQ(box->isChecked(), before);
        }
    }
    window().hide();
}

// ---- the save ----------------------------------------------------------------

const QByteArray FreshSave =
    ini({"[Setting]", "csloc=cesta", "codloc=cesta", "cod210loc=cesta", "cod213loc=cesta",
         "avploc=cesta", "vnt=cesta", "ts=cesta", "ut=cesta", "ut2004=cesta", "first=false",
         "[Sounds]", "enabled=1", "[Transparency]", "enabled=1"});

// Compares the whole file, so the order of sections and keys counts as well as the values. Fields
// nobody set are stored as "cesta", and first=false is written although no control shows it.
TEST_F(SettingsTest, SaveOnAFreshInstallationWritesEveryKeyInOrder) {
    load();
    window().show();
    clickSave();
    EXPECT_EQ(readAppFile(QStringLiteral("data.dat")), FreshSave);
    EXPECT_FALSE(window().isVisible());
}

// The highlight lies over the picture during a hover, so it is what a real click hits. It must
// give the same file and close the window as well.
TEST_F(SettingsTest, HighlightedPictureSavesLikeThePicture) {
    load();
    window().show();
    clickSave("Image3");
    EXPECT_EQ(readAppFile(QStringLiteral("data.dat")), FreshSave);
    EXPECT_FALSE(window().isVisible());
}

// The second save meets the keys written by the first and must replace them. If it appended
// instead, the file would no longer equal FreshSave.
TEST_F(SettingsTest, TwoSavesInARowLeaveOneKeyOfEachName) {
    load();
    for (int save = 0; save < 2; ++save) {
        // A successful save closes the window, so it is shown again for each round.
        window().show();
        clickSave();
    }
    EXPECT_EQ(readAppFile(QStringLiteral("data.dat")), FreshSave);
}

// A key already present keeps its line and only its value changes. Missing keys follow the last
// key of their section, so codloc comes after custom=keep me and before the blank line. A missing
// section, here [Transparency], goes to the end of the file. Comments, unknown keys and unknown
// sections stay where they were.
TEST_F(SettingsTest, SaveRewritesKnownKeysInPlaceAndKeepsEverythingElse) {
    writeAppFile(
        QStringLiteral("data.dat"),
        ini({"; Vorbix settings", "[Setting]", "csloc=/old/hl.exe", "notshow=true",
             "custom=keep me", "", "[Sounds]", "enabled=0", "; end of sounds", "[Other]", "x=1"}));
    load();
    // Field 8 belongs to the key ut2004, which the old file lacks, so the new path must turn up
    // among the added keys.
    window().StaticText8->setText(QStringLiteral("/games/UT2004/System/UT2004.exe"));
    window().CheckBox1->setChecked(true);
    window().CheckBox2->setChecked(false);
    window().show();
    clickSave();

    EXPECT_EQ(readAppFile(QStringLiteral("data.dat")),
              ini({"; Vorbix settings",
                   "[Setting]",
                   "csloc=/old/hl.exe",
                   "notshow=true",
                   "custom=keep me",
                   "codloc=cesta",
                   "cod210loc=cesta",
                   "cod213loc=cesta",
                   "avploc=cesta",
                   "vnt=cesta",
                   "ts=cesta",
                   "ut=cesta",
                   "ut2004=/games/UT2004/System/UT2004.exe",
                   "first=false",
                   "",
                   "[Sounds]",
                   "enabled=1",
                   "; end of sounds",
                   "[Other]",
                   "x=1",
                   "[Transparency]",
                   "enabled=0"}));
}

// The two box states set before a save, and the text that each must leave as its enabled value.
struct OptionCase {
    const char *name;
    bool sounds;
    bool transparency;
    const char *soundsValue;
    const char *transparencyValue;
};

class SettingsSaveOptionsTest : public SettingsTest,
                                public ::testing::WithParamInterface<OptionCase> {};

// Checks the order of a save from inside the cue: the recorder's hook reads data.dat at the moment
// the sound is asked for, when the file must be complete and the window still open.
TEST_P(SettingsSaveOptionsTest, WritesTheOptionsAppliesTranslucencyAndCuesAfterTheWrite) {
    const OptionCase &c = GetParam();
    load();
    window().CheckBox1->setChecked(c.sounds);
    window().CheckBox2->setChecked(c.transparency);
    QByteArray fileAtCue;
    services_.cues.onPlay = [&](const QString &) {
        fileAtCue = readAppFile(QStringLiteral("data.dat"));
        EXPECT_TRUE(window().isVisible()) << "the cue plays before the window closes";
    };
    window().show();
    clickSave();

    const QByteArray saved = readAppFile(QStringLiteral("data.dat"));
    // Both sections use the key name enabled, so the section header is part of the text searched
    // for.
    EXPECT_TRUE(saved.contains("[Sounds]\r\nenabled=" + QByteArray(c.soundsValue) + "\r\n"));
    EXPECT_TRUE(
        saved.contains("[Transparency]\r\nenabled=" + QByteArray(c.transparencyValue) + "\r\n"));
    // The box as it stands at the click decides whether the save is heard, not the value that was
    // loaded.
    EXPECT_EQ(services_.cues.played, c.sounds ? QStringList{"press.wav"} : QStringList{});
    // With sounds off the hook does not run and fileAtCue stays empty, so there is nothing to
    // compare.
    if (c.sounds) {
        EXPECT_EQ(fileAtCue, saved);
    }
    EXPECT_EQ(opacity(&main()), c.transparency ? 220 : 255);
    EXPECT_EQ(opacity(windows().speedTest), c.transparency ? 230 : 255);
}

INSTANTIATE_TEST_SUITE_P(Options, SettingsSaveOptionsTest,
                         ::testing::Values(OptionCase{"BothOn", true, true, "1", "1"},
                                           OptionCase{"SoundsOff", false, true, "0", "1"},
                                           OptionCase{"TransparencyOff", true, false, "1", "0"},
                                           OptionCase{"BothOff", false, false, "0", "0"}),
                         [](const auto &test) { return std::string(test.param.name); });

// Closing neither writes the file nor takes the edits back. The new path remains in the field and
// the cleared sounds box silences cues at once. The windows keep the opacity from the load, 220
// for the main one.
TEST_F(SettingsTest, CloseBoxSavesNothingButTheChoicesStayLive) {
    load();
    window().show();
    window().StaticText1->setText(QStringLiteral("/games/hl.exe"));
    window().CheckBox1->setChecked(false);
    window().CheckBox2->setChecked(false);
    window().close();

    EXPECT_FALSE(appFileExists(QStringLiteral("data.dat")));
    EXPECT_EQ(window().StaticText1->text(), QStringLiteral("/games/hl.exe"));
    client().PlaySoundCue(QStringLiteral("press.wav"));
    EXPECT_TRUE(services_.cues.played.isEmpty());
    EXPECT_EQ(opacity(&main()), 220) << "transparency acts only when saved";
}

// A failed save is not undone as a whole. The file keeps its old bytes, the window stays open and
// no cue plays, but the opacity has already gone to 255, because that step comes first.
TEST_F(SettingsTest, FailedWriteShowsTheErrorAndKeepsTheWindowAndTheFile) {
    const QByteArray before = ini({"[Setting]", "csloc=/old/hl.exe", "[Sounds]", "enabled=1"});
    writeAppFile(QStringLiteral("data.dat"), before);
    load();
    window().StaticText1->setText(QStringLiteral("/new/hl.exe"));
    window().CheckBox2->setChecked(false);
    window().show();

    // Comes after the file is written and loaded, since the test itself needs to write into the
    // folder. Reading data.dat still works while the guard holds.
    ReadOnlyFolder readOnly(folder());
    if (!readOnly.active())
        GTEST_SKIP() << "this file system cannot make a folder read-only";
    QString errorText;
    // Must be set up before the click: the error box runs its own event loop inside clickSave(),
    // which returns only after this handler has closed the box.
    whenModalShown([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        errorText = box->text();
        box->close();
    });
    clickSave();

    // The message names the full path of the file, not just data.dat.
    EXPECT_EQ(errorText, QStringLiteral("Unable to write to ") + appFile("data.dat") + ".");
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(readAppFile(QStringLiteral("data.dat")), before);
    EXPECT_TRUE(services_.cues.played.isEmpty());
    EXPECT_EQ(opacity(&main()), 255) << "translucency is applied before the write";
}

// Each round first moves onto the picture to bring the highlight up again, then off it onto one of
// the two areas, so that each area is shown to hide it by itself.
TEST_F(SettingsTest, HighlightShowsOverTheSavePictureAndHidesOverTheAreasAround) {
    window().show();
    auto *save = window().findChild<QWidget *>(QStringLiteral("Image1"));
    auto *highlight = window().findChild<QWidget *>(QStringLiteral("Image3"));
    ASSERT_TRUE(save && highlight);
    EXPECT_TRUE(highlight->isHidden());
    for (const char *area : {"Label5", "Label6"}) {
        SCOPED_TRACE(area);
        QTest::mouseMove(save, QPoint(5, 5));
        // The highlight may change only after the event loop has run, so the state is polled and
        // not read once.
        QTRY_VERIFY(!highlight->isHidden());
        auto *around = window().findChild<QWidget *>(QString::fromLatin1(area));
        ASSERT_TRUE(around);
        QTest::mouseMove(around, QPoint(2, 2));
        QTRY_VERIFY(highlight->isHidden());
    }
    EXPECT_TRUE(services_.cues.played.isEmpty());
}

// ---- browse ------------------------------------------------------------------

struct BrowseCase {
    // One browse button. The number n picks both the button and the path field, dialog is the
    // object name of its file dialog, and each pattern belongs to the description at the same
    // position.
    int n;
    const char *dialog;
    QStringList descriptions;
    QStringList patterns;
};

// The file names are matched exactly, and so are the descriptions, double blanks included. Rows 3
// and 4 look for the same program and differ only in dialog and description.
const BrowseCase BrowseCases[] = {
    {1,
     "OpenDialog1",
     {"Half-Life Launcher (hl.exe)", "CS 1.6 Launcher (cstrike.exe)", "Steam (steam.exe)"},
     {"hl.exe", "cstrike.exe", "steam.exe"}},
    {2, "cod1", {"COD MP (codmp.exe)"}, {"codmp.exe"}},
    {3, "cod210", {"COD MP  1.0  (cod2mp_s.exe)"}, {"cod2mp_s.exe"}},
    {4, "cod213", {"COD MP  1.3 (cod2mp_s.exe)"}, {"cod2mp_s.exe"}},
    {5, "avp", {"AVP2 (lithtech.exe)", "AVP2 (avp2.exe)"}, {"lithtech.exe", "avp2.exe"}},
    {7,
     "utd",
     {"UT (UnrealTournament.exe)", "UT executable (*.exe)"},
     {"UnrealTournament.exe", "*.exe"}},
    {8, "ut2004d", {"UT (UT2004.exe)", "UT2004  executable (*.exe)"}, {"UT2004.exe", "*.exe"}},
    {6, "vntd", {"Ventrilo"}, {"*.exe"}},
    {9, "tsd", {"TeamSpeak"}, {"*.exe"}},
};

// Helpers for the browse tests: a folder with known contents, and a way to read what the dialog
// lists there.
class SettingsBrowseTest : public SettingsTest, public ::testing::WithParamInterface<BrowseCase> {
protected:
    // Files of every name the filters know, and some that no filter lists.
    QString gameFolder() {
        const QString games = folder() + QStringLiteral("/games");
        QDir().mkpath(games);
        for (const char *name : {"hl.exe", "cstrike.exe", "steam.exe", "codmp.exe", "cod2mp_s.exe",
                                 "lithtech.exe", "avp2.exe", "UnrealTournament.exe", "UT2004.exe",
                                 "other.exe", "hl.exe.bak", "readme.txt"}) {
            // Empty files are enough, as the filters look only at names. hl.exe.bak would show up
            // if hl.exe matched as a mere beginning, and readme.txt if *.exe let other endings
            // through.
            QFile file(games + QLatin1Char('/') + QLatin1String(name));
            file.open(QIODevice::WriteOnly);
        }
        return games;
    }

    // The names the dialog lists in its folder under its selected filter.
    static QStringList listed(QFileDialog *dialog) {
        // listView, like fileTypeCombo and fileNameEdit further down, is the name Qt gives to a
        // part of its own dialog. These lookups work only with that dialog, not with the
        // platform's native one.
        auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
        auto *model = qobject_cast<QFileSystemModel *>(view->model());
        const QModelIndex root = view->rootIndex();
        QStringList names;
        for (int row = 0; row < model->rowCount(root); ++row) {
            const QModelIndex index = model->index(row, 0, root);
            if (!model->isDir(index))
                names << model->fileName(index);
        }
        // Makes the result independent of the view's order. The sort is case-sensitive, so
        // capitals come first: UT2004.exe, UnrealTournament.exe, avp2.exe.
        names.sort();
        return names;
    }
};

TEST_P(SettingsBrowseTest, DialogOffersTheRowsFiltersAndStartsAtTheFieldsPath) {
    const BrowseCase &c = GetParam();
    const QString games = gameFolder();
    // Names a file that gameFolder() has created: the pattern hl.exe stays as it is, while *.exe
    // becomes other.exe.
    const QString current =
        games + QLatin1Char('/') + QString(c.patterns.front()).replace("*", "other");
    window().pathField(c.n)->setText(current);

    const QString firstPattern = c.patterns.front();
    const QStringList expectedListing =
        firstPattern.contains(QLatin1Char('*'))
            ? QStringList({"UT2004.exe", "UnrealTournament.exe", "avp2.exe", "cod2mp_s.exe",
                           "codmp.exe", "cstrike.exe", "hl.exe", "lithtech.exe", "other.exe",
                           "steam.exe"})
            : QStringList{firstPattern}; // a bare name lists only that file

    QStringList shownDescriptions, firstListing, nameInField;
    QString directory;
    // Runs within the dialog's own event loop. It gathers what it sees into locals, which are
    // compared once the dialog is gone.
    whenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->objectName(), QString::fromLatin1(c.dialog));
        auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; i < types->count(); ++i)
            shownDescriptions << types->itemText(i);
        EXPECT_EQ(types->currentIndex(), 0);
        directory = dialog->directory().absolutePath();
        nameInField << dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        // The folder is read in the background and listed in batches: wait for the
        // whole of it, then a little longer for names that do not belong.
        if (QTest::qWaitFor([&] { return listed(dialog) == expectedListing; }, 5000))
            QTest::qWait(300);
        // Read again even if the wait ran out after five seconds, so that a failure shows the
        // names that were actually listed.
        firstListing = listed(dialog);
        dialog->reject();
    });
    // Does not return until the handler has rejected the dialog, so the locals are filled from
    // here on.
    window().findChild<QPushButton *>(QStringLiteral("Button%1").arg(c.n))->click();

    EXPECT_EQ(shownDescriptions, c.descriptions);
    EXPECT_EQ(directory, games);
    EXPECT_EQ(nameInField, QStringList{QFileInfo(current).fileName()});
    EXPECT_EQ(firstListing, expectedListing);
    EXPECT_EQ(window().pathField(c.n)->text(), current) << "cancel changes nothing";
}

// The test's name ends in the button number, not the position in the table: the sixth entry is
// button 7, so its test ends in 7.
INSTANTIATE_TEST_SUITE_P(Rows, SettingsBrowseTest, ::testing::ValuesIn(BrowseCases),
                         [](const auto &test) { return std::to_string(test.param.n); });

// The folder name holds a blank and non-ASCII letters, which must reach the field unchanged. The
// field starts with the placeholder, which is no path, and the dialog then simply offers it as the
// file name.
TEST_F(SettingsTest, BrowseOkPutsTheChosenFullPathIntoTheField) {
    const QString games = folder() + QStringLiteral("/Counter Strike hráč");
    QDir().mkpath(games);
    // The temporary QFile closes at the end of the statement and leaves an empty file that the
    // dialog can accept as existing.
    QFile(games + QStringLiteral("/hl.exe")).open(QIODevice::WriteOnly);
    whenModalShown([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text(),
                  QStringLiteral("cesta"));
        dialog->selectFile(games + QStringLiteral("/hl.exe"));
        // QFileDialog declares accept() protected, while in QDialog it is public. The cast makes
        // the call compile, and as the function is virtual, the file dialog's own version still
        // runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    window().findChild<QPushButton *>(QStringLiteral("Button1"))->click();

    EXPECT_EQ(window().StaticText1->text(), games + QStringLiteral("/hl.exe"));
    EXPECT_FALSE(appFileExists(QStringLiteral("data.dat"))) << "browsing writes nothing";
    EXPECT_TRUE(services_.cues.played.isEmpty());
}

TEST_F(SettingsTest, BrowseCancelKeepsThePlaceholder) {
    load();
    // With sounds on, a cue asked for while browsing would reach the recorder, so the empty list
    // below means that none was.
    window().CheckBox1->setChecked(true);
    whenModalShown([](QWidget *modal) { modal->close(); });
    window().findChild<QPushButton *>(QStringLiteral("Button9"))->click();
    EXPECT_EQ(window().StaticText9->text(), QStringLiteral("cesta"));
    EXPECT_TRUE(services_.cues.played.isEmpty());
}

// Qt's dialog keeps its history and view in its user settings file, which an uninstall
// would leave in ~/.config: it goes into the app folder with the player's other files.
TEST_F(SettingsTest, TheDialogKeepsItsSettingsInTheAppFolder) {
    const QString games = folder() + QStringLiteral("/games");
    QDir().mkpath(games);
    // Only the folder has to exist. The dialog opens there, and that folder is what should be
    // remembered as last visited.
    window().StaticText9->setText(games + QStringLiteral("/ts3client.exe"));
    whenModalShown([](QWidget *modal) { modal->close(); });
    window().findChild<QPushButton *>(QStringLiteral("Button9"))->click();
    delete window().findChild<QFileDialog *>(QStringLiteral("tsd")); // it writes them as it goes
    QSettings kept(appFile(QStringLiteral("QtProject.conf")), QSettings::IniFormat);
    // Qt stores the last folder as a URL, so the expected path is converted to one before
    // comparing.
    EXPECT_EQ(kept.value(QStringLiteral("FileDialog/lastVisited")).toUrl(),
              QUrl::fromLocalFile(games));
}

} // namespace
} // namespace vorbix::testing
