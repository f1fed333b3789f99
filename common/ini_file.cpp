#include "common/ini_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <optional>

namespace vorbix {

namespace {

const QByteArray NewLine = QByteArrayLiteral("\r\n");
const QByteArray Utf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

// One line of the file as byte offsets: [start, contentEnd) is its text, [contentEnd, end)
// its line break ("\r\n", "\n", "\r" or nothing on the last line).
struct Line {
    qsizetype start;
    qsizetype contentEnd;
    qsizetype end;

    bool terminated() const { return end > contentEnd; }
    bool empty() const { return start == contentEnd; }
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

QString textOf(const QByteArray &bytes, Range range) {
    return QString::fromUtf8(bytes.constData() + range.begin, range.end - range.begin);
}

// What a line means: a section header, a key with its value, or anything else
// (comments starting with ";", blank lines, text without "=").
struct ParsedLine {
    enum class Kind { Other, Section, Key } kind = Kind::Other;
    QString name;
    Range value{0, 0}; // of a key: the value without surrounding blanks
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
                    textOf(bytes, trimmed(bytes, {text.begin + 1, text.begin + close}))};
    }
    const qsizetype at = view.indexOf('=');
    if (at < 0)
        return {};
    const qsizetype equals = text.begin + at;
    return {ParsedLine::Kind::Key, textOf(bytes, trimmed(bytes, {text.begin, equals})),
            trimmed(bytes, {equals + 1, text.end})};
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

QByteArray singleLine(const QString &text) {
    return withoutLineBreaks(text).toUtf8();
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

QByteArray keyLine(const QString &key, const QString &value) {
    return nameOf(key).toUtf8() + '=' + singleLine(value);
}

QByteArray withNewSection(QByteArray bytes, const std::optional<Line> &lastLine,
                          const QString &section, const QString &key, const QString &value) {
    if (lastLine) {
        if (!lastLine->terminated())
            bytes += NewLine;
        if (!lastLine->empty() || !lastLine->terminated())
            bytes += NewLine;
    }
    return bytes + '[' + nameOf(section).toUtf8() + ']' + NewLine + keyLine(key, value) + NewLine;
}

QByteArray updated(QByteArray bytes, const QString &section, const QString &key,
                   const QString &value) {
    const Location found = locate(bytes, nameOf(section), nameOf(key));
    if (found.key)
        return bytes.replace(found.value.begin, found.key->contentEnd - found.value.begin,
                             singleLine(value));
    if (!found.section)
        return withNewSection(std::move(bytes), found.lastLine, section, key, value);
    const Line &after = found.lastKey.value_or(*found.section);
    QByteArray inserted = keyLine(key, value) + NewLine;
    if (!after.terminated())
        inserted.prepend(NewLine);
    return bytes.insert(after.end, inserted);
}

} // namespace

IniWriteError::IniWriteError(const QString &path)
    : std::runtime_error(QStringLiteral("Unable to write to %1").arg(path).toStdString())
    , path_(path) {}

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
    return cutToMaximum(withoutSurroundingQuotes(textOf(*bytes, found.value)));
}

void IniFile::write(const QString &section, const QString &key, const QString &value) const {
    const QString fullPath = QFileInfo(path_).absoluteFilePath();
    if (!mayWrite(fullPath))
        throw IniWriteError(fullPath);
    QByteArray bytes;
    if (QFileInfo::exists(fullPath)) {
        std::optional<QByteArray> existing = readWhole(fullPath);
        if (!existing)
            throw IniWriteError(fullPath);
        bytes = std::move(*existing);
    }

    // A copy beside the file replaces it whole, so a failure leaves the old bytes.
    QSaveFile file(fullPath);
    const QByteArray content = updated(std::move(bytes), section, key, value);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw IniWriteError(fullPath);
}

} // namespace vorbix
