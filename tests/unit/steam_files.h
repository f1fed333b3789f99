// Steam's records as the Steam client writes them, on Linux and on Windows alike:
// tab-indented text KeyValues, a key and its value on one line, separated by two tabs.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace vorbix::games::steamfiles {

struct LibraryEntry {
    QString path;
    QList<int> apps;
};

// steamapps/libraryfolders.vdf of today's Steam: one numbered block a library. A path is
// given as the file holds it (Windows' backslashes doubled, as Steam escapes them).
inline QByteArray libraryFolders(const QList<LibraryEntry> &libraries) {
    QByteArray text = "\"libraryfolders\"\n{\n";
    for (qsizetype n = 0; n < libraries.size(); ++n) {
        text += "\t\"" + QByteArray::number(n) + "\"\n\t{\n";
        text += "\t\t\"path\"\t\t\"" + libraries[n].path.toUtf8() + "\"\n";
        text += "\t\t\"label\"\t\t\"\"\n";
        text += "\t\t\"contentid\"\t\t\"4711080046913391253\"\n";
        text += "\t\t\"totalsize\"\t\t\"" + QByteArray(n == 0 ? "0" : "500068036608") + "\"\n";
        text += "\t\t\"update_clean_bytes_tally\"\t\t\"2713914837\"\n";
        text += "\t\t\"time_last_update_corruption\"\t\t\"0\"\n";
        text += "\t\t\"apps\"\n\t\t{\n";
        for (int app : libraries[n].apps)
            text += "\t\t\t\"" + QByteArray::number(app) + "\"\t\t\"730015744\"\n";
        text += "\t\t}\n\t}\n";
    }
    return text + "}\n";
}

// The same file as Steam wrote it before 2021: numbered paths beside two statistics keys.
inline QByteArray oldLibraryFolders(const QStringList &paths) {
    QByteArray text = "\"LibraryFolders\"\n{\n";
    text += "\t\"TimeNextStatsReport\"\t\t\"1609459200\"\n";
    text += "\t\"ContentStatsID\"\t\t\"-3186212393420358232\"\n";
    for (qsizetype n = 0; n < paths.size(); ++n)
        text += "\t\"" + QByteArray::number(n + 1) + "\"\t\t\"" + paths[n].toUtf8() + "\"\n";
    return text + "}\n";
}

inline const QByteArray LinuxLauncher = "/home/player/.local/share/Steam/ubuntu12_32/steam";

// steamapps/appmanifest_<appid>.acf; launcher: the Steam program that installed it, as the
// file holds it.
inline QByteArray appManifest(int appId, const QString &name, const QByteArray &stateFlags,
                              const QString &installDir,
                              const QByteArray &launcher = LinuxLauncher) {
    const QByteArray id = QByteArray::number(appId);
    QByteArray text = "\"AppState\"\n{\n";
    text += "\t\"appid\"\t\t\"" + id + "\"\n";
    text += "\t\"universe\"\t\t\"1\"\n";
    text += "\t\"LauncherPath\"\t\t\"" + launcher + "\"\n";
    text += "\t\"name\"\t\t\"" + name.toUtf8() + "\"\n";
    text += "\t\"StateFlags\"\t\t\"" + stateFlags + "\"\n";
    text += "\t\"installdir\"\t\t\"" + installDir.toUtf8() + "\"\n";
    text += "\t\"LastUpdated\"\t\t\"1700216393\"\n";
    text += "\t\"SizeOnDisk\"\t\t\"562154496\"\n";
    text += "\t\"StagingSize\"\t\t\"0\"\n";
    text += "\t\"buildid\"\t\t\"12604237\"\n";
    text += "\t\"LastOwner\"\t\t\"76561197960287930\"\n";
    text += "\t\"UpdateResult\"\t\t\"0\"\n";
    text += "\t\"BytesToDownload\"\t\t\"0\"\n";
    text += "\t\"BytesDownloaded\"\t\t\"0\"\n";
    text += "\t\"BytesToStage\"\t\t\"0\"\n";
    text += "\t\"BytesStaged\"\t\t\"0\"\n";
    text += "\t\"TargetBuildID\"\t\t\"0\"\n";
    text += "\t\"AutoUpdateBehavior\"\t\t\"0\"\n";
    text += "\t\"AllowOtherDownloadsWhileRunning\"\t\t\"0\"\n";
    text += "\t\"ScheduledAutoUpdate\"\t\t\"0\"\n";
    text += "\t\"InstalledDepots\"\n\t{\n";
    text += "\t\t\"" + QByteArray::number(appId + 1) + "\"\n\t\t{\n";
    text += "\t\t\t\"manifest\"\t\t\"4569574432410217302\"\n";
    text += "\t\t\t\"size\"\t\t\"562154496\"\n";
    text += "\t\t}\n\t}\n";
    text += "\t\"UserConfig\"\n\t{\n\t\t\"language\"\t\t\"english\"\n\t}\n";
    text += "\t\"MountedConfig\"\n\t{\n\t\t\"language\"\t\t\"english\"\n\t}\n";
    return text + "}\n";
}

} // namespace vorbix::games::steamfiles
