/*
 * Writes and reads the text of a release manifest, keeps the serial of the installed release in a
 * small INI file, and compares a parsed manifest with the release it came with. parse walks the
 * text once through Lines, in the order in which format writes it, and gives nothing at the first
 * line that deviates. The number, date and digest parsers accept one spelling each. No signature
 * is checked here: checkRelease judges the contents of a manifest, not where it came from.
 */
#include "common/release_manifest.h"

#include "common/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTimeZone>

#include <algorithm>

namespace vorbix::release_manifest {

namespace {

const QByteArray Header = "Vorbix release manifest 1";
const QString ExpiryForm = QStringLiteral("yyyy-MM-ddTHH:mm:ssZ");
const QString SerialKey = QStringLiteral("serial");
constexpr int MaxNumberDigits = 18; // below 2^63 whatever the digits

// Decoding replaces what is not UTF-8, so the manifest would name other characters than
// the signed bytes hold: such a text is refused whole.
bool isUtf8(const QByteArray &text) {
    // Stateless makes a sequence cut off at the end of the text an error, instead of holding it
    // back for a next call. The decoder runs when its result is turned into a QString, so hasError
    // must be asked after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(text);
    return !decoder.hasError();
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Plain decimal as the publisher writes it: no sign, no leading zero, no blanks.
std::optional<quint64> parseNumber(const QByteArray &text) {
    // The length is bounded before the conversion, so toULongLong cannot overflow. "0" and "70"
    // pass, "07" and "+7" do not.
    if (text.isEmpty() || text.size() > MaxNumberDigits || (text.size() > 1 && text[0] == '0') ||
        !std::all_of(text.begin(), text.end(), isDigit))
        return std::nullopt;
    return text.toULongLong();
}

std::optional<signature::Digest> parseDigest(const QByteArray &hex) {
    const bool lower = std::all_of(hex.begin(), hex.end(),
                                   [](char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); });
    // fromHex skips characters that are not hex, so both the alphabet and the length must hold
    // before it runs. Only then does it yield exactly the bytes that digest has room for.
    if (!lower || hex.size() != 2 * int(signature::DigestBytes))
        return std::nullopt;
    signature::Digest digest{};
    const QByteArray bytes = QByteArray::fromHex(hex);
    std::copy(bytes.begin(), bytes.end(), digest.begin());
    return digest;
}

QByteArray expiryText(const QDateTime &when) {
    return when.toUTC().toString(ExpiryForm).toLatin1();
}

std::optional<QDateTime> parseExpiry(const QByteArray &text) {
    QDateTime when = QDateTime::fromString(QString::fromLatin1(text), ExpiryForm);
    if (!when.isValid())
        return std::nullopt;
    // Changes the zone but not the clock fields: 12:00:00 in the text becomes 12:00:00 UTC, not a
    // converted local time.
    when.setTimeZone(QTimeZone::utc());
    if (expiryText(when) != text) // only the one canonical spelling
        return std::nullopt;
    return when;
}

QByteArray slotKey(int slot) {
    return "file" + QByteArray::number(slot);
}

QByteArray slotValue(const std::optional<FileEntry> &entry) {
    if (!entry)
        return update_files::Vacant.toUtf8();
    return (entry->executable ? "x " : "- ") + QByteArray::number(entry->size) + ' ' +
           signature::toHex(entry->sha256) + ' ' + entry->name.toUtf8();
}

// "<x|-> <size> <sha256> <name>"; the name is the rest of the line, blanks and all.
std::optional<FileEntry> parseEntry(const QByteArray &value) {
    const QList<QByteArray> fields = value.split(' ');
    // A name with blanks splits into further fields, so four is the least, not the exact count.
    if (fields.size() < 4 || (fields[0] != "x" && fields[0] != "-"))
        return std::nullopt;
    const auto size = parseNumber(fields[1]);
    const auto digest = parseDigest(fields[2]);
    // The 3 stands for the blanks after the first three fields. With "x 10 " and a digest of 64
    // digits the name starts at 1 + 2 + 64 + 3 = 70.
    const qsizetype nameStart = fields[0].size() + fields[1].size() + fields[2].size() + 3;
    const QString name = QString::fromUtf8(value.mid(nameStart));
    // An entry whose name reads as vacant is refused, since checkRelease compares names as text
    // and uses that word for an empty slot.
    if (!size || *size > quint64(FileMaxBytes) || !digest || name.isEmpty() ||
        update_files::isVacant(name))
        return std::nullopt;
    return FileEntry{name, qint64(*size), *digest, fields[0] == "x"};
}

// Hands out the lines one by one, each checked for its key.
class Lines {
public:
    // The split leaves one more element after the last line feed: "a\nb\n" gives "a", "b" and "".
    // That last element is never handed out, which is why the takers stop at size - 1.
    explicit Lines(const QByteArray &text)
        : lines_(text.split('\n')) {}

