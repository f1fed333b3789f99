#include "common/update_files.h"

#include "common/ini_file.h"
#include "common/version.h"

#include <QDir>

namespace vorbix::update_files {

namespace {

const QString NotAvailable = QStringLiteral("n/a");
const QString True = QStringLiteral("true");
const QString False = QStringLiteral("false");

QString readSetting(const QString &path, const QString &key, const QString &defaultValue) {
    return IniFile(path).read(Section, key, defaultValue);
}

} // namespace

Manifest readManifestForClient(const QString &path) {
    return {readSetting(path, QStringLiteral("ver"), QString::fromLatin1(ClientVersion)),
            readSetting(path, QStringLiteral("new1"), NotAvailable),
            readSetting(path, QStringLiteral("new2"), NotAvailable)};
}

QString readVersionForUpdater(const QString &path) {
    return readSetting(path, QStringLiteral("ver"), NotAvailable);
}

bool readUpdatePending(const QString &path) {
    return readSetting(path, QStringLiteral("ready"), False) == True;
}

void writeUpdatePending(const QString &path, bool pending) {
    IniFile(path).write(Section, QStringLiteral("ready"), pending ? True : False);
}

FileList readFileList(const QString &path) {
    FileList list;
    for (int slot = 0; slot < ListSlots; ++slot)
        list.names[slot] = readSetting(path, QStringLiteral("file%1").arg(slot), Vacant);
    list.ok = readSetting(path, QStringLiteral("ok"), False);
    return list;
}

bool isVacant(const QString &name) {
    return name == Vacant;
}

bool isSafeName(const QString &name) {
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')))
        return false;
    // Either separator may divide the parts: a list is written for both platforms.
    QString parts = name;
    parts.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return !parts.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

} // namespace vorbix::update_files
