// Fake game servers for all fourteen rows of the catalogue on one loopback address,
// for end-to-end tests, benchmarks and the demo: "game_servers <address>". Prints
// "ready" once all listen, and runs until it is ended.
#include "site/fake_game_server.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QHostAddress address(args.value(1, QStringLiteral("127.0.0.1")));
    QList<int> silent;
    for (const QString &row : args.mid(2))
        silent << row.toInt();
    vorbix::testing::CatalogueFakes fakes(address, silent);
    if (!fakes.allListening()) {
        std::fprintf(stderr, "game_servers: cannot listen on %s\n", qPrintable(address.toString()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
