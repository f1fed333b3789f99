#include "common/app_folder.h"
#include "common/console.h"
#include "common/launcher.h"
#include "common/site_config.h"
#include "common/started_process.h"
#include "common/version.h"
#include "ui/held_input.h"
#include "ui/system_sound.h"
#include "ui/window_placement.h"
#include "updater/main_window.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    // The release's version, for the publisher's tool and the player, without a display.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        vorbix::attachToStartingConsole();
        std::printf("%s\n", vorbix::ClientVersion);
        return 0;
    }
    // The client it starts gets the player's variables, not those Qt set for the updater.
    vorbix::keepStartEnvironment();
    QApplication app(argc, argv);
    vorbix::holdInputDuringDownloads();
    vorbix::AppFolder::set(QCoreApplication::applicationDirPath());

    vorbix::ProcessLauncher launcher;
    vorbix::WidgetBeeper beeper;
    vorbix::TForm1 window(
        {vorbix::SiteConfig::load(vorbix::AppFolder::file(QStringLiteral("site.ini"))), launcher,
         beeper});
    QObject::connect(&window, &vorbix::TForm1::ended, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Centred where the player is: on the screen that holds the pointer.
    if (const QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        window.move(screen->availableGeometry().topLeft());
    vorbix::placeWindowCentred(window);
    window.show();
    return app.exec();
}
