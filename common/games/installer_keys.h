#pragma once

#include "common/games/found_game.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vorbix::games {

// One view of the keys that Windows installers write below Software: a Wine prefix's
// Software or Software\Wow6432Node (read from its system.reg on Linux), or HKLM or HKCU in
// Windows' 64- or 32-bit view (read through the Windows API on Windows).
class SoftwareKeys {
public:
    virtual ~SoftwareKeys() = default;
    // A REG_SZ or REG_EXPAND_SZ value of a key below Software ("Activision\\Call of Duty");
    // name empty: the key's default value.
    virtual std::optional<QString> text(const QString &key, const QString &name) const = 0;
    // The names of the keys right below it.
    virtual QStringList subkeys(const QString &key) const = 0;
};

// The existing file that a Windows path from a record names here, its real path; nothing
// when there is none.
using WindowsFileLookup = std::function<std::optional<QString>(const QString &windowsPath)>;

// The keys below Software that the search reads: the known games' own, GOG's games and the
// uninstall entries.
QStringList installerKeyBranches();

// The games that installers recorded, in this order: every known game's own keys (the table
// of known_games.cpp), then GOG's (Software\GOG.com\Games\<id>: exe, else every known game
// in path), then the uninstall entries' InstallLocation for games not found yet; each kind
// through the views in the order given. A Call of Duty 2 whose version cannot be told fills
// neither of its fields; the same install found twice counts once.
QList<FoundGame> installedGames(const QList<const SoftwareKeys *> &views,
                                const WindowsFileLookup &fileOf, const Origin &origin,
                                const Start &start);

} // namespace vorbix::games
