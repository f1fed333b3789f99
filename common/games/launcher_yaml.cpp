/*
 * Reads the YAML files of Lutris and Bottles into plain structs. Each public parser hands its
 * bytes and a reader function to parsed, which loads the document, requires a mapping at the top
 * and runs the reader on it. The readers and their helpers report a wrong shape by throwing, and
 * parsed turns that into an empty result, so a caller gets a whole config or none.
 */
#include "common/games/launcher_yaml.h"

#include <exception>
#include <yaml-cpp/yaml.h>

namespace vorbix::games {

namespace {

// The text of a scalar below node, empty when it is missing or null. A list or a map
// where a text belongs throws, which makes the whole file wrong.
QString textAt(const YAML::Node &node, const char *key) {
    const YAML::Node value = node[key];
    // The missing key must be tested first: yaml-cpp throws when a missing node is asked for its
    // type.
    if (!value || value.IsNull())
        return {};
    return QString::fromStdString(value.as<std::string>());
}

// A missing or null section is no fault and is returned as it is. A null one still counts as
// present for the callers' tests, but it has no entries and its keys read as missing, so "env:"
// with nothing behind it gives an empty environment.
YAML::Node mappingAt(const YAML::Node &node, const char *key) {
    const YAML::Node value = node[key];
    if (value && !value.IsNull() && !value.IsMap())
        throw YAML::Exception(YAML::Mark::null_mark(), "not a mapping");
    return value;
}

// An empty file loads as null, not as a mapping, and so is refused like a broken one.
YAML::Node documentOf(const QByteArray &bytes) {
    YAML::Node document = YAML::Load(bytes.toStdString());
    if (!document.IsMap())
        throw YAML::Exception(YAML::Mark::null_mark(), "not a mapping");
    return document;
}

// A variable without a value is left out, as Lutris sets none for it.
QList<QPair<QString, QString>> environmentOf(const YAML::Node &system) {
    QList<QPair<QString, QString>> environment;
    const YAML::Node env = mappingAt(system, "env");
    if (!env)
        return environment;
    for (const auto &entry : env) {
        // Stricter than textEntriesAt: a list or mapping as a value refuses the whole file. With
        // "A: 1" and "B:" the result holds only A, because B is null.
        if (!entry.first.IsScalar() || (!entry.second.IsScalar() && !entry.second.IsNull()))
            throw YAML::Exception(YAML::Mark::null_mark(), "not a variable");
        if (entry.second.IsScalar())
            environment << qMakePair(QString::fromStdString(entry.first.as<std::string>()),
                                     QString::fromStdString(entry.second.as<std::string>()));
    }
    return environment;
}

// Each section may be absent on its own; its members then keep their empty defaults, so a file
// with only a system section is still valid.
LutrisConfig lutrisConfigOf(const YAML::Node &document) {
    const YAML::Node game = mappingAt(document, "game");
    const YAML::Node wine = mappingAt(document, "wine");
    const YAML::Node system = mappingAt(document, "system");
    LutrisConfig config;
    if (game) {
        config.exe = textAt(game, "exe");
        config.prefix = textAt(game, "prefix");
        config.arch = textAt(game, "arch");
    }
    if (wine) {
        config.wineVersion = textAt(wine, "version");
        config.customWinePath = textAt(wine, "custom_wine_path");
    }
    if (system)
        config.environment = environmentOf(system);
    return config;
}

// The node itself may be missing, as Parameters can be, and looking up a key in a missing node
// throws; hence the test before textAt. A null or empty text takes the fallback as well.
QString textOr(const YAML::Node &node, const char *key, const QString &fallback) {
    const QString text = node ? textAt(node, key) : QString();
    return text.isEmpty() ? fallback : text;
}

// The entries of a mapping of texts. One whose value is no text (null, a list, a mapping)
// is left out: Bottles skips it when it starts a program.
QList<QPair<QString, QString>> textEntriesAt(const YAML::Node &document, const char *key) {
    QList<QPair<QString, QString>> entries;
    const YAML::Node mapping = mappingAt(document, key);
    if (!mapping)
        return entries;
    // Only the value is checked here. A key that is itself a list or a mapping throws in the
    // conversion and refuses the file.
    for (const auto &entry : mapping)
        if (entry.second.IsScalar())
            entries.append({QString::fromStdString(entry.first.as<std::string>()),
                            QString::fromStdString(entry.second.as<std::string>())});
    return entries;
}

QList<BottleProgram> bottleProgramsOf(const YAML::Node &document) {
    QList<BottleProgram> programs;
    const YAML::Node listed = mappingAt(document, "External_Programs");
    if (!listed)
        return programs;
    for (const auto &entry : listed) {
        // A program must be a mapping, and even a null entry refuses the whole bottle. A missing
        // name or path inside it is allowed and leaves that text empty. The key the program is
        // listed under is not kept.
        if (!entry.second.IsMap())
            throw YAML::Exception(YAML::Mark::null_mark(), "not a mapping");
        programs << BottleProgram{textAt(entry.second, "name"), textAt(entry.second, "path")};
    }
    return programs;
}

BottleConfig bottleConfigOf(const YAML::Node &document) {
    const YAML::Node custom = document["Custom_Path"];
    const YAML::Node parameters = mappingAt(document, "Parameters");
    BottleConfig config;
    config.name = textAt(document, "Name");
    config.path = textAt(document, "Path");
    // Missing or null counts as false. Text that YAML does not know as a boolean makes the
    // conversion throw, so the bottle is refused rather than its path misread as relative.
    config.customPath = custom && !custom.IsNull() && custom.as<bool>();
    config.runner = textAt(document, "Runner");
    // The fallback is the member's own initial value, so the defaults for arch, language and sync
    // are kept in one place, the declaration of BottleConfig.
    config.arch = textOr(document, "Arch", config.arch);
    config.language = textOr(document, "Language", config.language);
    config.sync = textOr(parameters, "sync", config.sync);
    config.environmentVariables = textEntriesAt(document, "Environment_Variables");
    config.dllOverrides = textEntriesAt(document, "DLL_Overrides");
    config.programs = bottleProgramsOf(document);
    return config;
}

QString placeholderPathOf(const YAML::Node &document) {
    return textAt(document, "Path");
}

// yaml-cpp reports every fault as an exception: a tab in an indent, a cut, a deep nest.
template <typename Config, typename Read>
std::optional<Config> parsed(const QByteArray &bytes, Read read) {
    // Loading and reading both happen inside the try, so syntax errors and wrong shapes end the
    // same way. A config that was half filled when the exception came is dropped with it.
    try {
        return read(documentOf(bytes));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<LutrisConfig> parseLutrisConfig(const QByteArray &bytes) {
    return parsed<LutrisConfig>(bytes, lutrisConfigOf);
}

std::optional<BottleConfig> parseBottleConfig(const QByteArray &bytes) {
    return parsed<BottleConfig>(bytes, bottleConfigOf);
}

// Unlike the other two parsers, which leave a missing key as empty text, this one gives no result
// without a Path, since the path is all a placeholder has to tell.
std::optional<QString> parseBottlePlaceholder(const QByteArray &bytes) {
    const std::optional<QString> path = parsed<QString>(bytes, placeholderPathOf);
    return path && !path->isEmpty() ? path : std::nullopt;
}

} // namespace vorbix::games
