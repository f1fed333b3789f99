/*
 * Reads and writes the settings in data.dat as plain text. A Store keeps only the path and makes a
 * new IniFile for each call, so it caches no values itself, and each getter passes its own default
 * along with the key.
 */
#include "client/settings/settings_store.h"

#include "common/app_folder.h"
#include "common/ini_file.h"

namespace vorbix::settings {

namespace {

const QString On = QStringLiteral("1");
const QString True = QStringLiteral("true");
const QString False = QStringLiteral("false");

} // namespace

QString currentWineCommand() {
    return Store(AppFolder::file(File)).wineCommand();
}

Store::Store(QString path)
    : path_(std::move(path)) {}

QString Store::readPath(const games::PathField &field) const {
    return IniFile(path_).read(PathSection, QString::fromLatin1(field.settingsKey), Placeholder);
}

// The default is "1", so a missing key counts as on.
bool Store::soundsOn() const {
    return optionOn(IniFile(path_).read(SoundsSection, EnabledKey, On));
}

bool Store::transparencyOn() const {
    return optionOn(IniFile(path_).read(TransparencySection, EnabledKey, On));
}

QString Store::first() const {
    return IniFile(path_).read(PathSection, FirstKey, True);
}

QString Store::notShow() const {
    return IniFile(path_).read(PathSection, NotShowKey, False);
}

QString Store::wineCommand() const {
    return IniFile(path_).read(WineSection, WineCommandKey, QString());
}

// Fields and values are paired by index, so pathFields() must hold at least PathCount entries.
// "first" is written last: if an earlier write throws, it keeps its old value and the first-run
// prompt comes again at the next start.
void Store::save(const Values &values) const {
    const IniFile file(path_);
    const QList<games::PathField> &fields = games::pathFields();
    for (std::size_t i = 0; i < PathCount; ++i)
        file.write(PathSection, QString::fromLatin1(fields[qsizetype(i)].settingsKey),
                   values.paths[i]);
    file.write(SoundsSection, EnabledKey, optionValue(values.sounds));
    file.write(TransparencySection, EnabledKey, optionValue(values.transparency));
    file.write(PathSection, FirstKey, False);
}

void Store::writeNotShow(bool notShow) const {
    IniFile(path_).write(PathSection, NotShowKey, notShow ? True : False);
}

} // namespace vorbix::settings
