// Fake game servers for all fourteen rows of the catalogue on one loopback address,
// for end-to-end tests, benchmarks and the demo: "game_servers <address> [row...]", the
// rows named staying silent; with --living, the servers of a living community instead:
// real maps, named players, and a count that changes while the demo runs. Prints
// "ready" once all listen, and runs until it is ended.
#include "site/fake_game_server.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

using vorbix::testing::FakeServerSetup;

// Each row's map, its size and how full it usually is.
struct LivingServer {
    const char *hostName;
    const char *map;
    int maxPlayers;
    int usualPlayers;
};

const LivingServer LivingServers[14] = {
    {"TH^AIM/AWP", "aim_map", 20, 9},         {"TH^CLASSIC", "de_dust2", 24, 17},
    {"TH^FUN", "fy_iceworld", 20, 6},         {"TH^GunGame", "gg_simpsons", 28, 12},
    {"TH^RENT", "de_inferno", 12, 10},        {"CoD Hurtgen rifle only", "mp_hurtgen", 32, 14},
    {"CoD RENT", "mp_carentan", 16, 8},       {"CoD2 1.0 Public server", "mp_toujane", 32, 21},
    {"COD2 v1.0 RENT", "mp_burgundy", 16, 6}, {"CoD2 1.3 No fog", "mp_dawnville", 32, 18},
    {"COD2 v1.3 RENT", "mp_matmata", 16, 4},  {"Tarnhold AVP2", "dm_Outpost", 16, 5},
    {"Tarnhold UT", "DM-Deck16][", 16, 7},    {"Tarnhold UT2004", "ONS-Torlan", 32, 16},
};

const char *const Names[] = {"Jirka",  "Kuba",   "Pepa",  "Ondra",   "Martina", "Lukáš", "Tomáš",
                             "Vojta",  "Zdeněk", "Radek", "Marek",   "Honza",   "Petr",  "Eliška",
                             "Standa", "Filip",  "Adam",  "Dominik", "Vašek",   "Karel", "Michal",
                             "Šimon",  "Jakub",  "Matěj", "Roman",   "Libor",   "Ivan",  "Bára",
                             "Milan",  "Denis",  "Jarda", "Olda"};

QList<std::pair<QByteArray, int>> players(int count) {
    QList<std::pair<QByteArray, int>> list;
    QRandomGenerator &random = *QRandomGenerator::global();
    for (int i = 0; i < count; ++i)
        list << std::pair{QByteArray(Names[i % std::size(Names)]), int(random.bounded(0, 60))};
    return list;
}

void makeLiving(int row, FakeServerSetup &setup) {
    const LivingServer &server = LivingServers[row - 1];
    setup.hostName = server.hostName;
    setup.map = server.map;
    setup.maxPlayers = server.maxPlayers;
    setup.players = players(server.usualPlayers);
}

// A few players come and go on every server each few seconds.
void liveOn(vorbix::testing::CatalogueFakes &fakes) {
    auto *tick = new QTimer(QCoreApplication::instance());
    QObject::connect(tick, &QTimer::timeout, [&fakes] {
        QRandomGenerator &random = *QRandomGenerator::global();
        for (std::size_t i = 0; i < fakes.servers.size(); ++i) {
            const LivingServer &server = LivingServers[i];
            const int count =
                std::clamp(server.usualPlayers + int(random.bounded(-3, 4)), 0, server.maxPlayers);
            fakes.servers[i]->setPlayers(players(count));
        }
    });
    tick->start(5000);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool living = args.removeAll(QStringLiteral("--living")) > 0;
    const QHostAddress address(args.value(0, QStringLiteral("127.0.0.1")));
    QList<int> silent;
    for (const QString &row : args.mid(1))
        silent << row.toInt();
    vorbix::testing::CatalogueFakes fakes(
        address, silent, living ? makeLiving : std::function<void(int, FakeServerSetup &)>());
    if (!fakes.allListening()) {
        std::fprintf(stderr, "game_servers: cannot listen on %s\n", qPrintable(address.toString()));
        return 1;
    }
    if (living)
        liveOn(fakes);
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
