#pragma once

#include "client/windows/main_window.h"
#include "tests/gui/support/client_fixture.h"

#include <QDialog>

namespace vorbix::testing {

// Shows the main window as a person gets it, for tests of pointer and click
// paths. Its first show opens the start-up window modally; the chain is not run
// here, so the start-up window is accepted at once, as the end of the start-up
// does.
inline bool showMainWindow(TForm1 &window) {
    ModalHandler endStartup([](QWidget *modal) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->accept();
    });
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// The centre of a named control of the main window, in window coordinates.
inline QPoint centreOf(const TForm1 &window, const QString &name) {
    const QWidget *control = window.control<QWidget>(name);
    return control->mapTo(&window, control->rect().center());
}

} // namespace vorbix::testing
