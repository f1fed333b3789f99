// The entry point of tests with widgets.
#include "ui/held_input.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // A test closes windows by the dozen; closing the last one must not end the
    // event loops the test is waiting in.
    QApplication::setQuitOnLastWindowClosed(false);
    // As the programs do: a waiting download holds the input back from the widgets.
    vorbix::holdInputDuringDownloads();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
