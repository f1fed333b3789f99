#include "client/client_app.h"
#include "client/main_window.h"
#include "client/startup_window.h"
#include "client/web_engine_view.h"
#include "common/app_folder.h"
#include "common/launcher.h"
#include "common/site_config.h"
#include "ui/system_sound.h"

#include <QApplication>
#include <QIcon>

#include <unistd.h>

namespace {

// Chromium refuses to run as root with its sandbox; only then is it switched off.
void prepareWebEngine() {
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.isEmpty())
        flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + vorbix::WebEngineViewFactory::chromiumFlags());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace

int main(int argc, char **argv) {
    prepareWebEngine();
    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/pictures/vorbix.svg")));
    vorbix::AppFolder::set(QCoreApplication::applicationDirPath());

    vorbix::ProcessLauncher launcher;
    vorbix::DesktopBrowserOpener browser;
    vorbix::QtCuePlayer cues;
    vorbix::WidgetBeeper beeper;
    vorbix::WebEngineViewFactory webViews;
    vorbix::Client client({vorbix::SiteConfig::load(vorbix::AppFolder::file("site.ini")), launcher,
                           browser, cues, beeper, webViews});
    client.createWindows();
    // The engine starts once the start-up window is up, and the page loads asked for
    // until then follow.
    QObject::connect(client.windows().startup, &vorbix::TForm17::shownOnScreen, &app,
                     [&webViews] { webViews.start(); });
    // Its first show runs the start-up behind the modal start-up window.
    client.windows().main->show();
    return app.exec();
}
