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

// A registry value that a game's Windows installer writes under
// HKEY_LOCAL_MACHINE\Software (or Software\Wow6432Node): the folder it installed to.
struct RegistryPlace {
    QString key; // below Software, with single backslashes: "Activision\Call of Duty 2"
    QString value;
};

// What the client knows of each game and voice tool it can find.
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
};

// In the order of the path fields.
const QList<KnownGame> &knownGames();
// What path field n holds, in words: "Call of Duty 2 1.3".
QString fieldTitle(int n);
const KnownGame *gameOfSteamApp(int appId);

// The field of a Call of Duty 2 executable by its file version (1.0 or 1.3), or 0
// when its version cannot be told or is neither.
int callOfDuty2Field(const QString &executable);

} // namespace vorbix::games
