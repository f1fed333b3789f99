#pragma once

#include "common/games/known_games.h"
#include "common/launcher.h"

#include <QString>

#include <array>

namespace vorbix::settings {

// data.dat in the app folder: the executable paths, the two options and the two
// flags of the update check. Values are plain text, compared exactly.
inline const QString File = QStringLiteral("data.dat");
inline const QString PathSection = QStringLiteral("Setting");
inline const QString SoundsSection = QStringLiteral("Sounds");
inline const QString TransparencySection = QStringLiteral("Transparency");
inline const QString EnabledKey = QStringLiteral("enabled");
inline const QString FirstKey = QStringLiteral("first");
inline const QString NotShowKey = QStringLiteral("notshow");
// The player's choice of Wine for Windows games, a section of its own that the
// save leaves alone; set by hand, empty or missing means "wine" from PATH.
inline const QString WineSection = QStringLiteral("Wine");
inline const QString WineCommandKey = QStringLiteral("command");

// The caption of a path field whose path was never chosen.
inline const QString Placeholder = PathPlaceholder;

// The path keys are those of games::pathFields(), in its order (the order of the load and
// of the save); the first four are read before the progress step between them.
inline constexpr std::size_t PathCount = 9;
inline constexpr std::size_t PathsBeforeProgressStep = 4;

// An option is off only when stored as exactly "0".
inline bool optionOn(const QString &stored) {
    return stored != QLatin1String("0");
}
inline QString optionValue(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// What the save writes; paths indexed like games::pathFields().
struct Values {
    std::array<QString, PathCount> paths;
    bool sounds = true;
    bool transparency = true;
};

// The player's choice of Wine in the app folder's data.dat, read anew at each call so
// that an edit takes effect at the next start.
QString currentWineCommand();

class Store {
public:
    explicit Store(QString path);

    QString readPath(const games::PathField &field) const;
    bool soundsOn() const;
    bool transparencyOn() const;
    // "true" until the settings have been saved once.
    QString first() const;
    QString notShow() const;
    QString wineCommand() const;

    // Every key in its order, then first = "false". Throws IniWriteError at the
    // first write that fails; keys written before it stay written.
    void save(const Values &values) const;
    void writeNotShow(bool notShow) const; // throws IniWriteError

private:
    QString path_;
};

} // namespace vorbix::settings
