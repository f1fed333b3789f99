// Heroic's records on any bytes, read as installed.json, as a game's GamesConfig file and as
// config.json: reading never crashes, reads the same twice, keeps only installs whose app
// name stays in GamesConfig and whose folder is absolute, and only variables a process can
// take; the defaults alone always read; a prefix written as Heroic writes it reads back.
#include "common/games/heroic.h"
#include "fuzz/fuzz_support.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using vorbix::fuzz::require;
using namespace vorbix::games;

const QString AppName = QStringLiteral("1207658692");
const QString Home = QStringLiteral("/home/player");

void checkInstalls(const QByteArray &bytes) {
    const QList<HeroicInstall> installs = parseHeroicInstalls(bytes);
    require(parseHeroicInstalls(bytes) == installs, "installed.json reads the same twice");
    for (const HeroicInstall &install : installs) {
        require(!install.appName.isEmpty() && !install.appName.contains(QLatin1Char('/')),
                "an app name names a file in GamesConfig");
        require(QDir::isAbsolutePath(install.installPath) &&
                    QDir::cleanPath(install.installPath) == install.installPath,
                "an install folder is absolute and clean");
    }
}

void checkVariables(const HeroicSettings &settings) {
    for (const auto &[name, value] : settings.environment)
        require(!name.isEmpty() && !name.contains(QLatin1Char('=')) && !name.contains(QChar()) &&
                    !value.contains(QChar()),
                "a variable's name and value fit a process's environment");
}

void checkSettings(const QByteArray &bytes) {
    const std::optional<HeroicSettings> settings = parseHeroicSettings(bytes, bytes, AppName, Home);
    require(parseHeroicSettings(bytes, bytes, AppName, Home) == settings,
            "a game's settings read the same twice");
    if (settings)
        checkVariables(*settings);
    const std::optional<HeroicSettings> defaults =
        parseHeroicSettings(std::nullopt, bytes, AppName, Home);
    require(defaults.has_value(), "a game without settings of its own takes the defaults");
    checkVariables(*defaults);
}

// Any text as a prefix, written with JSON's escapes as JSON.stringify writes it.
void checkPrefixRoundTrip(const QByteArray &bytes) {
    const QString prefix = QLatin1Char('/') + QString::fromUtf8(bytes).remove(QLatin1Char('~'));
    const QJsonObject game{{QStringLiteral("winePrefix"), prefix}};
    const QByteArray written =
        QJsonDocument(QJsonObject{{AppName, game}, {QStringLiteral("version"), "v0"}}).toJson();
    const std::optional<HeroicSettings> settings =
        parseHeroicSettings(written, QByteArray(), AppName, Home);
    require(settings && settings->winePrefix == prefix, "a prefix written by Heroic reads back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = vorbix::fuzz::bytesOf(data, size);
    checkInstalls(bytes);
    checkSettings(bytes);
    checkPrefixRoundTrip(bytes);
    return 0;
}
