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
    QString path; // the executable, absolute
};

// What a bottle.yml says of the bottle.
struct BottleConfig {
    QString name;
    QString path; // relative to the bottles folder, absolute with customPath
    bool customPath = false;
    QString runner;
    QList<BottleProgram> programs; // in the file's order
};

// Empty for anything that is no YAML mapping of that shape (tabs, a cut, a key of
// the wrong kind); never throws.
std::optional<LutrisConfig> parseLutrisConfig(const QByteArray &bytes);
std::optional<BottleConfig> parseBottleConfig(const QByteArray &bytes);

} // namespace vorbix::games
