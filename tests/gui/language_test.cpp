// The Czech/English switch: the start-up language, the two flags and lng.dat.
#include "client/windows/settings_window.h"
#include "tests/gui/support/client_fixture.h"
#include "tests/gui/support/read_only_folder.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace vorbix::testing {
namespace {

// Checks the language switch by taking a snapshot of what it changes, the captions and the shown
// labels of two windows, and comparing it with fixed values. state() builds the snapshot, while
// newsPages() and languageFile() give the recorded news navigations and the bytes of lng.dat. Most
// tests apply the start-up language first, which makes the first navigation, and then click a
// flag. The captions are collected in the order of this array, so the expected states must list
// theirs in the same order.
const char *const CaptionNames[] = {"Label19", "Label45", "Label13", "Label50"};

// Everything the language decides, as one value to compare.
struct LanguageState {
    QStringList captions;      // Label19, Label45, Label13, Label50
    QStringList mainShown;     // of Label1 to Label6
    QStringList settingsShown; // of the settings window's Label2, Label3, Label4

    bool operator==(const LanguageState &) const = default;
};

// googletest uses this to print both states in readable form when a comparison fails.
std::ostream &operator<<(std::ostream &out, const LanguageState &state) {
    return out << state.captions.join('|').toStdString() << " / "
               << state.mainShown.join(',').toStdString() << " / "
               << state.settingsShown.join(',').toStdString();
}

// The settings window's Label3 appears in both languages because it is the caption of a game's
// row, not a translated text.
const LanguageState English{{"Time:", "News:", "Statistic:", "Access counter:"},
                            {"Label1", "Label2", "Label6"},
                            {"Label3", "Label4"}};
// Differs from the design in one place: the clock caption has lost its trailing blank.
const LanguageState CzechAfterSwitch{{"Čas:", "Novinky:", "Statistika:", "Počet přístupů:"},
                                     {"Label3", "Label4", "Label5"},
                                     {"Label2", "Label3"}};

class LanguageTest : public ClientFixture {
protected:
    LanguageState state() {
        LanguageState now;
        for (const char *name : CaptionNames)
            now.captions << main().control<QLabel>(QString::fromLatin1(name))->text();
        for (int n = 1; n <= 6; ++n) {
            const QString name = QStringLiteral("Label%1").arg(n);
            // isHidden() reports the widget's own flag, so it works although the window may not be
            // on screen; isVisible() would be false for all of them then.
            if (!main().control<QWidget>(name)->isHidden())
                now.mainShown << name;
        }
        for (int n = 2; n <= 4; ++n) {
            const QString name = QStringLiteral("Label%1").arg(n);
            if (!windows().settings->findChild<QWidget *>(name)->isHidden())
                now.settingsShown << name;
        }
        return now;
    }
    // Returns a copy, so a list taken before a click does not grow with it.
    std::vector<QUrl> newsPages() { return recorded(main().WebBrowser2)->navigations; }
    QUrl page(const char *path) {
        return QUrl(RecordingServices::testSite().siteBase + QLatin1String(path));
    }
    // Gives an empty array when there is no file, so tests that care about the difference ask
    // appFileExists().
    QByteArray languageFile() { return readAppFile(QStringLiteral("lng.dat")); }
};

// ---- start-up ----------------------------------------------------------------

struct StartupCase {
    const char *name;
    const char *file; // null: no lng.dat
    bool english;
};

class LanguageStartupTest : public LanguageTest,
                            public ::testing::WithParamInterface<StartupCase> {};

TEST_P(LanguageStartupTest, AppliesTheStoredLanguageAndItsNewsPageWithoutWriting) {
    const StartupCase &c = GetParam();
    if (c.file)
        writeAppFile(QStringLiteral("lng.dat"), c.file);
    // Taken before the language is applied: a Czech start must leave the design as it is,
    // including the blank after "Čas:".
    const LanguageState design = state();
    applyStartupLanguage(client());

    EXPECT_EQ(state(), c.english ? English : design);
    EXPECT_EQ(newsPages(), std::vector<QUrl>{page(c.english ? "/serverstatus/news.php"
                                                            : "/serverstatus/novinky.php")});
    // Compared byte for byte, so even "TYPE = en" must not be rewritten in the usual form.
    EXPECT_EQ(languageFile(), c.file ? QByteArray(c.file) : QByteArray());
}

// Section and key match in any case and blanks around the equals sign are ignored, but the value
// must be exactly "en": "EN" and "english" both leave Czech.
INSTANTIATE_TEST_SUITE_P(
    Files, LanguageStartupTest,
    ::testing::Values(StartupCase{"NoFile", nullptr, false},
                      StartupCase{"English", "[LNG]\r\ntype=en\r\n", true},
                      StartupCase{"NamesInOtherCase", "[lng]\r\nTYPE = en\r\n", true},
                      StartupCase{"CodeInCapitals", "[LNG]\r\ntype=EN\r\n", false},
                      StartupCase{"Czech", "[LNG]\r\ntype=cz\r\n", false},
                      StartupCase{"OtherText", "[LNG]\r\ntype=english\r\n", false},
                      StartupCase{"NotIni", "<html>404</html>", false}),
    [](const auto &test) { return std::string(test.param.name); });

TEST_F(LanguageTest, DesignIsCzechWithTheClockCaptionsTrailingBlank) {
    EXPECT_EQ(state(), (LanguageState{{"Čas: ", "Novinky:", "Statistika:", "Počet přístupů:"},
                                      {"Label3", "Label4", "Label5"},
                                      {"Label2", "Label3"}}));
}

// ---- the flags ---------------------------------------------------------------

TEST_F(LanguageTest, FlagsSwitchBothWaysWritingTheFileAndFollowingWithTheNews) {
    applyStartupLanguage(client());
    // With sounds switched off an empty cue list would prove nothing, so they are switched on
    // first.
    windows().settings->CheckBox1->setChecked(true);

    clickMain(QStringLiteral("Image3"));
    EXPECT_EQ(state(), English);
    EXPECT_EQ(languageFile(), "[LNG]\r\ntype=en\r\n");
    EXPECT_EQ(newsPages().back(), page("/serverstatus/news.php"));

    clickMain(QStringLiteral("Image2"));
    EXPECT_EQ(state(), CzechAfterSwitch);
    EXPECT_EQ(languageFile(), "[LNG]\r\ntype=cz\r\n");
    EXPECT_EQ(newsPages().back(), page("/serverstatus/novinky.php"));

    // One page from the start-up and one from each of the two clicks.
    EXPECT_EQ(newsPages().size(), 3u);
    EXPECT_TRUE(services_.cues.played.isEmpty()) << "no switch plays a cue";
}

struct NoOpCase {
    const char *name;
    const char *stored;  // lng.dat at start
    const char *control; // clicked
};

class LanguageNoOpTest : public LanguageTest, public ::testing::WithParamInterface<NoOpCase> {};

// The frames show only around the active flag and belong to it.
TEST_P(LanguageNoOpTest, ActiveLanguagesFlagOrFrameChangesNothing) {
    const NoOpCase &c = GetParam();
    writeAppFile(QStringLiteral("lng.dat"), c.stored);
    applyStartupLanguage(client());
    const LanguageState before = state();
    const auto pagesBefore = newsPages();

    clickMain(QString::fromLatin1(c.control));

    EXPECT_EQ(state(), before);
    // For English, a repeated switch would give the same texts and write the same bytes, so the
    // unchanged navigation list is what shows that none took place.
    EXPECT_EQ(newsPages(), pagesBefore);
    EXPECT_EQ(languageFile(), QByteArray(c.stored));
}

// Each frame reaches two pixels beyond its flag on all sides, 22 x 16 around 18 x 12, so a click
// can land on either control.
INSTANTIATE_TEST_SUITE_P(
    Clicks, LanguageNoOpTest,
    ::testing::Values(NoOpCase{"CzechFlag", "[LNG]\r\ntype=cz\r\n", "Image2"},
                      NoOpCase{"CzechFrame", "[LNG]\r\ntype=cz\r\n", "Label5"},
                      NoOpCase{"BritishFlag", "[LNG]\r\ntype=en\r\n", "Image3"},
                      NoOpCase{"BritishFrame", "[LNG]\r\ntype=en\r\n", "Label6"}),
    [](const auto &test) { return std::string(test.param.name); });

TEST_F(LanguageTest, FirstBritishFlagClickCreatesTheFile) {
    applyStartupLanguage(client());
    // Makes sure the start-up did not create the file, so that the click is what creates it.
    ASSERT_FALSE(appFileExists(QStringLiteral("lng.dat")));
    clickMain(QStringLiteral("Image3"));
    EXPECT_EQ(languageFile(), "[LNG]\r\ntype=en\r\n");
}

TEST_F(LanguageTest, FailedWriteShowsTheErrorAfterTheTextsSwitchedAndSkipsTheNews) {
    writeAppFile(QStringLiteral("lng.dat"), "[LNG]\r\ntype=cz\r\n");
    applyStartupLanguage(client());
    // Made only after lng.dat is written, since the folder takes no more writes from here on.
    ReadOnlyFolder readOnly(folder());
    if (!readOnly.active())
        GTEST_SKIP() << "this file system cannot make a folder read-only";

    QString errorText;
    // Registered before the click, because the message box keeps clickMain() from returning until
    // it is closed.
    whenModalShown([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_TRUE(box);
        errorText = box->text();
        box->close();
    });
    clickMain(QStringLiteral("Image3"));

    EXPECT_EQ(errorText, QStringLiteral("Unable to write to ") + appFile("lng.dat") + ".");
    // The switch works in the order texts, file, news. The failure in the middle therefore leaves
    // English on screen, "cz" in the file and only the start-up's page requested.
    EXPECT_EQ(state(), English);
    EXPECT_EQ(newsPages().size(), 1u) << "the news page is not reloaded";
    EXPECT_EQ(languageFile(), "[LNG]\r\ntype=cz\r\n");
}

} // namespace
} // namespace vorbix::testing
