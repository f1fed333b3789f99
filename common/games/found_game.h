#pragma once

#include <QDir>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace vorbix::games {

// Where a found game comes from, as the player reads it beside its path field:
// "Steam", "Lutris: Unreal Tournament 2004", "Wine prefix ~/.wine".
struct Origin {
    QString czech;
    QString english;

    bool operator==(const Origin &) const = default;
};

// How a game starts: the way its owner starts it. The row's parameters always follow
// the owner's own words and the game's file unchanged.
struct Start {
    enum class Way {
        Native,      // the game's file itself, in its own folder
        Wine,        // program: a Wine build (empty: the player's Wine), in winePrefix
        Proton,      // program: a Proton build's proton script, words its verb ("run")
        Umu,         // program: umu-run, the Proton build in PROTONPATH
        Steam,       // program and words are the whole command: "steam", "-applaunch", "10"
        Unavailable, // the owner's way cannot be taken here: missing names what is missing
    };
    Way way = Way::Native;
    QString program;
    QStringList words;
    QString winePrefix;                         // Wine, Proton, Umu: the prefix the game runs in
    QList<QPair<QString, QString>> environment; // further variables the owner sets
    QString missing = {}; // Unavailable: what the owner would start it with, in words

    bool operator==(const Start &) const = default;
};

// Who starts a file and how: the source that recorded it, and its way.
struct Owner {
    Origin origin;
    Start start;

    bool operator==(const Owner &) const = default;
};

// An installed game or voice tool for one path field of the settings window.
struct FoundGame {
    int field = 0; // n of the path field StaticTextn
    QString path;  // the executable, as the field shows it
    Origin origin;
    Start start;

    bool operator==(const FoundGame &) const = default;
};

// A folder whose programs its owner starts one way: a Steam app's folder, a Lutris
// game's prefix, a bottle. A path the player chose inside it starts that way too.
struct OwnedFolder {
    QString folder; // absolute, without a trailing separator
    Origin origin;
    Start start;
    bool winePrefix = false; // its system.reg tells what else is installed there

    bool operator==(const OwnedFolder &) const = default;
};

// What one source found.
struct Finds {
    QList<FoundGame> games;
    QList<OwnedFolder> folders;

    void append(const Finds &more) {
        games += more.games;
        folders += more.folders;
    }
};

// Where the player's launchers keep their records: the home folder, the XDG base
// folders they follow, the WINEPREFIX variable and the system-wide folders (/opt,
// /var/lib/flatpak). Tests lay out a home and a system root of their own.
struct Places {
    QString home;            // absolute, without a trailing separator
    QString winePrefix;      // WINEPREFIX, empty when unset
    QString systemRoot;      // "/" for this computer; empty: no system-wide folder is read
    QString dataHome = {};   // XDG_DATA_HOME; empty: ~/.local/share
    QString configHome = {}; // XDG_CONFIG_HOME; empty: ~/.config

    static Places ofThisUser();
    QString inHome(const QString &relative) const { return home + QLatin1Char('/') + relative; }
    // Below the XDG data and config folders, as the launchers that follow them read.
    QString inData(const QString &relative) const;
    QString inConfig(const QString &relative) const;
    // Empty when systemRoot is.
    QString inSystem(const QString &absolute) const {
        return systemRoot.isEmpty() ? QString() : QDir::cleanPath(systemRoot + absolute);
    }
};

} // namespace vorbix::games
