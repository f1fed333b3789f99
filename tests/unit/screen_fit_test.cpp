// Where windows stand on screens of several sizes and scale factors. The windows'
// frames are their client areas with a title bar of 30 and borders of 2 pixels.
#include "common/screen_fit.h"

#include <gtest/gtest.h>

namespace vorbix {
namespace {

constexpr int TitleBar = 30;

struct FitCase {
    const char *what;
    QRect available; // logical pixels
    QRect frame;     // where the window would stand
    QPoint expected;
};

TEST(ScreenFit, WindowsStayOrMoveJustEnoughToBeOnScreen) {
    const FitCase cases[] = {
        // The sizes the windows were laid out for: nothing moves.
        {"main window centred, 1920x1080 at 100 %",
         {0, 0, 1920, 1080},
         {611, 216, 697, 647},
         {611, 216}},
        {"main window centred, 3840x2160 at 200 %",
         {0, 0, 1920, 1080},
         {611, 216, 697, 647},
         {611, 216}},
        {"chat window, 1280x1024 at 100 %", {0, 0, 1280, 1024}, {411, 216, 627, 463}, {411, 216}},
        {"chat window, 1920x1200 at 150 %", {0, 0, 1280, 800}, {411, 216, 627, 463}, {411, 216}},
        {"speed test window in the corner", {0, 0, 1280, 800}, {0, 0, 600, 410}, {0, 0}},
        // Title bar past the right edge: moved left just enough.
        {"chat window, 1024x768 at 100 %", {0, 0, 1024, 768}, {411, 216, 627, 463}, {397, 216}},
        // 1920x1080 at 200 %: a screen of 960x540.
        {"main window centred, 1920x1080 at 200 %",
         {0, 0, 960, 540},
         {131, -53, 697, 647},
         {131, 0}},
        {"chat window, 1920x1080 at 200 %", {0, 0, 960, 540}, {411, 216, 627, 463}, {333, 77}},
        {"bug report window, 1920x1080 at 200 %",
         {0, 0, 960, 540},
         {453, 173, 430, 344},
         {453, 173}},
        {"about window, title bar on screen, 1920x1080 at 200 %",
         {0, 0, 960, 540},
         {535, 173, 314, 495},
         {535, 173}},
        {"main window centred, 800x600 at 100 %", {0, 0, 800, 600}, {51, -23, 697, 647}, {51, 0}},
        {"main window centred, larger than 640x480 both ways",
         {0, 0, 640, 480},
         {-28, -83, 697, 647},
         {0, 0}},
        // Panels take part of the screen.
        {"speed test window under a top panel", {0, 27, 1920, 1053}, {0, 0, 600, 410}, {0, 27}},
        {"speed test window beside a left dock", {48, 0, 1872, 1080}, {0, 0, 600, 410}, {48, 0}},
        {"main window under a top panel, 1920x1080 at 200 %",
         {0, 27, 960, 513},
         {131, -40, 697, 647},
         {131, 27}},
        // A second screen to the left of the primary one.
        {"window on a screen left of the primary",
         {-1280, 0, 1280, 1024},
         {-700, 1000, 627, 463},
         {-700, 561}},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fitOnScreen(c.frame, TitleBar, c.available), c.expected);
    }
}

} // namespace
} // namespace vorbix
