#include "common/games/known_games.h"

#include "common/games/file_version.h"

namespace vorbix::games {

const QList<KnownGame> &knownGames() {
    static const QList<KnownGame> games{
        {QStringLiteral("Counter-Strike 1.6"),
         field::CounterStrike,
         false,
         10,
         {QStringLiteral("hl.exe"), QStringLiteral("cstrike.exe")},
         {QStringLiteral("hl_linux"), QStringLiteral("hl.sh")},
         {}},
        {QStringLiteral("Call of Duty"),
         field::CallOfDuty,
         false,
         2620,
         {QStringLiteral("CoDMP.exe")},
         {},
         {{QStringLiteral("Activision\\Call of Duty"), QStringLiteral("InstallPath")}}},
        {QStringLiteral("Call of Duty 2"),
         field::CallOfDuty2v13,
         true,
         2630,
         {QStringLiteral("CoD2MP_s.exe")},
         {},
         {{QStringLiteral("Activision\\Call of Duty 2"), QStringLiteral("InstallPath")}}},
        {QStringLiteral("Aliens vs. Predator 2"),
         field::AliensVsPredator2,
         false,
         0,
         {QStringLiteral("lithtech.exe"), QStringLiteral("AVP2.exe")},
         {},
         {{QStringLiteral("Monolith Productions\\Aliens vs. Predator 2\\1.0"),
           QStringLiteral("InstallDir")}}},
        {QStringLiteral("Ventrilo"),
         field::Ventrilo,
         false,
         0,
         {QStringLiteral("Ventrilo.exe")},
         {},
         {}},
        {QStringLiteral("Unreal Tournament"),
         field::UnrealTournament,
         false,
         13240,
         {QStringLiteral("System/UnrealTournament.exe")},
         {QStringLiteral("System64/ut-bin-amd64"), QStringLiteral("System/ut-bin-amd64"),
          QStringLiteral("System64/ut-bin"), QStringLiteral("System/ut-bin")},
         {{QStringLiteral("Unreal Technology\\Installed Apps\\UnrealTournament"),
           QStringLiteral("Folder")}}},
        {QStringLiteral("Unreal Tournament 2004"),
         field::UnrealTournament2004,
         false,
         13230,
         {QStringLiteral("System/UT2004.exe")},
         {QStringLiteral("System/UT2004"), QStringLiteral("System/ut2004-bin-linux-amd64"),
          QStringLiteral("System/ut2004-bin")},
         {{QStringLiteral("Unreal Technology\\Installed Apps\\UT2004"), QStringLiteral("Folder")}}},
        {QStringLiteral("TeamSpeak 3"),
         field::TeamSpeak,
         false,
         0,
         {QStringLiteral("ts3client_win64.exe"), QStringLiteral("ts3client_win32.exe")},
         {QStringLiteral("ts3client_runscript.sh")},
         {}},
    };
    return games;
}

QString fieldTitle(int n) {
    if (n == field::CallOfDuty2v10)
        return QStringLiteral("Call of Duty 2 1.0");
    if (n == field::CallOfDuty2v13)
        return QStringLiteral("Call of Duty 2 1.3");
    for (const KnownGame &game : knownGames())
        if (game.field == n)
            return game.title;
    return QString();
}

const KnownGame *gameOfSteamApp(int appId) {
    for (const KnownGame &game : knownGames())
        if (game.steamAppId != 0 && game.steamAppId == appId)
            return &game;
    return nullptr;
}

int callOfDuty2Field(const QString &executable) {
    const std::optional<FileVersion> version = windowsFileVersion(executable);
    if (!version || version->major != 1)
        return 0;
    if (version->minor == 0)
        return field::CallOfDuty2v10;
    if (version->minor == 3)
        return field::CallOfDuty2v13;
    return 0;
}

} // namespace vorbix::games
