#include "common/ini_file.h"

#include "common/windows1250.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <optional>

namespace vorbix {

namespace {

const QByteArray NewLine = QByteArrayLiteral("\r\n");
const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

// ^Z (0x1A), the old end-of-file mark, counts as a blank as well.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1A';
}

bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(QByteArrayView bytes) {
    const auto *at = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *const end = at + bytes.size();
    while (at < end) {
        const unsigned char lead = *at++;
        if (lead < 0x80)
            continue;
        int following = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF; // the range of the byte after the lead
        if (lead >= 0xC2 && lead <= 0xDF) {
            following = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            following = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            following = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (end - at < following || *at < low || *at > high)
            return false;
        for (int i = 1; i < following; ++i)
            if ((at[i] & 0xC0) != 0x80)
                return false;
        at += following;
    }
    return true;
}

// Each line is read on its own: as UTF-8 when its bytes are UTF-8, otherwise as
// windows-1250, the code page of the Czech Windows the files may come from. A file
// can hold both: lines of a Windows program and lines written here.
enum class Encoding { Utf8, Windows1250 };

Encoding encodingOf(QByteArrayView bytes) {
    return isUtf8(bytes) ? Encoding::Utf8 : Encoding::Windows1250;
}

QString decoded(QByteArrayView bytes, Encoding encoding) {
    return encoding == Encoding::Utf8 ? QString::fromUtf8(bytes) : windows1250::decode(bytes);
}

// A line written into a windows-1250 file takes that code page when all of its
// characters have a byte there, and when those bytes do not happen to read as
// UTF-8; otherwise, as in every other file, it is UTF-8. Either way it reads back
// as the same characters.
QByteArray encoded(const QString &line, Encoding fileEncoding) {
    if (fileEncoding == Encoding::Windows1250) {
        const std::optional<QByteArray> bytes = windows1250::encode(line);
        if (bytes && (isAscii(*bytes) || !isUtf8(*bytes)))
            return *bytes;
    }
    return line.toUtf8();
}

// One line of the file as byte offsets: [start, contentEnd) is its text, [contentEnd, end)
// its line break ("\r\n", "\n", "\r" or nothing on the last line).
struct Line {
    qsizetype start;
    qsizetype contentEnd;
    qsizetype end;

    bool terminated() const { return end > contentEnd; }
};

qsizetype firstLineStart(const QByteArray &bytes) {
    return bytes.startsWith(Utf8Bom) ? Utf8Bom.size() : 0;
}

Line lineAt(const QByteArray &bytes, qsizetype start) {
    const qsizetype size = bytes.size();
    Line line{start, start, start};
    while (line.contentEnd < size && !isLineBreak(bytes[line.contentEnd]))
        ++line.contentEnd;
    line.end = line.contentEnd;
    if (line.end < size && bytes[line.end] == '\r')
        ++line.end;
    if (line.end < size && bytes[line.end] == '\n')
        ++line.end;
    return line;
}

struct Range {
    qsizetype begin;
    qsizetype end;
};

Range trimmed(const QByteArray &bytes, Range range) {
    while (range.begin < range.end && isBlank(bytes[range.begin]))
        ++range.begin;
    while (range.end > range.begin && isBlank(bytes[range.end - 1]))
        --range.end;
    return range;
}

// A part of a line, decoded as its line is. ASCII reads the same in either encoding,
// so most names need no look at the rest of their line.
QString textOf(const QByteArray &bytes, const Line &line, Range range) {
    const QByteArrayView part = QByteArrayView(bytes).sliced(range.begin, range.end - range.begin);
    if (isAscii(part))
        return QString::fromLatin1(part);
    const QByteArrayView whole =
        QByteArrayView(bytes).sliced(line.start, line.contentEnd - line.start);
    return decoded(part, encodingOf(whole));
}

// What a line means: a section header, a key with its value, or anything else
// (comments starting with ";", blank lines, text without "=").
struct ParsedLine {
    enum class Kind { Other, Section, Key } kind = Kind::Other;
    QString name;
    Range value{0, 0};         // of a key: the value without surrounding blanks
    qsizetype afterEquals = 0; // of a key: where the blanks before its value start
};

ParsedLine parse(const QByteArray &bytes, const Line &line) {
    const Range text = trimmed(bytes, {line.start, line.contentEnd});
    if (text.begin == text.end || bytes[text.begin] == ';')
        return {};
    const QByteArrayView view(bytes.constData() + text.begin, text.end - text.begin);
    if (view.front() == '[') {
        const qsizetype close = view.lastIndexOf(']');
        if (close > 0)
            return {ParsedLine::Kind::Section,
                    textOf(bytes, line, trimmed(bytes, {text.begin + 1, text.begin + close}))};
    }
    const qsizetype at = view.indexOf('=');
    if (at < 0)
        return {};
    const qsizetype equals = text.begin + at;
    return {ParsedLine::Kind::Key, textOf(bytes, line, trimmed(bytes, {text.begin, equals})),
            trimmed(bytes, {equals + 1, text.end}), equals + 1};
}

bool sameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a section and a key stand in the file. Only the first section of a name
// counts, and within it only the first key of a name.
struct Location {
    std::optional<Line> section; // the header line
    std::optional<Line> key;
    std::optional<Line> lastKey; // the last key line of the section
    Range value{0, 0};
    qsizetype afterEquals = 0;
    std::optional<Line> lastLine; // of the file, when the section is missing
};

Location locate(const QByteArray &bytes, const QString &section, const QString &key) {
    Location found;
    bool inSection = false;
    for (qsizetype at = firstLineStart(bytes); at < bytes.size();) {
        const Line line = lineAt(bytes, at);
        at = line.end;
        found.lastLine = line;
        const ParsedLine parsed = parse(bytes, line);
        if (parsed.kind == ParsedLine::Kind::Section) {
            if (found.section)
                break;
            inSection = sameName(parsed.name, section);
            if (inSection)
                found.section = line;
        } else if (inSection && parsed.kind == ParsedLine::Kind::Key) {
            found.lastKey = line;
            if (!found.key && sameName(parsed.name, key)) {
                found.key = line;
                found.value = parsed.value;
                found.afterEquals = parsed.afterEquals;
            }
        }
    }
    return found;
}

QString cutToMaximum(QString value) {
    if (value.size() > IniFile::MaxValueLength) {
        value.truncate(IniFile::MaxValueLength);
        if (value.back().isHighSurrogate())
            value.chop(1);
    }
    return value;
}

QString withoutSurroundingQuotes(const QString &value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// Trailing blanks of a default are dropped, as the platform's profile reader does.
QString cleanedDefault(QString value) {
    while (!value.isEmpty() && value.back().isSpace())
        value.chop(1);
    return cutToMaximum(value);
}

// Whatever is written stays on its own line: every line break becomes one blank.
QString withoutLineBreaks(const QString &text) {
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    return QString(text).replace(lineBreak, QStringLiteral(" "));
}

// Names are looked up and written alike: on one line, without surrounding blanks.
QString nameOf(const QString &name) {
    return withoutLineBreaks(name).trimmed();
}

std::optional<QByteArray> readWhole(const QString &path) {
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool hasWriteBit(const QFileInfo &info) {
    // The mode bits only: the "user" flags say what we may do, and root may do anything.
    constexpr auto anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return (info.permissions() & anyWrite) != 0;
}

// A file or folder without any write bit is read-only, whoever we run as.
bool mayWrite(const QString &path) {
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir() || !hasWriteBit(folder))
        return false;
    return !file.exists() || (file.isFile() && hasWriteBit(file));
}

// The value a key holds, as a read gives it before the length cap.
QString storedValue(const QByteArray &bytes, const Location &found) {
    return withoutSurroundingQuotes(textOf(bytes, *found.key, found.value));
}

QByteArray keyLine(const QString &key, const QString &value, Encoding fileEncoding) {
    return encoded(nameOf(key) + u'=' + value, fileEncoding);
}

// Straight after the last line of the file, as the platform's profile writer puts it.
QByteArray withNewSection(QByteArray bytes, const std::optional<Line> &lastLine,
                          const QString &section, const QString &key, const QString &value,
                          Encoding fileEncoding) {
    if (lastLine && !lastLine->terminated())
        bytes += NewLine;
    return bytes + encoded(u'[' + nameOf(section) + u']', fileEncoding) + NewLine +
           keyLine(key, value, fileEncoding) + NewLine;
}

bool startsWithBlank(const QString &text) {
    return !text.isEmpty() && text.front().unicode() < 0x80 &&
           isBlank(static_cast<char>(text.front().unicode()));
}

// The key's line with its new value. The line keeps its spelling and the blanks
// around "=", unless the value brings blanks of its own: those replace the old
// ones, so that writing the value again gives the same line.
QByteArray rewrittenKeyLine(const QByteArray &bytes, const Location &found, const QString &value,
                            Encoding fileEncoding) {
    const Line &line = *found.key;
    const qsizetype valueStart = startsWithBlank(value) ? found.afterEquals : found.value.begin;
    const QString name = textOf(bytes, line, {line.start, valueStart});
    // The line is encoded whole, so that its name and its new value share one encoding.
    return encoded(name + value, fileEncoding);
}

// The bytes of the file after the write, or nothing when the key already holds the value.
std::optional<QByteArray> updated(QByteArray bytes, const QString &section, const QString &key,
                                  const QString &value) {
    const Location found = locate(bytes, nameOf(section), nameOf(key));
    const Encoding fileEncoding = encodingOf(bytes);
    const QString text = withoutLineBreaks(value);
    if (found.key) {
        if (storedValue(bytes, found) == text)
            return std::nullopt;
        const Line &line = *found.key;
        const QByteArray lineBytes = rewrittenKeyLine(bytes, found, text, fileEncoding);
        if (QByteArrayView(bytes).sliced(line.start, line.contentEnd - line.start) == lineBytes)
            return std::nullopt; // blanks around the value: it reads back without them
        return bytes.replace(line.start, line.contentEnd - line.start, lineBytes);
    }
    if (!found.section)
        return withNewSection(std::move(bytes), found.lastLine, section, key, text, fileEncoding);
    const Line &after = found.lastKey.value_or(*found.section);
    QByteArray inserted = keyLine(key, text, fileEncoding) + NewLine;
    if (!after.terminated())
        inserted.prepend(NewLine);
    return bytes.insert(after.end, inserted);
}

} // namespace

IniWriteError::IniWriteError(const QString &path)
    : std::runtime_error(
          QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(path)).toStdString())
    , path_(QDir::toNativeSeparators(path)) {}

IniFile::IniFile(QString path)
    : path_(std::move(path)) {}

QString IniFile::read(const QString &section, const QString &key,
                      const QString &defaultValue) const {
    const std::optional<QByteArray> bytes = readWhole(path_);
    if (!bytes)
        return cleanedDefault(defaultValue);
    const Location found = locate(*bytes, nameOf(section), nameOf(key));
    if (!found.key)
        return cleanedDefault(defaultValue);
    return cutToMaximum(storedValue(*bytes, found));
}

void IniFile::write(const QString &section, const QString &key, const QString &value) const {
    const QString fullPath = QFileInfo(path_).absoluteFilePath();
    QByteArray bytes;
    if (QFileInfo::exists(fullPath)) {
        std::optional<QByteArray> existing = readWhole(fullPath);
        if (!existing)
            throw IniWriteError(fullPath);
        bytes = std::move(*existing);
    }
    const std::optional<QByteArray> content = updated(std::move(bytes), section, key, value);
    if (!content)
        return; // nothing to change: the file keeps its bytes and its time stamp
    if (!mayWrite(fullPath))
        throw IniWriteError(fullPath);

    // A copy beside the file replaces it whole, so a failure leaves the old bytes.
    QSaveFile file(fullPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(*content) != content->size() ||
        !file.commit())
        throw IniWriteError(fullPath);
}

} // namespace vorbix
