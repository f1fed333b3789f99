// Lays out the demo's player home: a Steam library with Counter-Strike, Unreal Tournament
// 2004 in a Lutris prefix and Aliens vs. Predator 2 in a plain ~/.wine, as their
// launchers leave them, with the demo's stand-ins where Steam and Wine would start.
// "vorbix_demo_home <home> <stand-in game>"; the home must not exist yet.
#include "site/fake_home.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <stdexcept>

namespace {

QByteArray standIn(const QString &game, const char *startedAs) {
    return "#!/bin/sh\nexec '" + game.toUtf8() + "' '" + startedAs + "' \"$@\"\n";
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || QDir(args[1]).exists()) {
        std::fprintf(stderr, "usage: vorbix_demo_home <new home folder> <stand-in game>\n");
        return 2;
    }
    try {
        vorbix::testing::FakeHome home(QDir::cleanPath(args[1]));
        home.layOutSteam();
        home.layOutLutris();
        home.layOutWine();
        // What Steam, Lutris's Wine build and the system's Wine would start.
        home.write("bin/steam", standIn(args[2], "steam (Steam)"));
        home.makeExecutable("bin/steam");
        home.write(".local/share/lutris/runners/wine/lutris-7.2-2-x86_64/bin/wine",
                   standIn(args[2], "Lutris's Wine build lutris-7.2-2-x86_64"));
        home.makeExecutable(".local/share/lutris/runners/wine/lutris-7.2-2-x86_64/bin/wine");
        home.write("bin/wine", standIn(args[2], "wine (the system's Wine)"));
        home.makeExecutable("bin/wine");
    } catch (const std::runtime_error &error) {
        std::fprintf(stderr, "vorbix_demo_home: %s\n", error.what());
        return 1;
    }
    return 0;
}
