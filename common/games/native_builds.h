#pragma once

#include "common/games/found_game.h"

#include <QByteArray>

namespace vorbix::games {

// The native Linux builds, each started as itself, in this order:
// - the community installers' folders ~/.local/share/OldUnreal/UnrealTournament and
//   ~/.local/share/OldUnreal/UT2004;
// - their menu entries $XDG_DATA_HOME/applications/OldUnreal-*.desktop (the desktop reads
//   menu entries there), by file name,
//   whose Exec= program or Path= folder is an install elsewhere;
// - TeamSpeak 3's Linux client in ~/.local/share/TeamSpeak3-Client-linux_amd64,
//   ~/TeamSpeak3-Client-linux_amd64 and /opt/teamspeak3-client;
// - the exported launchers of TeamSpeak's Flatpaks in $XDG_DATA_HOME/flatpak, then in
//   /var/lib/flatpak: TeamSpeak 3 (com.teamspeak.TeamSpeak3, or com.teamspeak.TeamSpeak at
//   a 3.x release) before TeamSpeak 5 and 6 (com.teamspeak.TeamSpeak), each origin naming
//   the version its AppStream data gives.
// Only these known places are looked at; nothing is searched for below them.
Finds findNativeGames(const Places &places);

// What the [Desktop Entry] group of a menu entry says of its program, escapes undone.
struct DesktopEntry {
    QString exec;
    QString path;

    bool operator==(const DesktopEntry &) const = default;
};

DesktopEntry parseDesktopEntry(const QByteArray &bytes);

// The program of an Exec= command line: its first word, quoted or not; empty when its
// quote is left open.
QString programOfExec(const QString &exec);

} // namespace vorbix::games
