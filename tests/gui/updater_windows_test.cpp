// The updater's windows as a person meets them: captions, sizes, texts and controls
// at their places, the Log box, the Start timer, and windows that cannot be left
// except through their buttons.

#include "tests/gui/updater_support.h"
#include "updater/connection_error_window.h"
#include "updater/list_error_window.h"
#include "updater/no_update_window.h"
#include "updater/warning_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QWindow>

#include <functional>

namespace vorbix::testing {
namespace {

// Checks the updater's modal windows and its main window against literal expected captions, sizes,
// texts and places. A table of cases feeds two parameterised tests; a case carries a function that
// asks the main window for its modal window, so the fixture's updater is built first and the
// window is reached through it. Two further tests build a MessageWindow straight from a Layout and
// need no updater. The main window's tests find controls by objectName and drive them with clicks,
// synthetic closes or direct calls, mostly without showing the window, and so rely on geometry and
// explicit flags rather than on-screen visibility.
struct MessageWindowCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *label;
    // A function, not a pointer: the table is built before the fixture has made a TForm1 that
    // could supply the window.
    std::function<MessageWindow *(TForm1 &)> window;
    // Compared with the window's objectName, not with its C++ type.
    QString className;
    QString caption;
    QSize clientSize;
    // Order counts: the list is compared whole with what linesOf() collects.
    QStringList lines;
    // Looked up by name, so their order here is free, but their number must match.
    std::vector<MessageWindow::Button> buttons;
};

// GoogleTest makes a new fixture for each case and test, so a window that one test shows or
// changes is not met by the next, which gets its own updater and folder.
class UpdaterMessageWindow : public UpdaterFixture,
                             public ::testing::WithParamInterface<MessageWindowCase> {};

// Collects label texts in the order findChildren() walks the children. Labels without text, such
// as one that holds only a picture, are left out, so a case lists nothing for them.
QStringList linesOf(QWidget *window) {
    QStringList lines;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            lines << label->text();
    }
    return lines;
}

TEST_P(UpdaterMessageWindow, ShowsItsLayout) {
    const MessageWindowCase &c = GetParam();
    MessageWindow *window = c.window(updater());
    EXPECT_EQ(window->objectName(), c.className);
    EXPECT_EQ(window->windowTitle(), c.caption);
    EXPECT_EQ(window->size(), c.clientSize);
    // Minimum and maximum both equal to the size mean that the window cannot be resized.
    EXPECT_EQ(window->minimumSize(), c.clientSize);
    EXPECT_EQ(window->maximumSize(), c.clientSize);
    EXPECT_EQ(linesOf(window), c.lines);
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(Qt::white));
    // Qt::Tool is made of several bits and testFlag() wants all of them, so a plain Qt::Dialog
    // would not pass.
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window->isVisible()) << "created hidden";

    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->text().isEmpty()) {
            EXPECT_TRUE(label->font().bold()) << label->text().toStdString();
            // The picture takes a strip PictureSide wide at the right. In a window 380 wide, a
            // label's last column may lie at 380 - PictureSide at most.
            EXPECT_LE(label->geometry().right(), window->width() - MessageWindow::PictureSide)
                << "text runs under the picture: " << label->text().toStdString();
        }
    }
    const QLabel *picture = window->findChild<QLabel *>(QStringLiteral("Image1"));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull());
    EXPECT_GT(picture->x(), window->width() / 2) << "the picture stands at the right";

    const auto buttons = window->findChildren<QPushButton *>();
    // The count catches an extra button, which the lookups by name below would not notice.
    ASSERT_EQ(buttons.size(), static_cast<qsizetype>(c.buttons.size()));
    for (const auto &expected : c.buttons) {
        const QPushButton *button = window->button(expected.name);
        ASSERT_NE(button, nullptr) << expected.name.toStdString();
        EXPECT_EQ(button->text(), expected.caption);
        // The whole button must fit: contains() on a rectangle fails if even one edge sticks out
        // of the client area.
        EXPECT_TRUE(window->rect().contains(button->geometry()));
    }
}

// Escape and the window manager's close leave the window up; its button closes it.
TEST_P(UpdaterMessageWindow, LeftOnlyThroughItsButtons) {
    MessageWindow *window = GetParam().window(updater());
    window->show();
    // closeLikeTheWindowManager() sends its event to windowHandle(), which exists only once the
    // widget has a native window, so the window is shown and waited for first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible()) << "Escape closed it";
    closeLikeTheWindowManager(window);
    EXPECT_TRUE(window->isVisible()) << "the window manager's close closed it";

    // hide() sends no close event, so it takes the window down even though closing is refused.
    window->hide();
}

