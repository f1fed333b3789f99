#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace vorbix::games {

// What one of Lutris's YAML files says: a game's games/<configpath>.yml, a runner's
// runners/<runner>.yml or system.yml (Lutris reads the same sections in each). Empty
// texts where the file has no such key.
struct LutrisConfig {
    QString exe;            // game: exe, absolute or relative to the game's directory
    QString prefix;         // game: prefix
    QString arch;           // game: arch: win32, win64 or auto
    QString wineVersion;    // wine: version
    QString customWinePath; // wine: custom_wine_path, for the version "custom"
    QList<QPair<QString, QString>> environment; // system: env, in the file's order

    bool operator==(const LutrisConfig &) const = default;
};

// A program a bottle lists under External_Programs.
struct BottleProgram {
    QString name;
    QString path; // the executable: absolute, or a drive path (C:\Program Files\...)

    bool operator==(const BottleProgram &) const = default;
};

// What a bottle.yml says of the bottle and of what Bottles sets when it starts a program.
struct BottleConfig {
    QString name;
    QString path; // relative to the bottles folder, absolute with customPath
    bool customPath = false;
    QString runner;                         // a folder below runners/, or "sys-..."
    QString arch = QStringLiteral("win64"); // Bottles' default where the key is missing
    QString language = QStringLiteral("sys");
    QString sync = QStringLiteral("wine"); // Parameters: sync
    // Environment_Variables and DLL_Overrides in the file's order; entries without a
    // text value are left out, as Bottles leaves them out.
    QList<QPair<QString, QString>> environmentVariables;
    QList<QPair<QString, QString>> dllOverrides;
    QList<BottleProgram> programs; // in the file's order

    bool operator==(const BottleConfig &) const = default;
};

// Empty for anything that is no YAML mapping of that shape (tabs, a cut, a key of
// the wrong kind); never throws.
std::optional<LutrisConfig> parseLutrisConfig(const QByteArray &bytes);
std::optional<BottleConfig> parseBottleConfig(const QByteArray &bytes);
// The Path of a placeholder.yml, which Bottles leaves in its bottles folder for a bottle
// kept elsewhere: the folder that holds that bottle's bottle.yml. Empty for a file
// without one.
std::optional<QString> parseBottlePlaceholder(const QByteArray &bytes);

} // namespace vorbix::games
