#pragma once

#include "common/games/found_game.h"

#include <QByteArray>

#include <optional>

namespace vorbix::games {

// An install of gog_store/installed.json that Heroic starts as a game: no DLC, for
// Windows or for Linux.
struct HeroicInstall {
    QString appName;     // names its GamesConfig file, so it holds no "/"
    QString installPath; // absolute and clean
    bool native = false; // "linux"; else "windows"

    bool operator==(const HeroicInstall &) const = default;
};

QList<HeroicInstall> parseHeroicInstalls(const QByteArray &installedJson);

// The Wine or Proton build a game's settings name (wineVersion).
struct HeroicWine {
    QString bin; // empty: none chosen
    QString name;
    QString type; // "wine", "proton", ...

    bool operator==(const HeroicWine &) const = default;
};

// What Heroic's launch of a GOG game reads of its settings: the game's entry in
// GamesConfig/<appName>.json over config.json's defaultSettings.
struct HeroicSettings {
    QString winePrefix; // its first "~" made the home; empty: none set
    HeroicWine wine;
    bool esync = true;
    bool fsync = true;
    bool disableUmu = false;
    // enviromentOptions as written; only names a process can take (not empty, no "=")
    QList<QPair<QString, QString>> environment;

    bool operator==(const HeroicSettings &) const = default;
};

// gamesConfig is empty where the game has no settings file of its own: the defaults then
// apply. Empty where that file is no JSON: Heroic refuses to start the game then.
std::optional<HeroicSettings> parseHeroicSettings(const std::optional<QByteArray> &gamesConfig,
                                                  const QByteArray &configJson,
                                                  const QString &appName, const QString &home);

// Heroic's installed GOG games: Windows ones started as Heroic starts them (its Wine build,
// its Proton build through umu-run or on its own, with the variables Heroic sets), native
// ones as they are. Heroic itself comes first ($XDG_CONFIG_HOME/heroic), then its Flatpak,
// and within each the installs in the order of gog_store/installed.json. An install is a
// known game when one of its executables lies in its install folder; the install folder
// and its Wine prefix are owned folders. A build the settings name that is not there, or
// no build or prefix at all, is Start::Way::Unavailable.
Finds findHeroicGames(const Places &places);

} // namespace vorbix::games