// Shared by the three cases whose only way out is EXIT. The inner braces give the button's name,
// then its caption.
const std::vector<MessageWindow::Button> exitOnly{{"Button1", "EXIT"}};

// Four cases times two tests give eight tests, with names such as
// Windows/UpdaterMessageWindow.ShowsItsLayout/no_update. A new window needs only a new row here.
// The texts are compared letter for letter, so a change to a window's wording has to be made here
// too.
INSTANTIATE_TEST_SUITE_P(
    Windows, UpdaterMessageWindow,
    ::testing::Values(
        MessageWindowCase{"list_error",
                          [](TForm1 &main) -> MessageWindow * { return main.listErrorWindow(); },
                          "TForm3",
                          "Chyba / Error",
                          {380, 111},
                          {QStringLiteral("Chyba konzistence seznamu souborů pro aktualizaci!"),
                           "Error of consistence of files list for update."},
                          {{"Button2", "RESTART"}, {"Button1", "EXIT"}}},
        MessageWindowCase{"no_update",
                          [](TForm1 &main) -> MessageWindow * { return main.noUpdateWindow(); },
                          "TForm5",
                          "Chyba / Error",
                          {381, 98},
                          {QStringLiteral("Není nutná aktualizace VO Raze Zirodaa."),
                           "It is not need to update your VO Raze Ziroda."},
                          exitOnly},
        MessageWindowCase{
            "connection_error",
            [](TForm1 &main) -> MessageWindow * { return main.connectionErrorWindow(); },
            "TForm6",
            "Chyba / Error",
            {381, 98},
            {QStringLiteral("Chyba připojení k update serveru."),
             "Error of connection to update server."},
            exitOnly},
        MessageWindowCase{"warning",
                          [](TForm1 &main) -> MessageWindow * { return main.warningWindow(); },
                          "TForm7",
                          QStringLiteral("Varovaní / Warning"),
                          {381, 124},
                          {QStringLiteral("Při aktualizaci došlo k chybě!"),
                           QStringLiteral("Doporučujeme reinstalaci clienta."),
                           "An error has occurred during update process.",
                           "Please try to reinstaling of Vorbix."},
                          exitOnly}),
    [](const ::testing::TestParamInfo<MessageWindowCase> &tested) { return tested.param.label; });

