#include "common/app_folder.h"
#include "common/launcher.h"
#include "common/site_config.h"
#include "ui/held_input.h"
#include "ui/system_sound.h"
#include "updater/main_window.h"

#include <QApplication>

int main(int argc, char **argv) {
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
    window.show();
    return app.exec();
}
