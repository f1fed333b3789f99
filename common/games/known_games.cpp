/*
 * Holds the table of games and voice tools and the table of path fields that refer to it, with
 * lookups by field number, Steam id and executable version. Both tables are built on first use,
 * live until the program ends and are handed out by reference. Building the path fields calls
 * knownGames, so the order of the first calls does not matter. Pointers and references to entries
 * stay valid as long as nobody alters the lists.
 */
#include "common/games/known_games.h"

#include "common/games/file_version.h"

namespace vorbix::games {

// The using declaration brings in the parameter forms, so a bare CounterStrike here is a
// ParameterForm, while field::CounterStrike is the number of a path field. Entries are filled by
// position and must follow the member order of KnownGame.
const QList<KnownGame> &knownGames() {
    using enum ParameterForm;
    // Searches over this list return the first match, so the order of entries decides between two
    // games that share an executable name. Within an entry, the executable to prefer comes first.
    static const QList<KnownGame> games{
        {QStringLiteral("Counter-Strike 1.6"),
         field::CounterStrike,
         false,
         10,
         {QStringLiteral("hl.exe"), QStringLiteral("cstrike.exe")},
         {QStringLiteral("hl_linux"), QStringLiteral("hl.sh")},
         {},
         CounterStrike,
         "tada.wav"},
        {QStringLiteral("Call of Duty"),
         field::CallOfDuty,
         false,
         2620,
         {QStringLiteral("CoDMP.exe")},
         {},
         {{QStringLiteral("Activision\\Call of Duty"), QStringLiteral("InstallPath")}},
         Connect,
         "tada2.wav"},
        {QStringLiteral("Call of Duty 2"),
         field::CallOfDuty2v13,
         true,
         2630,
         {QStringLiteral("CoD2MP_s.exe")},
         {},
         {{QStringLiteral("Activision\\Call of Duty 2"), QStringLiteral("InstallPath")}},
         Connect,
         "tada2.wav"},
        {QStringLiteral("Aliens vs. Predator 2"),
         field::AliensVsPredator2,
         false,
         0,
         {QStringLiteral("lithtech.exe"), QStringLiteral("AVP2.exe")},
         {},
         {{QStringLiteral("Monolith Productions\\Aliens vs. Predator 2\\1.0"),
           QStringLiteral("InstallDir")}},
         Avp2,
         "tada3.wav"},
        {QStringLiteral("Ventrilo"),
         field::Ventrilo,
         false,
         0,
         {QStringLiteral("Ventrilo.exe")},
         {},
         {},
         None,
         "press.wav"},
        {QStringLiteral("Unreal Tournament"),
         field::UnrealTournament,
         false,
         13240,
         {QStringLiteral("System/UnrealTournament.exe")},
         {QStringLiteral("System64/ut-bin-amd64"), QStringLiteral("System/ut-bin-amd64"),
          QStringLiteral("System64/ut-bin"), QStringLiteral("System/ut-bin")},
         {{QStringLiteral("Unreal Technology\\Installed Apps\\UnrealTournament"),
           QStringLiteral("Folder")}},
         HostPort,
         "tada3.wav"},
        {QStringLiteral("Unreal Tournament 2004"),
         field::UnrealTournament2004,
         false,
         13230,
         {QStringLiteral("System/UT2004.exe")},
         {QStringLiteral("System/UT2004"), QStringLiteral("System/ut2004-bin-linux-amd64"),
          QStringLiteral("System/ut2004-bin")},
         {{QStringLiteral("Unreal Technology\\Installed Apps\\UT2004"), QStringLiteral("Folder")}},
         HostPort,
         "tada3.wav"},
        {QStringLiteral("TeamSpeak 3"),
         field::TeamSpeak,
         false,
         0,
         {QStringLiteral("ts3client_win64.exe"), QStringLiteral("ts3client_win32.exe")},
         {QStringLiteral("ts3client_runscript.sh")},
         {{QStringLiteral("TeamSpeak 3 Client"), QString()}},
         None,
         "press.wav"},
    };
    return games;
}

namespace {

// No entry has CallOfDuty2v10 (3) as its field: the Call of Duty 2 entry carries 4 and byVersion.
// The second condition leads 3 to that same entry, while 4 matches directly. It relies on there
// being only one entry with byVersion.
const KnownGame &gameFilling(int n) {
    for (const KnownGame &game : knownGames())
        if (game.field == n || (game.byVersion && n == field::CallOfDuty2v10))
            return game;
    // Reaching this is undefined behaviour, not an error return, so a new path field needs an
    // entry in knownGames that fills it.
    Q_UNREACHABLE();
}

} // namespace

const QList<PathField> &pathFields() {
    using namespace field;
    // Position and number differ: TeamSpeak, number 9, stands seventh, before UnrealTournament,
    // number 7. Code that wants field n must search by n and not index the list. Each entry keeps
    // a reference into the list of knownGames, not a copy of the game.
    static const QList<PathField> fields{
        {CounterStrike, "csloc", QStringLiteral("Counter-Strike 1.6"), gameFilling(CounterStrike)},
        {CallOfDuty, "codloc", QStringLiteral("Call of Duty"), gameFilling(CallOfDuty)},
        {CallOfDuty2v10, "cod210loc", QStringLiteral("Call of Duty 2 1.0"),
         gameFilling(CallOfDuty2v10)},
        {CallOfDuty2v13, "cod213loc", QStringLiteral("Call of Duty 2 1.3"),
         gameFilling(CallOfDuty2v13)},
        {AliensVsPredator2, "avploc", QStringLiteral("Aliens vs. Predator 2"),
         gameFilling(AliensVsPredator2)},
        {Ventrilo, "vnt", QStringLiteral("Ventrilo"), gameFilling(Ventrilo)},
        {TeamSpeak, "ts", QStringLiteral("TeamSpeak 3"), gameFilling(TeamSpeak)},
        {UnrealTournament, "ut", QStringLiteral("Unreal Tournament"),
         gameFilling(UnrealTournament)},
        {UnrealTournament2004, "ut2004", QStringLiteral("Unreal Tournament 2004"),
         gameFilling(UnrealTournament2004)},
    };
    return fields;
}

// A number outside the table ends in undefined behaviour, so callers check a number from outside
// before they pass it; fieldTitle has the same condition.
const PathField &pathField(int n) {
    for (const PathField &field : pathFields())
        if (field.n == n)
            return field;
    Q_UNREACHABLE();
}

QString fieldTitle(int n) {
    return pathField(n).title;
}

// Several entries carry 0 for "not on Steam". Without the first test an appId of 0 would return
// Aliens vs. Predator 2, the first of them.
const KnownGame *gameOfSteamApp(int appId) {
    for (const KnownGame &game : knownGames())
        if (game.steamAppId != 0 && game.steamAppId == appId)
            return &game;
    return nullptr;
}

// Only the first two numbers of the version count: 1.0 gives field 3 and 1.3 gives 4, while 1.2,
// 2.0 or a file without a readable version gives 0. Callers must treat 0 as no field, since field
// numbers start at 1.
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