// A window with a close box can be closed by the window manager and Escape.
TEST(MessageWindowCloseBox, ClosesLikeAnyDialog) {
    MessageWindow::Layout layout;
    layout.className = "TForm12";
    layout.caption = "Vorbix: Aktualizace / Update";
    layout.clientSize = {394, 74};
    layout.lines = {"Aktualizace", "No update"};
    layout.background = Qt::black;
    layout.textColor = Qt::white;
    // The one setting that reverses what LeftOnlyThroughItsButtons expects: both ways of closing
    // now work.
    layout.closeBox = true;
    layout.buttons = {{"Button1", "OK"}};
    MessageWindow window(layout);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(window.findChild<QLabel *>(QStringLiteral("Image1")), nullptr);
    EXPECT_EQ(window.palette().color(QPalette::WindowText), QColor(Qt::white));

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    closeLikeTheWindowManager(&window);
    EXPECT_FALSE(window.isVisible());
    // Closing has to hide the window, not delete it: it lives on the stack and is shown again here
    // for the Escape check.
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

// Buttons do nothing by themselves: a caller's handler decides.
TEST(MessageWindowButtons, OnlyTheCallersHandlerActs) {
    MessageWindow::Layout layout;
    layout.className = "TFormX";
    layout.clientSize = {300, 90};
    layout.buttons = {{"Button1", "OK"}, {"Button2", "Cancel"}};
    MessageWindow window(layout);
    window.show();
    QStringList pressed;
    // Only Button2 gets a handler. The click on Button1 must therefore leave the window up and the
    // list empty, and the list ends with exactly one entry.
    QObject::connect(window.button("Button2"), &QPushButton::clicked, [&] { pressed << "2"; });
    QTest::mouseClick(window.button("Button1"), Qt::LeftButton);
    EXPECT_TRUE(window.isVisible());
    QTest::mouseClick(window.button("Button2"), Qt::LeftButton);
    EXPECT_EQ(pressed, QStringList{"2"});
    // An unknown name gives null; ModalAnswer and ShowsItsLayout count on that to notice a missing
    // button.
    EXPECT_EQ(window.button("Button3"), nullptr);
    const QRect first = window.button("Button1")->geometry();
    const QRect second = window.button("Button2")->geometry();
    EXPECT_FALSE(first.intersects(second));
    EXPECT_EQ(first.top(), second.top());
}

using UpdaterMainWindow = UpdaterFixture;

struct ControlPlace {
    const char *name;
    QPoint at;
    QSize size; // empty: not fixed by the layout
};

TEST_F(UpdaterMainWindow, ControlsStandAtTheirPlaces) {
    TForm1 &window = updater();
    EXPECT_EQ(window.objectName(), "TForm1");
    EXPECT_EQ(window.windowTitle(), "Vorbix Updater - 1.1.1112");
    EXPECT_EQ(window.size(), QSize(316, 141));
    // windowType() masks the flags down to the type bits, so the type can be compared exactly
    // here.
    EXPECT_EQ(window.windowType(), Qt::Tool) << "a tool window like its four others";
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));

    // An empty size {} is QSize(-1, -1), for which isEmpty() is true, so only the position is
    // checked. Image1 and Image3 share one place, and both start hidden. Label3 at y 141 is the
    // first row outside a window 141 high, whose rows run from 0 to 140.
    const ControlPlace places[] = {
        {"Image2", {8, 0}, {101, 102}},
        {"Label1", {8, 8}, {}},
        {"Label2", {8, 23}, {}},
        {"Label4", {8, 42}, {}},
        {"Label5", {88, 42}, {}},
        {"Label6", {190, 45}, {}},
        {"ProgressBar1", {8, 64}, {264, 25}},
        {"Image1", {278, 61}, {35, 32}},
        {"Image3", {278, 61}, {35, 32}},
        {"Button1", {8, 108}, {89, 27}},
        {"Button2", {103, 108}, {90, 27}},
        {"loge", {215, 113}, {}},
        {"Label3", {8, 141}, {}},
        {"Memo1", {8, 160}, {301, 55}},
    };
    for (const ControlPlace &place : places) {
        SCOPED_TRACE(place.name);
        QWidget *widget = control<QWidget>(place.name);
        // control() has already recorded a missing widget, but without stopping; this ends the
        // test before the null pointer is used.
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->pos(), place.at);
        if (!place.size.isEmpty()) {
            EXPECT_EQ(widget->size(), place.size);
        }
    }

    const std::pair<const char *, const char *> texts[] = {
        {"Label1", "Tímto programem zaktualizujete VO Raze Zirodaa."},
        {"Label2", "This program will update your VO Raze Ziroda."},
        {"Label4", "New version:"},
        {"Label5", "N/A"},
        {"Label3", "Update log:"}};
    for (const auto &[name, text] : texts) {
        SCOPED_TRACE(name);
        const QLabel *label = control<QLabel>(name);
        EXPECT_EQ(label->text(), QString::fromUtf8(text));
        EXPECT_TRUE(label->font().bold());
        EXPECT_LE(label->geometry().right(), window.width()) << "cut off at the right";
    }
    EXPECT_FALSE(control<QLabel>("Label6")->text().isEmpty()) << "the author credit";

    EXPECT_FALSE(control<QPushButton>("Button1")->isEnabled());
    EXPECT_EQ(control<QPushButton>("Button1")->text(), "Start");
    EXPECT_TRUE(control<QPushButton>("Button2")->isEnabled());
    EXPECT_EQ(control<QPushButton>("Button2")->text(), "Exit");
    EXPECT_EQ(control<QCheckBox>("loge")->text(), "Log");
    EXPECT_FALSE(control<QCheckBox>("loge")->isChecked());
    // isHidden() rather than !isVisible(): this test never shows the window, so isVisible() would
    // be false for every child, while isHidden() tells which ones were hidden on purpose.
    EXPECT_TRUE(control<QWidget>("Image1")->isHidden());
    EXPECT_TRUE(control<QWidget>("Image3")->isHidden());
    EXPECT_TRUE(control<QPlainTextEdit>("Memo1")->isReadOnly());
    EXPECT_EQ(control<QPlainTextEdit>("Memo1")->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(control<QPlainTextEdit>("Memo1")->toPlainText().isEmpty());
    EXPECT_EQ(control<QProgressBar>("ProgressBar1")->value(), 0);

    // The log lies below the window's edge until Log is ticked.
    EXPECT_GE(control<QWidget>("Label3")->y(), window.height());
}

TEST_F(UpdaterMainWindow, TimersAreThoseOfTheLayout) {
    // Made here because the fixture's updater() stops the check timer. No event loop runs between
    // this line and the assertions, so the 1 ms timer stays active and cannot fire.
    const TForm1 fresh(UpdaterServices{site, launcher, beeper});
    const QTimer *check = fresh.findChild<QTimer *>("check");
    const QTimer *timer2 = fresh.findChild<QTimer *>("Timer2");
    ASSERT_TRUE(check && timer2);
    EXPECT_EQ(check->interval(), 1);
    EXPECT_TRUE(check->isActive()) << "the start-up check runs by itself";
    EXPECT_EQ(timer2->interval(), 200);
    EXPECT_FALSE(timer2->isActive());
}

