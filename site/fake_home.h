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

// A bottle as Bottles 51 writes its bottle.yml (BottleConfig.dump: PyYAML's safe dumper,
// keys sorted, mappings indented by four): every key Bottles keeps, these as given. The
// texts go into the file as they are, so each must be one that YAML reads as written.
struct Bottle {
    QString name;
    QString path; // below the bottles folder; absolute with customPath
    bool customPath = false;
    QString runner = QStringLiteral("soda-7.0-9");
    QString arch = QStringLiteral("win64");
    QByteArray programs = {};             // External_Programs entries: programAdded, ...
    QByteArray environmentVariables = {}; // lines "    NAME: value"; empty: none
    QByteArray dllOverrides = {};         // lines "    dll: mode"; empty: none
    QString language = QStringLiteral("sys");
    QString sync = QStringLiteral("wine");
};
QByteArray bottleYml(const Bottle &bottle);
// An entry of External_Programs as "bottles-cli add -b <bottle> -n <name> -p <path>"
// writes it; folder as Bottles derives it from the path.
QByteArray programAdded(const QString &id, const QString &name, const QString &path,
                        const QString &folder);
// As a Bottles installer registers the program it installed: a path from C:\.
QByteArray programInstalled(const QString &id, const QString &name, const QString &path);
// The placeholder.yml that Bottles leaves in its bottles folder for a bottle kept in
// another folder.
QByteArray bottlePlaceholder(const QString &bottleFolder);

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
