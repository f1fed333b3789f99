#include "client/client_app.h"
#include "client/command_line.h"
#include "client/join_command.h"
#include "client/main_window.h"
#include "client/settings_store.h"
#include "client/startup_window.h"
#include "client/status_command.h"
#include "client/web_engine_view.h"
#include "common/app_folder.h"
#include "common/launcher.h"
#include "common/site_config.h"
#include "ui/system_sound.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

int main(int argc, char **argv) {
    if (const auto code = vorbix::earlyCommandLine(argc, argv))
        return *code;
    // A command of its own ends before the web engine or any window is set up.
    if (const auto status = vorbix::statusCommand(argc, argv))
        return vorbix::runStatusCommand(argc, argv, *status);
    if (vorbix::isJoinCommand(argc, argv))
        return vorbix::runJoinCommand(argc, argv);
    vorbix::WebEngineViewFactory::prepareEngine();
    QApplication app(argc, argv);
    vorbix::WebEngineViewFactory::applicationCreated();
    app.setWindowIcon(QIcon(QStringLiteral(":/pictures/vorbix.svg")));
    vorbix::AppFolder::set(QCoreApplication::applicationDirPath());

    vorbix::ProcessLauncher launcher(vorbix::settings::currentWineCommand);
    vorbix::DesktopBrowserOpener browser;
    vorbix::QtCuePlayer cues;
    vorbix::WidgetBeeper beeper;
    vorbix::WebEngineViewFactory webViews;
    vorbix::Client client({vorbix::SiteConfig::load(vorbix::AppFolder::file("site.ini")), launcher,
                           browser, cues, beeper, webViews});
    // The start-up window is on screen first; the other windows are made behind it.
    client.createStartupWindow();
    client.windows().startup->showAtOnce();
    client.createWindows();
    // The engine starts once the start-up stages' loop runs, and the page loads asked
    // for until then follow.
    QTimer::singleShot(0, &app, [&webViews] { webViews.start(); });
    // Its first show runs the start-up behind the modal start-up window.
    client.windows().main->show();
    return app.exec();
}
