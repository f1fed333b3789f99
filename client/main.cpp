#include "client/client_app.h"
#include "client/commands/command_line.h"
#include "client/commands/find_games_command.h"
#include "client/commands/join_command.h"
#include "client/commands/status_command.h"
#include "client/desktop/client_instance.h"
#include "client/joining/game_launcher.h"
#include "client/settings/settings_store.h"
#include "client/web/system_web_views.h"
#include "client/windows/main_window.h"
#include "client/windows/startup_window.h"
#include "common/app_folder.h"
#include "common/console.h"
#include "common/launcher.h"
#include "common/site_config.h"
#include "common/started_process.h"
#include "common/update_install.h"
#include "ui/held_input.h"
#include "ui/system_sound.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <memory>

int main(int argc, char **argv) {
    // Games and the browser get the player's variables, not those the web engine and Qt
    // set for the client.
    vorbix::keepStartEnvironment();
    // The client itself takes no arguments: every command line is a command's, which
    // prints to the console it was started from.
    if (argc > 1)
        vorbix::attachToStartingConsole();
    if (const auto code = vorbix::earlyCommandLine(argc, argv))
        return *code;
    // A command of its own ends before the web engine or any window is set up.
    if (const auto status = vorbix::statusCommand(argc, argv))
        return vorbix::runStatusCommand(argc, argv, *status);
    if (const auto find = vorbix::findGamesCommand(vorbix::commandLineArguments(argc, argv)))
        return vorbix::runFindGamesCommand(argc, argv, *find);
    if (vorbix::isJoinCommand(argc, argv))
        return vorbix::runJoinCommand(argc, argv);
    // The windows' class, whatever name started the program: the desktop entry's
    // StartupWMClass matches it.
    QCoreApplication::setApplicationName(QStringLiteral("Vorbix"));
    QGuiApplication::setDesktopFileName(QStringLiteral("example.tarnhold.Vorbix"));
    vorbix::SystemWebViews::prepare();
    QApplication app(argc, argv);
    vorbix::holdInputDuringDownloads();
    vorbix::SystemWebViews::applicationCreated();
    vorbix::AppFolder::set(QCoreApplication::applicationDirPath());
    // One client per player: a later start brings the running one up and ends.
    vorbix::ClientInstance instance(vorbix::AppFolder::path());
    if (const auto handedOver = instance.becomeClientOrHandOver())
        return *handedOver;
    // An update killed while its files were put in place is finished before anything
    // of the app folder is read.
    vorbix::update_install::completeInterruptedUpdate(vorbix::AppFolder::path());
    app.setWindowIcon(QIcon(QStringLiteral(":/pictures/vorbix.svg")));

    vorbix::games::GameRecords gameRecords(vorbix::games::Places::ofThisUser());
    vorbix::ProcessLauncher launcher = vorbix::playersLauncher(gameRecords);
    vorbix::DesktopBrowserOpener browser;
    vorbix::SystemCuePlayer cues;
    vorbix::WidgetBeeper beeper;
    const std::unique_ptr<vorbix::SystemWebViews> webViews = vorbix::SystemWebViews::create();
    vorbix::Client client({vorbix::SiteConfig::load(vorbix::AppFolder::file("site.ini")), launcher,
                           browser, cues, beeper, *webViews, gameRecords});
    // The start-up window is on screen first; the other windows are made behind it.
    client.createStartupWindow();
    client.windows().startup->showAtOnce();
    client.createWindows();
    instance.serve([&client](const vorbix::HandOverRequest &request, vorbix::HandOverAsker asker) {
        vorbix::serveHandOver(client, request, std::move(asker));
    });
    // The pages' engine starts once the start-up stages' loop runs, and the page loads
    // asked for until then follow.
    QTimer::singleShot(0, &app, [&webViews] { webViews->start(); });
    // Its first show runs the start-up behind the modal start-up window. (On Windows, Qt
    // names this function qMain, after its own entry point.)
    client.showMainWindow();
    return app.exec();
}