    // The value of the next line when it is key=value.
    std::optional<QByteArray> take(const QByteArray &key) {
        // A miss leaves next_ where it is, so parse can ask for an optional line and then try the
        // same line under another key.
        if (next_ >= lines_.size() - 1 || !lines_[next_].startsWith(key + '='))
            return std::nullopt;
        return lines_[next_++].mid(key.size() + 1);
    }
    bool takeExactly(const QByteArray &line) {
        if (next_ >= lines_.size() - 1 || lines_[next_] != line)
            return false;
        ++next_;
        return true;
    }
    // Every line taken, and the text ended with a line feed.
    bool done() const { return next_ == lines_.size() - 1 && lines_.last().isEmpty(); }

private:
    QList<QByteArray> lines_;
    qsizetype next_ = 0;
};

} // namespace

// Checks nothing: a serial of 0 or an empty version is written out as it stands, though parse
// refuses both.
QByteArray format(const Manifest &manifest) {
    QByteArray text = Header + '\n';
    text += "version=" + manifest.version.toUtf8() + '\n';
    text += "serial=" + QByteArray::number(manifest.serial) + '\n';
    if (manifest.expires)
        text += "expires=" + expiryText(*manifest.expires) + '\n';
    for (int slot = 0; slot < update_files::ListSlots; ++slot)
        text += slotKey(slot) + '=' + slotValue(manifest.files[slot]) + '\n';
    return text;
}

std::optional<Manifest> parse(const QByteArray &text) {
    // Lines are split at line feeds alone, so a carriage return would otherwise become the tail of
    // a value.
    if (text.contains('\r') || text.contains('\0') || text.size() > ManifestMaxBytes ||
        !isUtf8(text))
        return std::nullopt;
    Lines lines(text);
    Manifest manifest;
    if (!lines.takeExactly(Header))
        return std::nullopt;
    const auto version = lines.take("version");
    const auto serial = lines.take("serial");
    if (!version || version->isEmpty() || !serial)
        return std::nullopt;
    manifest.version = QString::fromUtf8(*version);
    const auto serialNumber = parseNumber(*serial);
    if (!serialNumber || *serialNumber == 0)
        return std::nullopt;
    manifest.serial = *serialNumber;
    // The line may be missing, but one that is there must be valid: a malformed expiry refuses the
    // manifest rather than counting as none.
    if (const auto expires = lines.take("expires")) {
        manifest.expires = parseExpiry(*expires);
        if (!manifest.expires)
            return std::nullopt;
    }
    for (int slot = 0; slot < update_files::ListSlots; ++slot) {
        const auto value = lines.take(slotKey(slot));
        if (!value)
            return std::nullopt;
        if (update_files::isVacant(QString::fromUtf8(*value)))
            continue;
        manifest.files[slot] = parseEntry(*value);
        if (!manifest.files[slot])
            return std::nullopt;
    }
    if (!lines.done())
        return std::nullopt;
    return manifest;
}

std::optional<quint64> recordedSerial(const QString &path) {
    const QFileInfo file(path);
    // isFile looks through a link at its target, so links need a check of their own.
    if (file.isSymLink() || !file.isFile())
        return std::nullopt;
    return parseNumber(IniFile(path).read(update_files::Section, SerialKey, QString()).toLatin1());
}

quint64 installedSerial(const QString &path, quint64 builtSerial) {
    // The file can only raise the serial: with 7 built in, a recorded 5 gives 7, a recorded 9
    // gives 9, and no record gives 7.
    return std::max(builtSerial, recordedSerial(path).value_or(0));
}

namespace {
// Room for a plain file under that name: a link goes (never what it leads to), and
// so does a folder.
bool makeRoomForFile(const QString &path) {
    const QFileInfo file(path);
    // Must come before the folder check: a link to a folder also counts as a folder, and
    // removeRecursively would then empty the folder it leads to.
    if (file.isSymLink())
        return QFile::remove(path);
    if (file.isDir())
        return QDir(path).removeRecursively();
    return true;
}
} // namespace

void writeInstalledSerial(const QString &path, quint64 serial) {
    // Links and folders go first, as the new file takes their name. QSaveFile replaces a plain
    // file only at commit, so a write that fails before that leaves the old serial in place.
    const bool cleared = makeRoomForFile(path);
    const QByteArray text = "[" + update_files::Section.toLatin1() + "]\r\n" +
                            SerialKey.toLatin1() + '=' + QByteArray::number(serial) + "\r\n";
    QSaveFile out(path);
    if (!cleared || !out.open(QIODevice::WriteOnly) || out.write(text) != text.size() ||
        !out.commit())
        throw IniWriteError(path);
}

// Gives the first mismatch in the order of the checks, so an old release that is also expired is
// reported as OlderSerial. An equal serial passes, which lets the installed release be installed
// again.
std::optional<Mismatch> checkRelease(const Manifest &manifest, quint64 installedSerial,
                                     const QDateTime &now, const std::optional<QString> &version,
                                     const std::array<QString, update_files::ListSlots> &names) {
    if (manifest.serial < installedSerial)
        return Mismatch::OlderSerial;
    // The expiry is the first moment that no longer counts as valid.
    if (manifest.expires && now.toUTC() >= *manifest.expires)
        return Mismatch::Expired;
    if (version && manifest.version != *version)
        return Mismatch::OtherVersion;
    for (int slot = 0; slot < update_files::ListSlots; ++slot) {
        const auto &entry = manifest.files[slot];
        const QString listed = entry ? entry->name : update_files::Vacant;
        // Slots are compared by position, so the same files in another order are an OtherList.
        if (names[slot] != listed)
            return Mismatch::OtherList;
    }
    return std::nullopt;
}

} // namespace vorbix::release_manifest
