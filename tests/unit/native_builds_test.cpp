// The native Linux builds in a fake home and a fake system root: the OldUnreal
// installers' folders and menu entries, TeamSpeak 3's client folders, and TeamSpeak's
// Flatpaks deployed as Flatpak deploys an app (its files, "active" and "current" links, the
// exported launcher a link into them) with the AppStream data of Flathub's builds.

#include "common/games/known_games.h"
#include "common/games/native_builds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

namespace vorbix::games {

// Googletest finds this printer by argument-dependent lookup, so it must sit in FoundGame's own
// namespace; in the unnamed namespace below, the lookup would miss it. A failed comparison then
// shows field, path and English origin. The fourth member is not printed.
void PrintTo(const FoundGame &game, std::ostream *out) {
    *out << game.field << " " << game.path.toStdString() << " ["
         << game.origin.english.toStdString() << "]";
}

namespace {

// A temporary folder that stands for a home or a system root. The folder is removed with the
// object, so a Tree has to outlive the search that reads it.
class Tree {
public:
    // The root is kept in canonical form because expected results are compared as text. If the
    // temporary folder is itself reached through a link, a path with its links resolved would
    // otherwise differ from what path() builds.
    Tree()
        : root_(QFileInfo(dir_.path()).canonicalFilePath()) {}

    QString path(const QString &relative) const { return root_ + QLatin1Char('/') + relative; }
    QString root() const { return root_; }

    // Creates missing parent folders and replaces a file already there. ASSERT_TRUE leaves only
    // this function, so the calling test goes on after a failure. The owner's execute bit is set
    // unless the caller passes false, which plain data files and the not-executable cases do.
    void write(const QString &relative, const QByteArray &bytes, bool executable = true) const {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
        file.write(bytes);
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
    }

