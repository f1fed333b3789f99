/*
 * Turns the user's home and environment into a Places, then builds data and config paths from it.
 * An XDG variable that is unset, empty or relative is stored as empty, and that emptiness selects
 * the folder in the home.
 */
#include "common/games/found_game.h"

#include <QDir>

namespace vorbix::games {

namespace {

// The XDG rule: a relative or empty value is ignored.
QString baseFolder(const char *variable) {
    const QString value = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
}

// An empty base with fallback /home/u/.local/share and relative "applications" gives
// /home/u/.local/share/applications.
QString below(const QString &base, const QString &fallback, const QString &relative) {
    return (base.isEmpty() ? fallback : base) + QLatin1Char('/') + relative;
}

} // namespace

Places Places::ofThisUser() {
    return {QDir::cleanPath(QDir::homePath()), qEnvironmentVariable("WINEPREFIX"),
            QStringLiteral("/"), baseFolder("XDG_DATA_HOME"), baseFolder("XDG_CONFIG_HOME")};
}

QString Places::inData(const QString &relative) const {
    return below(dataHome, inHome(QStringLiteral(".local/share")), relative);
}

QString Places::inConfig(const QString &relative) const {
    return below(configHome, inHome(QStringLiteral(".config")), relative);
}

} // namespace vorbix::games
