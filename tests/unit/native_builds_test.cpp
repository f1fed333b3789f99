// The native Linux builds in a fake home and a fake system root: the OldUnreal
// installers' folders and menu entries, TeamSpeak 3's client folders and its Flatpak.

#include "common/games/known_games.h"
#include "common/games/native_builds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace vorbix::games {

void PrintTo(const FoundGame &game, std::ostream *out) {
    *out << game.field << " " << game.path.toStdString() << " ["
         << game.origin.english.toStdString() << "]";
}

namespace {

class Tree {
public:
    Tree()
        : root_(QFileInfo(dir_.path()).canonicalFilePath()) {}

    QString path(const QString &relative) const { return root_ + QLatin1Char('/') + relative; }
    QString root() const { return root_; }

    void write(const QString &relative, const QByteArray &bytes, bool executable = true) const {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
        file.write(bytes);
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
    }

    void link(const QString &target, const QString &relative) const {
        QDir().mkpath(QFileInfo(path(relative)).path());
        ASSERT_TRUE(QFile::link(target, path(relative))) << relative.toStdString();
    }

private:
    QTemporaryDir dir_;
    QString root_;
};

const QByteArray Script = "#!/bin/sh\nexit 0\n";
const QByteArray Elf = "\x7f"
                       "ELF\2\1\1";

QByteArray menuEntry(const QString &exec, const QString &path = {}) {
    QByteArray entry = "[Desktop Entry]\nVersion=1.0\nType=Application\nName=Unreal Tournament\n"
                       "Exec=" +
                       exec.toUtf8() + "\n";
    if (!path.isEmpty())
        entry += "Path=" + path.toUtf8() + "\n";
    return entry + "Icon=ut\nTerminal=false\nCategories=Game;\n\n"
                   "[Desktop Action Editor]\nName=Editor\nExec=/nowhere/ucc-bin\n";
}

void layOutEveryPlace(const Tree &home, const Tree &root) {
    const QString oldUnreal = QStringLiteral(".local/share/OldUnreal/");
    home.write(oldUnreal + "UnrealTournament/System64/ut-bin-amd64", Elf);
    home.write(oldUnreal + "UnrealTournament/System/ut-bin", Elf);
    home.write(oldUnreal + "UT2004/System/UT2004", "not executable", false);
    home.write(oldUnreal + "UT2004/System/ut2004-bin-linux-amd64", Elf);

    const QString menu = QStringLiteral(".local/share/applications/");
    home.write("Games/Unreal Tournament/System64/ut-bin-amd64", Elf);
    home.write(
        menu + "OldUnreal-UnrealTournament.desktop",
        menuEntry("\"" + home.path("Games/Unreal Tournament/System64/ut-bin-amd64") + "\" %U",
                  home.path("Games/Unreal Tournament/System64")),
        false);
    home.write("Games/UT2004/System/UT2004", Elf);
    home.write("Games/UT2004/System/ut2004-launcher", Script);
    home.write(menu + "OldUnreal-UT2004.desktop",
               menuEntry("./ut2004-launcher", home.path("Games/UT2004/System")), false);
    home.write(menu + "OldUnreal-Repeat.desktop",
               menuEntry(home.path(oldUnreal + "UT2004/System/ut2004-bin-linux-amd64")), false);
    root.write("usr/bin/ut-helper", Script);
    home.write(menu + "OldUnreal-Other.desktop", menuEntry(root.path("usr/bin/ut-helper")), false);
    home.write(menu + "Other-UT.desktop",
               menuEntry(home.path("Games/Unreal Tournament/System/ut-bin")), false);
    home.write("Games/Unreal Tournament/System/ut-bin", Elf);

    home.write("TeamSpeak3-Client-linux_amd64/ts3client_runscript.sh", Script);
    root.write("opt/teamspeak3-client/ts3client_runscript.sh", Script);

    // A Flatpak's export is a link into its active deployment.
    const QString app = QStringLiteral(".local/share/flatpak/app/com.teamspeak.TeamSpeak/");
    home.write(app + "x86_64/stable/3b9f2a/export/bin/com.teamspeak.TeamSpeak", Script);
    home.link("3b9f2a", app + "x86_64/stable/active");
    home.link("x86_64/stable", app + "current");
    home.link("../../app/com.teamspeak.TeamSpeak/current/active/export/bin/com.teamspeak.TeamSpeak",
              ".local/share/flatpak/exports/bin/com.teamspeak.TeamSpeak");
    root.write("var/lib/flatpak/exports/bin/com.teamspeak.TeamSpeak", Script);
}

TEST(NativeBuilds, FindsEachKnownPlaceInItsOrder) {
    Tree home;
    Tree root;
    layOutEveryPlace(home, root);
    const Origin oldUnreal{"OldUnreal", "OldUnreal"};
    const Origin teamSpeak{"TeamSpeak 3", "TeamSpeak 3"};
    const Origin flatpak{"Flatpak", "Flatpak"};
    const QList<FoundGame> inHome{
        {field::UnrealTournament,
         home.path(".local/share/OldUnreal/UnrealTournament/System64/ut-bin-amd64"),
         oldUnreal,
         {}},
        {field::UnrealTournament2004,
         home.path(".local/share/OldUnreal/UT2004/System/ut2004-bin-linux-amd64"),
         oldUnreal,
         {}},
        {field::UnrealTournament2004, home.path("Games/UT2004/System/UT2004"), oldUnreal, {}},
        {field::UnrealTournament,
         home.path("Games/Unreal Tournament/System64/ut-bin-amd64"),
         oldUnreal,
         {}},
        {field::TeamSpeak,
         home.path("TeamSpeak3-Client-linux_amd64/ts3client_runscript.sh"),
         teamSpeak,
         {}},
    };
    const FoundGame systemTeamSpeak{
        field::TeamSpeak, root.path("opt/teamspeak3-client/ts3client_runscript.sh"), teamSpeak, {}};
    const FoundGame homeFlatpak{
        field::TeamSpeak,
        home.path(".local/share/flatpak/exports/bin/com.teamspeak.TeamSpeak"),
        flatpak,
        {}};
    const FoundGame systemFlatpak{field::TeamSpeak,
                                  root.path("var/lib/flatpak/exports/bin/com.teamspeak.TeamSpeak"),
                                  flatpak,
                                  {}};

    const Finds finds = findNativeGames({home.root(), {}, root.root()});
    EXPECT_EQ(finds.games, (inHome + QList{systemTeamSpeak, homeFlatpak, systemFlatpak}));
    EXPECT_TRUE(finds.folders.isEmpty());
    // Without a system root nothing outside the home is read.
    EXPECT_EQ(findNativeGames({home.root(), {}, {}}).games, (inHome + QList{homeFlatpak}));
}

TEST(NativeBuilds, TheTeamSpeakClientInTheSharedDataFolderComesFirst) {
    Tree home;
    home.write(".local/share/TeamSpeak3-Client-linux_amd64/ts3client_runscript.sh", Script);
    home.write("TeamSpeak3-Client-linux_amd64/ts3client_runscript.sh", Script);
    const Origin teamSpeak{"TeamSpeak 3", "TeamSpeak 3"};
    const QList<FoundGame> expected{
        {field::TeamSpeak,
         home.path(".local/share/TeamSpeak3-Client-linux_amd64/ts3client_runscript.sh"),
         teamSpeak,
         {}},
        {field::TeamSpeak,
         home.path("TeamSpeak3-Client-linux_amd64/ts3client_runscript.sh"),
         teamSpeak,
         {}},
    };
    EXPECT_EQ(findNativeGames({home.root(), {}, {}}).games, expected);
}

TEST(NativeBuilds, HostilePlacesGiveNoGames) {
    const QString menu = QStringLiteral(".local/share/applications/OldUnreal-UT.desktop");
    const QString game = QStringLiteral("Games/UT/System64/ut-bin-amd64");
    const std::pair<const char *, std::function<void(const Tree &)>> cases[] = {
        {"a menu entry over its size",
         [&](const Tree &h) {
             h.write(menu, menuEntry(h.path(game)) + QByteArray(70 * 1024, '#'), false);
         }},
        {"a menu entry of garbage",
         [&](const Tree &h) {
             h.write(menu, QByteArray(5000, '\xfe'));
         }},
        {"an unclosed quote",
         [&](const Tree &h) {
             h.write(menu, menuEntry("\"" + h.path(game)), false);
         }},
        {"Exec in another group",
         [&](const Tree &h) {
             h.write(menu, "[Desktop Action Play]\nExec=" + h.path(game).toUtf8() + "\n", false);
         }},
        {"a menu entry a folder",
         [&](const Tree &h) {
             QDir().mkpath(h.path(menu));
         }},
        {"a relative Exec without Path",
         [&](const Tree &h) {
             h.write(menu, menuEntry("ut-bin-amd64"), false);
         }},
        {"a folder link loop",
         [](const Tree &h) {
             h.link(h.path(".local/share/OldUnreal/UT2004"), ".local/share/OldUnreal/UT2004");
         }},
        {"a runscript not executable",
         [](const Tree &h) {
             h.write("TeamSpeak3-Client-linux_amd64/ts3client_runscript.sh", Script, false);
         }},
        {"a dangling Flatpak export",
         [](const Tree &h) {
             h.link("../../app/com.teamspeak.TeamSpeak/current/active/export/bin/x",
                    ".local/share/flatpak/exports/bin/com.teamspeak.TeamSpeak");
         }},
        {"an executable that is a folder",
         [](const Tree &h) {
             QDir().mkpath(h.path(".local/share/OldUnreal/UnrealTournament/System64/ut-bin-amd64"));
         }},
    };
    for (const auto &[name, layOut] : cases) {
        Tree home;
        home.write(game, Elf);
        layOut(home);
        EXPECT_EQ(findNativeGames({home.root(), {}, {}}).games, QList<FoundGame>()) << name;
    }
}

} // namespace
} // namespace vorbix::games