TEST_F(UpdaterMainWindow, Timer2EnablesStartOnceAndStops) {
    QTimer *timer2 = control<QTimer>("Timer2");
    timer2->start();
    // Called directly instead of waiting 200 ms for the timeout. The timer was started first so
    // that its being stopped can be seen.
    updater().Timer2Timer();
    EXPECT_FALSE(timer2->isActive());
    EXPECT_TRUE(control<QPushButton>("Button1")->isEnabled());
}

// Ticked shows "Update log:" and the memo; unticked hides them below the edge.
TEST_F(UpdaterMainWindow, LogBoxSetsTheOuterHeight) {
    TForm1 &window = updater();
    auto *loge = control<QCheckBox>("loge");
    // The box starts unticked, so the first click shows the log and the four clicks alternate. The
    // second round proves that the heights do not drift from one toggle to the next.
    const int expected[] = {TForm1::LogShownHeight, TForm1::LogHiddenHeight, TForm1::LogShownHeight,
                            TForm1::LogHiddenHeight};
    for (int height : expected) {
        SCOPED_TRACE(height);
        QTest::mouseClick(loge, Qt::LeftButton);
        EXPECT_EQ(window.outerHeight(), height);
        EXPECT_EQ(window.width(), 316);
        const bool logShown = height == TForm1::LogShownHeight;
        const QRect memo = control<QWidget>("Memo1")->geometry();
        // contains() wants the whole memo inside. It ends at 160 + 55 = 215, so a client area 141
        // high leaves it out and one of at least 215 takes it in.
        EXPECT_EQ(window.rect().contains(memo), logShown);
        EXPECT_EQ(window.rect().contains(control<QWidget>("Label3")->geometry()), logShown);
    }
    EXPECT_EQ(window.height(), 141) << "168 with the frame is the layout's own height";
}

// The window manager's close does not end the updater; only its buttons do.
TEST_F(UpdaterMainWindow, EndsOnlyThroughItsButtons) {
    TForm1 &window = updater();
    int ended = 0;
    // A counter rather than a flag, so that a second signal for one exit would show. The handler
    // runs during the click itself, so the count can be read straight after it.
    QObject::connect(&window, &TForm1::ended, [&] { ++ended; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    closeLikeTheWindowManager(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ended, 0);

    QTest::mouseClick(control<QPushButton>("Button2"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(launcher.launches.empty()) << "Exit before Start starts no client";
    EXPECT_EQ(beeper.beeps, 0);
}

TEST_F(UpdaterMainWindow, ProgressFollowsTheReports) {
    TForm1 &window = updater();
    auto *bar = control<QProgressBar>("ProgressBar1");
    struct Report {
        qint64 done, total;
        int maximum, value;
    };
    // 5 GiB is 5368709120 and an int ends at 2147483647. Halving still gives 2684354560, too much;
    // a third, 1789569706, fits. So both numbers are expected divided by three: half of the total
    // becomes 2684354560 / 3 = 894784853, the same as big / 6.
    const qint64 big = 5LL * 1024 * 1024 * 1024; // more than an int can count
    // The reports run in order on one bar, so the fourth shrinks the range from 1000 to 20 while
    // the bar still stands at 1000; the old value must not survive.
    const Report reports[] = {
        {0, 1000, 1000, 0},
        {400, 1000, 1000, 400},
        {1000, 1000, 1000, 1000},
        {10, 20, 20, 10},
        {big / 2, big, static_cast<int>(big / 3), static_cast<int>(big / 6)},
    };
    for (const Report &report : reports) {
        SCOPED_TRACE(report.total);
        window.downloadProgress(report.done, report.total);
        EXPECT_EQ(bar->maximum(), report.maximum);
        EXPECT_EQ(bar->value(), report.value);
    }
    // A length not announced (-1, or 0) leaves an empty bar, never a busy one.
    for (const qint64 unknown : {-1, 0}) {
        // The bar still holds the large value of the last report, so a length that is unknown has
        // to reset it to 0, not just leave it alone.
        window.downloadProgress(5, unknown);
        EXPECT_EQ(bar->minimum(), 0);
        EXPECT_GT(bar->maximum(), 0) << "0 to 0 is Qt's busy bar";
        EXPECT_EQ(bar->value(), 0);
    }
}

} // namespace
} // namespace vorbix::testing
