#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vorbix::games {

// What a Lutris game's YAML (games/<configpath>.yml) says of its start; empty texts
// where the file has no such key.
struct LutrisGameConfig {
    QString exe;         // game: exe, absolute or relative to the game's directory
    QString prefix;      // game: prefix
    QString wineVersion; // wine: version, a folder below runners/wine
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
std::optional<LutrisGameConfig> parseLutrisGameConfig(const QByteArray &bytes);
std::optional<BottleConfig> parseBottleConfig(const QByteArray &bytes);

} // namespace vorbix::games
