#pragma once

#include "common/games/found_game.h"

namespace vorbix::games {

// One install of Lutris: its own or its Flatpak's.
struct LutrisInstall {
    QString data;   // pga.db, runners/wine/<version>/, runtime/
    QString config; // games/*.yml, runners/*.yml, system.yml
    bool flatpak = false;
};

// What a Wine game's records say of how Lutris runs it.
struct LutrisWineGame {
    // wine: version, the game's own before its runner's; empty for none, which is
    // Lutris's default.
    QString version;
    QString customWinePath;
    QString prefix;                             // empty: none, Wine's own
    QString arch;                               // game: arch
    QString store;                              // pga.db's service: gog, humblebundle, ...
    QString appId;                              // pga.db's service_id
    QList<QPair<QString, QString>> environment; // system: env of every level
};

// Sets a variable, in its place when it is there already.
void setVariable(QList<QPair<QString, QString>> &environment, const QString &name,
                 const QString &value);

// The Wine version Lutris takes for the game and how it runs it: a Wine build, a Proton
// build through umu-run, or Unavailable, naming what it would use, where that cannot be
// had here.
Start lutrisWineStart(const Places &places, const LutrisInstall &lutris,
                      const LutrisWineGame &game);

} // namespace vorbix::games
