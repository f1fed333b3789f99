// The whole search over a home with every launcher's records: each path field's
// installs in the fixed order of the sources, with origin and start, and the owner of
// a chosen file.

#include "common/games/game_finder.h"
#include "site/fake_home.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorbix::games {
namespace {

class GameFinder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        testing::FakeHome(home).layOutEveryLauncher();
    }
    // A start in words: variables, program (empty: the player's "wine"), the owner's words,
    // the file for a Wine way.
    static QString inWords(const Start &start, const QString &file) {
        QStringList words;
        for (const auto &[name, value] : start.environment)
            words << name + "=" + value;
        if (!start.winePrefix.isEmpty())
            words << "WINEPREFIX=" + start.winePrefix;
        const bool native = start.way == Start::Way::Native;
        if (!native)
            words << (start.program.isEmpty() ? QString("wine") : start.program);
        words << start.words;
        if (start.way != Start::Way::Steam)
            words << file;
        return (words << "<parameters>").join(' ');
    }
    // A found game in words, the home shown as "~".
    QStringList shown(int field) const {
        QStringList lines;
        for (const FoundGame &game : found.forField(field))
            lines << QString(game.path).replace(home, "~") + " | " + game.origin.english + " | " +
                         game.origin.czech + " | " +
                         inWords(game.start, game.path).replace(home, "~");
        return lines;
    }

    QTemporaryDir dir;
    const QString home = dir.path();
    FoundGames found;
};

TEST_F(GameFinder, EveryFieldFromItsSourcesInTheirOrder) {
    found = findGames({home, {}, {}});
    EXPECT_EQ(shown(1), QStringList{"~/.local/share/Steam/steamapps/common/Half-Life/hl_linux | "
                                    "Steam | Steam | steam -applaunch 10 <parameters>"});
    EXPECT_EQ(
        shown(2),
        QStringList{"~/.wine/drive_c/Program Files (x86)/Call of Duty/CoDMP.exe | Wine "
                    "prefix ~/.wine | Prefix Wine ~/.wine | WINEPREFIX=~/.wine wine "
                    "~/.wine/drive_c/Program Files (x86)/Call of Duty/CoDMP.exe <parameters>"});
    EXPECT_EQ(shown(3), QStringList{});
    EXPECT_EQ(shown(4), QStringList{"~/Disks/Games/SteamLibrary/steamapps/common/Call of Duty "
                                    "2/CoD2MP_s.exe | Steam | Steam | steam -applaunch 2630 "
                                    "<parameters>"});
    EXPECT_EQ(shown(5),
              QStringList{"~/.wine/drive_c/Hry/Aliens vs. Predator 2/lithtech.exe | Wine prefix "
                          "~/.wine | Prefix Wine ~/.wine | WINEPREFIX=~/.wine wine "
                          "~/.wine/drive_c/Hry/Aliens vs. Predator 2/lithtech.exe <parameters>"});
    EXPECT_EQ(shown(6), QStringList{"~/.local/share/bottles/bottles/Voice/drive_c/Program "
                                    "Files/Ventrilo/Ventrilo.exe | Bottles: Voice | Bottles: Voice "
                                    "| WINEPREFIX=~/.local/share/bottles/bottles/Voice "
                                    "~/.local/share/bottles/runners/soda-7.0-9/bin/wine64 "
                                    "~/.local/share/bottles/bottles/Voice/drive_c/Program "
                                    "Files/Ventrilo/Ventrilo.exe <parameters>"});
    // The native build comes before Heroic's copy, which is kept for the player to pick.
    EXPECT_EQ(shown(7),
              QStringList({"~/.local/share/OldUnreal/UnrealTournament/System64/ut-bin-amd64 | "
                           "OldUnreal | OldUnreal | "
                           "~/.local/share/OldUnreal/UnrealTournament/System64/ut-bin-amd64 "
                           "<parameters>",
                           "~/Games/Heroic/Unreal Tournament GOTY/System/UnrealTournament.exe | "
                           "Heroic: Unreal Tournament | Heroic: Unreal Tournament | "
                           "GAMEID=umu-0 STORE=gog "
                           "STEAM_COMPAT_INSTALL_PATH=~/Games/Heroic/Unreal Tournament GOTY "
                           "STEAM_COMPAT_CLIENT_INSTALL_PATH=~/.steam/steam "
                           "STEAM_COMPAT_DATA_PATH=~/Games/Heroic/Prefixes/default/Unreal "
                           "Tournament GOTY PROTONPATH=~/.config/heroic/tools/proton/GE-Proton8-26 "
                           "STEAM_COMPAT_APP_ID=0 SteamAppId=0 "
                           "SteamGameId=heroic-Unreal Tournament GOTY "
                           "WINEPREFIX=~/Games/Heroic/Prefixes/default/Unreal Tournament GOTY "
                           "~/.config/heroic/tools/runtimes/umu/umu_run.py "
                           "~/Games/Heroic/Unreal Tournament GOTY/System/UnrealTournament.exe "
                           "<parameters>"}));
    EXPECT_EQ(shown(8),
              QStringList{"~/Games/unreal-tournament-2004/drive_c/UT2004/System/UT2004.exe | "
                          "Lutris: Unreal Tournament 2004 | Lutris: Unreal Tournament 2004 | "
                          "WINEPREFIX=~/Games/unreal-tournament-2004 "
                          "~/.local/share/lutris/runners/wine/lutris-7.2-2-x86_64/bin/wine "
                          "~/Games/unreal-tournament-2004/drive_c/UT2004/System/UT2004.exe "
                          "<parameters>"});
    EXPECT_EQ(shown(9), QStringList{});
}

// What a join asks: who starts the file the player chose. A file a source recorded as a
// game starts as that source says; any other, as the innermost folder's owner starts it.
TEST_F(GameFinder, TheOwnerOfAChosenFile) {
    struct Case {
        const char *file;
        const char *owner; // its origin, "" for none
    };
    const Case cases[] = {
        {"/.local/share/Steam/steamapps/common/Half-Life/hl_linux", "Steam"},
        {"/.steam/steam/steamapps/common/Half-Life/hl_linux", "Steam"},
        {"/Games/unreal-tournament-2004/drive_c/Other/game.exe", "Lutris: Unreal Tournament 2004"},
        {"/Games/Heroic/Prefixes/default/Unreal Tournament GOTY/pfx/drive_c/x.exe",
         "Heroic: Unreal Tournament"},
        {"/.wine/drive_c/Hry/Aliens vs. Predator 2/lithtech.exe", "Wine prefix ~/.wine"},
        {"/.wine/drive_c/Hry/other.exe", ""},
        {"/.local/share/Steam/steamapps/common/Unreal Tournament/System/UnrealTournament.exe", ""},
        {"/.local/share/Steam/steamapps/common/Half-Life2/hl2.exe", ""},
    };
    found = findGames({home, {}, {}});
    for (const Case &c : cases) {
        const std::optional<Owner> owner = found.ownerOf(home + c.file);
        EXPECT_EQ((owner ? owner->origin.english : QString()).toStdString(), c.owner) << c.file;
    }
}

// A path found twice (here ~/.wine reached as WINEPREFIX through a link too) counts once,
// where it was found first.
TEST_F(GameFinder, TheSameGameReachedTwiceCountsOnce) {
    testing::FakeHome(home).link("prefixes/main", home + "/.wine");
    found = findGames({home, home + "/prefixes/main", {}});
    EXPECT_EQ(found.forField(5).size(), 1);
    EXPECT_EQ(found.forField(2).size(), 1);
}

} // namespace
} // namespace vorbix::games