    // The target comes first and is stored as given: a relative one resolves from the folder that
    // holds the link, not from the root, and it need not exist. An existing name at the link's
    // place makes the call fail.
    void link(const QString &target, const QString &relative) const {
        QDir().mkpath(QFileInfo(path(relative)).path());
        ASSERT_TRUE(QFile::link(target, path(relative))) << relative.toStdString();
    }

private:
    // Must stay declared before root_: members are initialised in declaration order, and root_ is
    // computed from dir_.
    QTemporaryDir dir_;
    QString root_;
};

const QByteArray Script = "#!/bin/sh\nexit 0\n";
// The literal is split after \x7f because E is a hex digit and would be read as part of the
// escape.
const QByteArray Elf = "\x7f"
                       "ELF\2\1\1";

// Builds an entry with exec put in verbatim, so a caller that needs quotes or escapes supplies
// them. Path= is left out when empty, which leaves a relative Exec with no folder to start from.
QByteArray menuEntry(const QString &exec, const QString &path = {}) {
    QByteArray entry = "[Desktop Entry]\nVersion=1.0\nType=Application\nName=Unreal Tournament\n"
                       "Exec=" +
                       exec.toUtf8() + "\n";
    if (!path.isEmpty())
        entry += "Path=" + path.toUtf8() + "\n";
    // The second group has an Exec= of its own, naming a program that is not laid out. A reader
    // that let later groups override the first would lose the game.
    return entry + "Icon=ut\nTerminal=false\nCategories=Game;\n\n"
                   "[Desktop Action Editor]\nName=Editor\nExec=/nowhere/ucc-bin\n";
}

void layOutEveryPlace(const Tree &home, const Tree &root) {
    const QString oldUnreal = QStringLiteral(".local/share/OldUnreal/");
    home.write(oldUnreal + "UnrealTournament/System64/ut-bin-amd64", Elf);
    home.write(oldUnreal + "UnrealTournament/System/ut-bin", Elf);
    // Without the execute bit this name has to be passed over, so the expected build in this
    // folder is ut2004-bin-linux-amd64.
    home.write(oldUnreal + "UT2004/System/UT2004", "not executable", false);
    home.write(oldUnreal + "UT2004/System/ut2004-bin-linux-amd64", Elf);

    const QString menu = QStringLiteral(".local/share/applications/");
    home.write("Games/Unreal Tournament/System64/ut-bin-amd64", Elf);
    // The folder name holds a space, so the program is quoted, and %U follows it as an argument
    // that must not end up in the path.
    home.write(
        menu + "OldUnreal-UnrealTournament.desktop",
        menuEntry("\"" + home.path("Games/Unreal Tournament/System64/ut-bin-amd64") + "\" %U",
                  home.path("Games/Unreal Tournament/System64")),
        false);
    home.write("Games/UT2004/System/UT2004", Elf);
    home.write("Games/UT2004/System/ut2004-launcher", Script);
    // A relative Exec, resolved against Path=. It names ut2004-launcher, yet the expected result
    // is UT2004 beside it: the entry leads to the folder, and the build is then chosen there.
    home.write(menu + "OldUnreal-UT2004.desktop",
               menuEntry("./ut2004-launcher", home.path("Games/UT2004/System")), false);
    // Points at a build already found in the OldUnreal folder; the expected list holds that path
    // once.
    home.write(menu + "OldUnreal-Repeat.desktop",
               menuEntry(home.path(oldUnreal + "UT2004/System/ut2004-bin-linux-amd64")), false);
    // A real executable named by an OldUnreal- entry, but not a game's program, so nothing is
    // expected from it.
    root.write("usr/bin/ut-helper", Script);
    home.write(menu + "OldUnreal-Other.desktop", menuEntry(root.path("usr/bin/ut-helper")), false);
    // The target exists, written just below, but the file name lacks the OldUnreal- prefix. The
    // only result expected from that game folder is the System64 build.
    home.write(menu + "Other-UT.desktop",
               menuEntry(home.path("Games/Unreal Tournament/System/ut-bin")), false);
    home.write("Games/Unreal Tournament/System/ut-bin", Elf);

    home.write("TeamSpeak3-Client-linux_amd64/ts3client_runscript.sh", Script);
    root.write("opt/teamspeak3-client/ts3client_runscript.sh", Script);
}

TEST(NativeBuilds, FindsEachKnownPlaceInItsOrder) {
    Tree home;
    Tree root;
    layOutEveryPlace(home, root);
    const Origin oldUnreal{"OldUnreal", "OldUnreal"};
    const Origin teamSpeak{"TeamSpeak 3", "TeamSpeak 3"};
    // Order is part of the check: the OldUnreal folders, then the menu entries, then TeamSpeak.
    // UT2004 precedes Unreal Tournament among the entries, as in a case-sensitive sort of their
    // file names, where the T of OldUnreal-UT2004 comes before the n of
    // OldUnreal-UnrealTournament.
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

    const Finds finds = findNativeGames({home.root(), {}, root.root()});
    EXPECT_EQ(finds.games, (inHome + QList{systemTeamSpeak}));
    EXPECT_TRUE(finds.folders.isEmpty());
    // Without a system root nothing outside the home is read.
    EXPECT_EQ(findNativeGames({home.root(), {}, {}}).games, inHome);
}

// Flathub's AppStream data of the two apps: com.teamspeak.TeamSpeak3's, and
// com.teamspeak.TeamSpeak's now and in its TeamSpeak 3 days.
QByteArray appStream(const char *app, const char *name, const QByteArray &releases) {
    // The releases go in verbatim, so each block brings its own indentation and final newline.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<component type=\"desktop-application\">\n  <id>") +
           app + "</id>\n  <launchable type=\"desktop-id\">" + app +
           ".desktop</launchable>\n  <name>" + name +
           "</name>\n  <summary>TeamSpeak VoIP application</summary>\n"
           "  <metadata_license>CC0-1.0</metadata_license>\n"
           "  <developer_name>TeamSpeak Systems, Inc.</developer_name>\n"
           "  <content_rating type=\"oars-1.1\">\n"
           "    <content_attribute id=\"social-chat\">intense</content_attribute>\n"
           "  </content_rating>\n  <releases>\n" +
           releases + "  </releases>\n</component>\n";
}
const QByteArray teamSpeak3Releases = "    <release version=\"3.6.2\" date=\"2023-09-21\"/>\n"
                                      "    <release version=\"3.6.1\" date=\"2023-07-24\"/>\n";
// The newest release stands first and decides the label: 6.0.0-beta2 gives "TeamSpeak 6" although
// a 5.0.0 release follows. It also has a child element, unlike the self-closed ones.
const QByteArray teamSpeak6Releases =
    "    <release version=\"6.0.0-beta2\" date=\"2025-01-21\">\n"
    "      <description></description>\n    </release>\n"
    "    <release version=\"5.0.0-beta77\" date=\"2024-01-10\"/>\n";
const QByteArray teamSpeak5Releases =
    "    <release version=\"5.0.0-beta77\" date=\"2024-01-10\"/>\n"
    "    <release version=\"5.0.0-beta76\" date=\"2023-11-12\"/>\n";
// Paired with the id com.teamspeak.TeamSpeak below, so 3.5.6 has to make it a TeamSpeak 3 despite
// the id.
const QByteArray oldTeamSpeak3Releases = "    <release version=\"3.5.6\" date=\"2020-11-25\"/>\n";

struct Deployment {
    const char *installation; // "~/..." in the home, else below the system root
    const char *app;
    QByteArray appStream; // empty: none
    // What follows the app id and a dot in the file name; one case sets metainfo.xml to cover the
    // other name.
    const char *appStreamName = "appdata.xml";
};

// An app as Flatpak deploys it: its commit's folder with metadata, files and export, the
// "active" and "current" links, and the launcher exported as a link into the active commit.
void deploy(const Tree &tree, const QString &installation, const Deployment &app) {
    const QString id = QString::fromLatin1(app.app);
    // The last folder is the commit, and the "active" link below must name the same one.
    const QString commit = installation + "/app/" + id + "/x86_64/stable/3b9f2a7c/";
    tree.write(commit + "metadata",
               "[Application]\nname=" + id.toUtf8() +
                   "\nruntime=org.freedesktop.Platform/x86_64/24.08\n"
                   "sdk=org.freedesktop.Sdk/x86_64/24.08\n\n[Context]\nshared=network;ipc;\n"
                   "sockets=x11;pulseaudio;\ndevices=dri;\n",
               false);
    tree.write(commit + "export/bin/" + id,
               "#!/bin/sh\nexec /usr/bin/flatpak run --branch=stable --arch=x86_64 " + id.toUtf8() +
                   " \"$@\"\n");
    if (!app.appStream.isEmpty())
        tree.write(commit + "files/share/metainfo/" + id + "." + app.appStreamName, app.appStream,
                   false);
    tree.link("3b9f2a7c", installation + "/app/" + id + "/x86_64/stable/active");
    tree.link("x86_64/stable", installation + "/app/" + id + "/current");
    // From exports/bin, ../.. is the installation. The chain then runs through current to
    // x86_64/stable, through active to 3b9f2a7c, and ends at the launcher written above. Every
    // link is relative, so it holds under any temporary root.
    tree.link("../../app/" + id + "/current/active/export/bin/" + id,
              installation + "/exports/bin/" + id);
}

// TeamSpeak 3 fills the field first: the community's server is a TeamSpeak 3 one. TeamSpeak 5
// and 6 join it too, so they follow, named for what they are.
TEST(NativeBuilds, TeamSpeak3FlatpaksBeforeTeamSpeak5And6) {
    const QByteArray teamSpeak3 =
        appStream("com.teamspeak.TeamSpeak3", "TeamSpeak 3", teamSpeak3Releases);
    // The name says TeamSpeak5 here as in the TeamSpeak 5 data, so the "TeamSpeak 6" expected
    // below can only come from the releases.
    const QByteArray teamSpeak6 =
        appStream("com.teamspeak.TeamSpeak", "TeamSpeak5", teamSpeak6Releases);
    const QByteArray teamSpeak5 =
        appStream("com.teamspeak.TeamSpeak", "TeamSpeak5", teamSpeak5Releases);
    const QByteArray oldTeamSpeak =
        appStream("com.teamspeak.TeamSpeak", "TeamSpeak", oldTeamSpeak3Releases);
    // $HOME and $ROOT are filled in inside the loop, since each case gets new temporary folders.
    // The expected path is the exported link itself, not the commit's file it leads to.
    const char *const user3 = "$HOME/.local/share/flatpak/exports/bin/com.teamspeak.TeamSpeak3";
    const char *const user = "$HOME/.local/share/flatpak/exports/bin/com.teamspeak.TeamSpeak";
    const char *const system3 = "$ROOT/var/lib/flatpak/exports/bin/com.teamspeak.TeamSpeak3";
    const char *const system = "$ROOT/var/lib/flatpak/exports/bin/com.teamspeak.TeamSpeak";
    struct Case {
        const char *what;
        QList<Deployment> deployments;
        QList<std::pair<const char *, const char *>> found; // launcher, origin
        // Relative to the home; empty means no data home is passed and .local/share applies.
        const char *dataHome = "";
        bool systemRoot = true;
    };
    // Deployments are often listed in another order than the results, so creation order cannot
    // explain a pass. Results go by version first, TeamSpeak 3 ahead of the rest, and then the
    // player's installation ahead of the system's.
    const Case cases[] = {
        {"TeamSpeak 3's Flatpak for the player",
         {{"~/.local/share/flatpak", "com.teamspeak.TeamSpeak3", teamSpeak3}},
         {{user3, "Flatpak: TeamSpeak 3"}}},
        {"TeamSpeak 6 alone still fills the field",
         {{"~/.local/share/flatpak", "com.teamspeak.TeamSpeak", teamSpeak6}},
         {{user, "Flatpak: TeamSpeak 6"}}},
        {"TeamSpeak 5, its data named metainfo",
         {{"/var/lib/flatpak", "com.teamspeak.TeamSpeak", teamSpeak5, "metainfo.xml"}},
         {{system, "Flatpak: TeamSpeak 5"}}},
        {"the system's TeamSpeak 3 before the player's TeamSpeak 6",
         {{"~/.local/share/flatpak", "com.teamspeak.TeamSpeak", teamSpeak6},
          {"/var/lib/flatpak", "com.teamspeak.TeamSpeak3", teamSpeak3}},
         {{system3, "Flatpak: TeamSpeak 3"}, {user, "Flatpak: TeamSpeak 6"}}},
        {"com.teamspeak.TeamSpeak at a 3.x release is TeamSpeak 3, the player's first",
         {{"/var/lib/flatpak", "com.teamspeak.TeamSpeak3", teamSpeak3},
          {"~/.local/share/flatpak", "com.teamspeak.TeamSpeak", oldTeamSpeak}},
         {{user, "Flatpak: TeamSpeak 3"}, {system3, "Flatpak: TeamSpeak 3"}}},
        {"without AppStream data: no version told, after TeamSpeak 3",
         {{"~/.local/share/flatpak", "com.teamspeak.TeamSpeak", {}},
          {"~/.local/share/flatpak", "com.teamspeak.TeamSpeak3", teamSpeak3}},
         {{user3, "Flatpak: TeamSpeak 3"}, {user, "Flatpak: TeamSpeak"}}},
        {"every one at once",
         {{"~/.local/share/flatpak", "com.teamspeak.TeamSpeak", teamSpeak6},
          {"~/.local/share/flatpak", "com.teamspeak.TeamSpeak3", teamSpeak3},
          {"/var/lib/flatpak", "com.teamspeak.TeamSpeak", teamSpeak6},
          {"/var/lib/flatpak", "com.teamspeak.TeamSpeak3", teamSpeak3}},
         {{user3, "Flatpak: TeamSpeak 3"},
          {system3, "Flatpak: TeamSpeak 3"},
          {user, "Flatpak: TeamSpeak 6"},
          {system, "Flatpak: TeamSpeak 6"}}},
        {"the player's installation follows XDG_DATA_HOME",
         {{"~/data/flatpak", "com.teamspeak.TeamSpeak3", teamSpeak3},
          {"~/.local/share/flatpak", "com.teamspeak.TeamSpeak", teamSpeak6}},
         {{"$HOME/data/flatpak/exports/bin/com.teamspeak.TeamSpeak3", "Flatpak: TeamSpeak 3"}},
         "data"},
        {"without a system root only the player's installation",
         {{"/var/lib/flatpak", "com.teamspeak.TeamSpeak3", teamSpeak3},
          {"~/.local/share/flatpak", "com.teamspeak.TeamSpeak", teamSpeak6}},
         {{user, "Flatpak: TeamSpeak 6"}},
         "",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Tree home;
        Tree root;
        const QString dataHome = *c.dataHome ? home.path(c.dataHome) : QString();
        for (const Deployment &app : c.deployments) {
            const QString installation = QString::fromLatin1(app.installation);
            // The prefix picks the tree and is cut off, as Tree takes relative paths:
            // "~/data/flatpak" becomes data/flatpak in the home, "/var/lib/flatpak" becomes
            // var/lib/flatpak in the root.
            if (installation.startsWith("~/"))
                deploy(home, installation.mid(2), app);
            else
                deploy(root, installation.mid(1), app);
        }
        QList<FoundGame> expected;
        for (const auto &[launcher, origin] : c.found)
            expected << FoundGame{
                field::TeamSpeak,
                QString(launcher).replace("$HOME", home.root()).replace("$ROOT", root.root()),
                {origin, origin},
                {}};
        // With systemRoot false the root's deployment still exists on disk, but an empty string is
        // passed for it, so its launcher must not appear.
        EXPECT_EQ(
            findNativeGames({home.root(), {}, c.systemRoot ? root.root() : QString(), dataHome})
                .games,
            expected);
    }
}

// A menu entry's Exec= and Path= read as the desktop writes them: the
// string escapes, then the quoting of Exec='s arguments.
TEST(NativeBuilds, AMenuEntryReadsAsTheDesktopWritesIt) {
    struct Case {
        const char *what;
        QByteArray entry;
        const char *exec;
        const char *program;
        const char *path;
    };
    // The quoted case passes two layers. The file holds \\" before UT; the string escapes turn
    // that into \", which exec keeps, and unquoting leaves a bare " in program. An unknown escape
    // such as \q loses its backslash. The no-break and ideographic spaces must survive, so
    // trimming may not strip all Unicode blanks.
    const Case cases[] = {
        {"plain", "[Desktop Entry]\nExec=/opt/ut/ut-bin %U\nPath=/opt/ut\n", "/opt/ut/ut-bin %U",
         "/opt/ut/ut-bin", "/opt/ut"},
        {"blanks around the = and the line",
         " [Desktop Entry] \n\tExec \t= \t/opt/ut/ut-bin\t\r\nPath = /opt/ut \r\n",
         "/opt/ut/ut-bin", "/opt/ut/ut-bin", "/opt/ut"},
        {"a folder that ends in a no-break space and starts with an ideographic one",
         "[Desktop Entry]\nPath=\xe3\x80\x80/Hry/UT\xc2\xa0\n", "", "",
         "\xe3\x80\x80/Hry/UT\xc2\xa0"},
        {"string escapes", "[Desktop Entry]\nPath=\\s/Hry\\tUT\\\\x\\n\\r\\q\n", "", "",
         " /Hry\tUT\\x\n\rq"},
        {"a quoted program with its reserved characters escaped",
         "[Desktop Entry]\nExec=\"/Hry/\\\\\"UT\\\\\" \\\\$1\\\\`/ut-bin\" -log\n",
         "\"/Hry/\\\"UT\\\" \\$1\\`/ut-bin\" -log", "/Hry/\"UT\" $1`/ut-bin", ""},
        {"a quote left open", "[Desktop Entry]\nExec=\"/Hry/ut-bin -log\n", "\"/Hry/ut-bin -log",
         "", ""},
        {"another group's keys", "[Desktop Entry]\nPath=/a\n[Desktop Action X]\nPath=/b\nExec=/c\n",
         "", "", "/a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const DesktopEntry entry = parseDesktopEntry(c.entry);
        EXPECT_EQ(entry.exec, QString::fromUtf8(c.exec));
        // Fed with the parsed exec, not the raw line, since the string escapes must be undone
        // before the quoting. An open quote keeps exec whole but gives no program.
        EXPECT_EQ(programOfExec(entry.exec), QString::fromUtf8(c.program));
        EXPECT_EQ(entry.path, QString::fromUtf8(c.path));
    }
}

// Both copies are expected, not just the first, with .local/share ahead of the home folder itself.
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
             // The entry is valid and the 71,680 added bytes form a single # comment line, so size
             // alone is what rules it out.
             h.write(menu, menuEntry(h.path(game)) + QByteArray(70 * 1024, '#'), false);
         }},
        {"a menu entry of garbage",
         [&](const Tree &h) {
             // The byte 0xfe never occurs in valid UTF-8, and 5000 of them stay well below the
             // oversized case.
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
             // The link's target is its own path, so resolving it can never reach a folder.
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
             // Folders normally carry execute bits, so a check of permissions alone would accept
             // this one.
             QDir().mkpath(h.path(".local/share/OldUnreal/UnrealTournament/System64/ut-bin-amd64"));
         }},
    };
    for (const auto &[name, layOut] : cases) {
        Tree home;
        // A runnable build is present in every case, in a folder that only a menu entry could
        // point to. An empty result therefore shows that the entry was turned down, not that the
        // game was missing.
        home.write(game, Elf);
        layOut(home);
        EXPECT_EQ(findNativeGames({home.root(), {}, {}}).games, QList<FoundGame>()) << name;
    }
}

} // namespace
} // namespace vorbix::games
