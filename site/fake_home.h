#pragma once

#include <QByteArray>
#include <QString>

namespace vorbix::testing {

// A player's home as the launchers leave it, with stand-ins for the games: Steam (its
// usual link ~/.steam/steam, a second library), the OldUnreal UT build, Lutris with
// UT2004 in a prefix of its own, Heroic, a bottle, and a plain ~/.wine whose registry
// knows Call of Duty and Aliens vs. Predator 2. Every file is written as its program
// writes it.
// A game as Lutris records it: a row of pga.db and its YAML.
struct LutrisGame {
    QString name;
    QString configPath;
    QString runner;
    QString directory;
    QString exe;
    QString prefix;      // empty: none in the YAML
    QString wineVersion; // empty: none in the YAML
};

class FakeHome {
public:
    explicit FakeHome(QString home);

    // Everything at once; each piece below can also be laid out alone.
    void layOutEveryLauncher();
    void layOutSteam();
    void layOutOldUnreal();
    void layOutLutris();
    void layOutHeroic();
    void layOutBottles();
    void layOutWine();
    // One more Lutris game (pga.db is made on the first).
    void layOutLutrisGame(const LutrisGame &game);

    QString at(const QString &relative) const;
    void write(const QString &relative, const QByteArray &bytes) const;
    void makeExecutable(const QString &relative) const;
    void link(const QString &relative, const QString &target) const;

private:
    QString home_;
};

} // namespace vorbix::testing
