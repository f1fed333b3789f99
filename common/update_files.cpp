/*
 * Reads and writes the small INI files that carry an update's state, and decides which listed file
 * names may be installed. Settings are read and written in one shared section, and a missing key
 * comes back as a default instead of an error. The name checks build on each other:
 * isInstallableName() joins the spelling, path, reserved-name, character and length rules, so a
 * name must pass them all.
 */
#include "common/update_files.h"

#include "common/ini_file.h"
#include "common/release_manifest.h"
#include "common/version.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace vorbix::update_files {

namespace {

const QString NotAvailable = QStringLiteral("n/a");
const QString True = QStringLiteral("true");
const QString False = QStringLiteral("false");

QString readSetting(const QString &path, const QString &key, const QString &defaultValue) {
    return IniFile(path).read(Section, key, defaultValue);
}

QStringList nameParts(const QString &name) {
    // Either separator may divide the parts: a list is written for both platforms.
    QString parts = name;
    parts.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return parts.split(QLatin1Char('/'));
}

// Format characters count too: they are invisible or reorder text, so a shown name could pass for
// another. isInstallableName() refuses what this matches, while printableName() only replaces it.
bool breaksLine(QChar c) {
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// A Windows short name ("RELEAS~1.MAN") may stand for another file of the folder.
bool mayBeShortName(const QString &part) {
    // Every tilde is tried, not just the first: "a~b~2" matches at the second, while "notes~.txt"
    // does not match.
    for (qsizetype at = part.indexOf(u'~'); at >= 0; at = part.indexOf(u'~', at + 1))
        if (at + 1 < part.size() && part[at + 1].isDigit())
            return true;
    return false;
}

// The one spelling of a name, which every check compares: parts divided by '/' alone, none
// empty, "." or "..", and none that Windows reads as another one (it drops a trailing '.'
// or blank).
bool isCanonical(const QString &name) {
    if (name.contains(u'\\'))
        return false;
    // split() keeps empty parts, so "a//b", "/a", "a/" and an empty name all fail below.
    const QStringList parts = name.split(u'/');
    return std::none_of(parts.begin(), parts.end(), [](const QString &part) {
        return part.isEmpty() || part == u"." || part == u".." || part.endsWith(u'.') ||
               part.endsWith(u' ') || mayBeShortName(part);
    });
}

} // namespace

Manifest readManifestForClient(const QString &path) {
    // Without the key the client gets its own version, so such a manifest does not announce a
    // different one; readVersionForUpdater() gives "n/a" instead.
    return {readSetting(path, QStringLiteral("ver"), QString::fromLatin1(ClientVersion)),
            readSetting(path, QStringLiteral("new1"), NotAvailable),
            readSetting(path, QStringLiteral("new2"), NotAvailable)};
}

QString readVersionForUpdater(const QString &path) {
    return readSetting(path, QStringLiteral("ver"), NotAvailable);
}

SiteRelease readSiteRelease(const QString &versionFile) {
    return {readSetting(versionFile, QStringLiteral("ver"), NotAvailable),
            readSetting(versionFile, QStringLiteral("serial"), QString())};
}

std::optional<SiteRelease> readRefusedRelease(const QString &path) {
    // Keeps "nothing was refused" apart from a record that lacks its keys, which reads as "n/a"
    // with an empty serial.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return readSiteRelease(path);
}

void writeRefusedRelease(const QString &path, const SiteRelease &release) {
    const IniFile file(path);
    file.write(Section, QStringLiteral("ver"), release.ver);
    file.write(Section, QStringLiteral("serial"), release.serial);
}

bool readUpdatePending(const QString &path) {
    // Only the exact lowercase word counts, so "TRUE" or "1" reads as not pending.
    return readSetting(path, QStringLiteral("ready"), False) == True;
}

void writeUpdatePending(const QString &path, bool pending) {
    IniFile(path).write(Section, QStringLiteral("ready"), pending ? True : False);
}

FileList readFileList(const QString &path) {
    FileList list;
    // Slots count from file0, and a missing one becomes Vacant, so the others keep their
    // positions.
    for (int slot = 0; slot < ListSlots; ++slot)
        list.names[slot] = readSetting(path, QStringLiteral("file%1").arg(slot), Vacant);
    list.ok = readSetting(path, QStringLiteral("ok"), False);
    return list;
}

bool isVacant(const QString &name) {
    return name == Vacant;
}

bool isSafeName(const QString &name) {
    // The colon rule also stops "C:file" and "a.txt:stream", which are not absolute paths; the
    // backslash rule covers platforms where a leading one is an ordinary character.
    if (name.isEmpty() || QDir::isAbsolutePath(name) || name.startsWith(QLatin1Char('\\')) ||
        name.contains(QLatin1Char(':')))
        return false;
    // Whole parts are compared: "a\..\b" is refused, "a..b" is not.
    return !nameParts(name).contains(QStringLiteral(".."));
}

bool isReservedName(const QString &name) {
    static const QStringList reserved{QStringLiteral("data.dat"),
                                      QStringLiteral("lng.dat"),
                                      QStringLiteral("online.inf"),
                                      QStringLiteral("statistic.inf"),
                                      VersionFile,
                                      ListFile,
                                      StateFile,
                                      release_manifest::ManifestFile,
                                      release_manifest::SignatureFile,
                                      release_manifest::SerialFile,
                                      RefusedFile,
                                      Vacant};
    // The list holds whole names, so "sub/data.dat" is not reserved by it; the staging test looks
    // at the first part and also catches longer names that begin with StagingArea.
    return reserved.contains(name, Qt::CaseInsensitive) ||
           nameParts(name).first().startsWith(StagingArea, Qt::CaseInsensitive);
}

bool isInstallableName(const QString &name) {
    const QStringList parts = nameParts(name);
    // Counted in UTF-8 bytes, not characters: "é" takes two.
    const auto fits = [](const QString &part) {
        return part.toUtf8().size() <= NamePartMaxBytes;
    };
    return isCanonical(name) && isSafeName(name) && !isReservedName(name) &&
           std::none_of(name.begin(), name.end(), breaksLine) &&
           name.toUtf8().size() <= NameMaxBytes && std::all_of(parts.begin(), parts.end(), fits);
}

QFileDevice::Permissions withExecuteBits(QFileDevice::Permissions mode, bool executable) {
    using P = QFileDevice;
    // Old execute bits go first, so a file that is not executable loses them.
    mode &= ~(P::ExeOwner | P::ExeUser | P::ExeGroup | P::ExeOther);
    if (executable) {
        for (const auto &[read, execute] : {std::pair{P::ReadOwner, P::ExeOwner},
                                            {P::ReadUser, P::ExeUser},
                                            {P::ReadGroup, P::ExeGroup},
                                            {P::ReadOther, P::ExeOther}}) {
            // Execute follows read: 0640 becomes 0750, and others still get nothing.
            if (mode & read)
                mode |= execute;
        }
    }
    return mode;
}

QString printableName(const QString &name) {
    QString shown = name;
    std::replace_if(shown.begin(), shown.end(), breaksLine, QChar(QChar::ReplacementCharacter));
    return shown;
}

} // namespace vorbix::update_files
