#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vorbix::games {

// The path fields of the settings window, by n of StaticTextn.
namespace field {
inline constexpr int CounterStrike = 1;
inline constexpr int CallOfDuty = 2;
inline constexpr int CallOfDuty2v10 = 3;
inline constexpr int CallOfDuty2v13 = 4;
inline constexpr int AliensVsPredator2 = 5;
inline constexpr int Ventrilo = 6;
inline constexpr int UnrealTournament = 7;
inline constexpr int UnrealTournament2004 = 8;
inline constexpr int TeamSpeak = 9;
} // namespace field

// A registry value that a game's Windows installer writes below Software (of
// HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER, in either view): the folder it installed to.
struct RegistryPlace {
    QString key;   // below Software, with single backslashes: "Activision\Call of Duty 2"
    QString value; // empty: the key's default value
};

// How a game takes the server it joins on its command line.
enum class ParameterForm {
    None,          // a voice tool: nothing is passed
    CounterStrike, // "-game cstrike +connect host:port"
    Connect,       // "+connect host:port"
    Avp2,          // host and port as two switches behind the command file
    HostPort,      // "host:port" and nothing else
};

// What the client knows of each game and voice tool: how it is found, how its rows pass
// their server, and the cue of a join.
struct KnownGame {
    QString title;
    // The path field it fills; Call of Duty 2 fills CallOfDuty2v10 or CallOfDuty2v13
    // by its executable's version (byVersion).
    int field = 0;
    bool byVersion = false;
    int steamAppId = 0; // 0: not sold on Steam
    // Relative to the install folder, the preferred first; forward slashes, the letter
    // case of a usual install (Windows ignores it).
    QStringList windowsExecutables;
    QStringList nativeExecutables;
    QList<RegistryPlace> registry;
    ParameterForm form = ParameterForm::None;
    const char *cue = ""; // a join's cue; the voice tools play the press cue of their icon
};

// One path field of the settings window: the program it holds and its key in data.dat.
struct PathField {
    int n;                   // StaticTextn
    const char *settingsKey; // in data.dat's [Setting]
    QString title;           // what it holds, in words: "Call of Duty 2 1.3"
    const KnownGame &game;   // Call of Duty 2's two fields share one game, told by version
};

// In the order of the path fields.
const QList<KnownGame> &knownGames();
// The nine path fields, in data.dat's order (the order of the load and of the save).
const QList<PathField> &pathFields();
// Path field n; n must be one of the nine.
const PathField &pathField(int n);
// What path field n holds, in words: "Call of Duty 2 1.3".
QString fieldTitle(int n);
const KnownGame *gameOfSteamApp(int appId);

// The field of a Call of Duty 2 executable by its file version (1.0 or 1.3), or 0
// when its version cannot be told or is neither.
int callOfDuty2Field(const QString &executable);

} // namespace vorbix::games
