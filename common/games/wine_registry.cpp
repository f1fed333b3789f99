/*
 * Reads Wine's text registry format into memory and answers lookups in it. read() checks the size
 * and hands the bytes to parse(), which takes joined lines one by one: a key line sets the current
 * key, and the value lines after it are stored under that key. Keys are known by their index in
 * keys_, with the root at 0; the two hash tables find a subkey or a value by its key's index and
 * folded name, so storing and looking up must split and fold names alike. Values stay raw bytes
 * until text(), dword() or texts() decodes them.
 */
#include "common/games/wine_registry.h"

#include <QByteArrayView>
#include <QFile>
#include <QStringTokenizer>

#include <algorithm>
#include <limits>

namespace vorbix::games {

namespace {

constexpr QByteArrayView Header = "WINE REGISTRY Version 2";

constexpr quint32 RegSz = 1;
constexpr quint32 RegExpandSz = 2;
constexpr quint32 RegBinary = 3;
constexpr quint32 RegDword = 4;
constexpr quint32 RegMultiSz = 7;

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The lines of a file as Wine reads them: a line ending in a backslash goes on in the
// next one, and a last line without its line break was cut short.
class Lines {
public:
    explicit Lines(QByteArrayView content)
        : content_(content) {}

    // Valid until the next call.
    std::optional<QByteArrayView> next() {
        std::optional<QByteArrayView> line = physical();
        // The usual case costs no copy: the view points straight into the content. Only a
        // continued line is built up in joined_, which the next such line overwrites.
        if (!line || !line->endsWith('\\'))
            return line;
        joined_ = line->chopped(1).toByteArray();
        for (;;) {
            const std::optional<QByteArrayView> more = physical();
            // The content ended inside a continued line, so the part read so far is dropped and
            // not passed on as a whole one.
            if (!more)
                return std::nullopt;
            // Trimming takes off the indentation of the continuation: "hex:01,\" followed by "
            // 02" becomes "hex:01,02".
            joined_ += more->trimmed();
            if (!joined_.endsWith('\\'))
                return QByteArrayView(joined_);
            joined_.chop(1);
        }
    }

private:
    std::optional<QByteArrayView> physical() {
        const qsizetype end = content_.indexOf('\n', at_);
        // at_ stays where it is, so further calls give nothing as well.
        if (end < 0)
            return std::nullopt;
        QByteArrayView line = content_.sliced(at_, end - at_);
        at_ = end + 1;
        // Removed here so that next() sees a backslash before a CRLF break as the end of its line.
        if (line.endsWith('\r'))
            line.chop(1);
        return line;
    }

    // Borrowed: the bytes given to parse() must stay alive while lines are read.
    QByteArrayView content_;
    qsizetype at_ = 0;
    QByteArray joined_;
};

bool isPlain(char c, char closing) {
    // The cast matters where char is signed: bytes from 0x80 up would otherwise be negative and
    // pass as ASCII.
    return c != closing && c != '\\' && quint8(c) < 0x80;
}

// A name or string as Wine escapes it, from at up to the unescaped closing character;
// at is left after that character. Empty when it does not close, unless limit units
// came first: then those.
std::optional<QString> unescaped(QByteArrayView text, qsizetype &at, char closing,
                                 qsizetype limit = std::numeric_limits<qsizetype>::max()) {
    // The two tables go together by position: 't' is at index 2, and so is '\t'. A new escape
    // needs an entry at the same place in both.
    static constexpr QByteArrayView Controls = "abtnvfre";
    static constexpr char ControlCodes[] = {'\a', '\b', '\t', '\n', '\v', '\f', '\r', '\x1b'};
    QString result;
    result.reserve(std::min(limit, text.size() - at));
    while (at < text.size()) {
        // Tested between pieces, so the result can run a little past limit when a non-ASCII run is
        // added whole. Callers may count on at least limit units here, not on exactly that many.
        if (result.size() >= limit)
            return result;
        if (isPlain(text[at], closing)) {
            // Most of a name is plain ASCII: taken a run at a time, not a character.
            const qsizetype start = at;
            // Taking the smaller of the two remainders before adding start keeps the sum within
            // the text; start plus the default limit would overflow.
            const qsizetype end = start + std::min(text.size() - start, limit - result.size());
            while (at < end && isPlain(text[at], closing))
                ++at;
            result += QLatin1String(text.data() + start, at - start);
            continue;
        }
        const char c = text[at++];
        if (c == closing)
            return result;
        if (quint8(c) >= 0x80) {
            // The whole run is decoded at once, because a character's UTF-8 bytes make sense only
            // together.
            const qsizetype start = at - 1;
            while (at < text.size() && quint8(text[at]) >= 0x80)
                ++at;
            result += QString::fromUtf8(text.sliced(start, at - start));
        } else if (at == text.size()) {
            return std::nullopt;
        } else if (text[at] == 'x') {
            ++at;
            // At most four digits, which fill one UTF-16 unit: "\x00e91" is U+00E9 followed by the
            // character 1. A character outside the basic plane takes two escapes, whose units form
            // its surrogate pair in the result.
            char16_t unit = 0;
            int digits = 0;
            for (; digits < 4 && at < text.size() && hexDigit(text[at]) >= 0; ++digits)
                unit = char16_t(unit * 16 + hexDigit(text[at++]));
            if (digits == 0)
                return std::nullopt;
            result += QChar(unit);
        } else if (text[at] >= '0' && text[at] <= '7') {
            // Up to three octal digits: "\101" is 65, the letter A. The largest, "\777", is 511
            // and still fits the unit.
            char16_t unit = 0;
            for (int digits = 0;
                 digits < 3 && at < text.size() && text[at] >= '0' && text[at] <= '7'; ++digits)
                unit = char16_t(unit * 8 + (text[at++] - '0'));
            result += QChar(unit);
        } else if (const qsizetype control = Controls.indexOf(text[at]); control >= 0) {
            result += QLatin1Char(ControlCodes[control]);
            ++at;
        } else {
            // Other characters stand for themselves, which covers the escaped backslash, quote and
            // bracket.
            result += QLatin1Char(text[at++]);
        }
    }
    return std::nullopt;
}

QByteArray utf16Of(const QString &text) {
    // The extra unit stays zero and is the terminator. The low byte goes first on every platform:
    // "A" becomes 41 00 00 00.
    QByteArray data((text.size() + 1) * 2, '\0');
    char *at = data.data();
    for (const QChar unit : text) {
        *at++ = char(unit.unicode() & 0xff);
        *at++ = char(unit.unicode() >> 8);
    }
    return data;
}

// A "str(N):" or "hex(N):" type: hex digits up to "):".
std::optional<quint32> typeNumber(QByteArrayView text, qsizetype &at) {
    // The number is hexadecimal, so "10):" is 16. Eight digits fill 32 bits; a ninth makes the
    // test for "):" fail. On success at is left on the first character of the data.
    quint32 type = 0;
    int digits = 0;
    for (; digits < 8 && at < text.size() && hexDigit(text[at]) >= 0; ++digits)
        type = type * 16 + quint32(hexDigit(text[at++]));
    if (digits == 0 || !text.sliced(at).startsWith("):"))
        return std::nullopt;
    at += 2;
    return type;
}

// Bytes written as "02,00,ff"; the continuation lines are already joined.
std::optional<QByteArray> hexBytes(QByteArrayView text) {
    QByteArray bytes;
    text = text.trimmed();
    // A comma after the last byte is accepted, and no bytes at all is a valid empty value.
    if (text.endsWith(','))
        text.chop(1);
    if (text.isEmpty())
        return bytes;
    // Each step covers two digits and a comma. For "02,00,ff" at is 0, 3 and 6, and 6 + 2 is the
    // length, so three bytes are returned; "02,0" fails at 3, where a digit is lacking.
    for (qsizetype at = 0;; at += 3) {
        if (at + 2 > text.size() || hexDigit(text[at]) < 0 || hexDigit(text[at + 1]) < 0)
            return std::nullopt;
        bytes += char(hexDigit(text[at]) * 16 + hexDigit(text[at + 1]));
        if (at + 2 == text.size())
            return bytes;
        if (text[at + 2] != ',')
            return std::nullopt;
    }
}

std::optional<RegistryValue> stringValue(quint32 type, QByteArrayView text, qsizetype at) {
    if (at >= text.size() || text[at] != '"')
        return std::nullopt;
    ++at;
    const std::optional<QString> string = unescaped(text, at, '"');
    // Only blanks may follow the closing quote; anything else makes the line malformed.
    if (!string || !text.sliced(at).trimmed().isEmpty())
        return std::nullopt;
    return RegistryValue{type, utf16Of(*string)};
}

std::optional<RegistryValue> dwordValue(QByteArrayView digits) {
    digits = digits.trimmed();
    // Exactly eight digits, so the number cannot overflow. "0000000a" is 10 and is stored as 0a 00
    // 00 00, the order in which dword() reads it back.
    if (digits.size() != 8)
        return std::nullopt;
    quint32 number = 0;
    for (const char c : digits) {
        if (hexDigit(c) < 0)
            return std::nullopt;
        number = number * 16 + quint32(hexDigit(c));
    }
    QByteArray data(4, '\0');
    for (int i = 0; i < 4; ++i)
        data[i] = char((number >> (8 * i)) & 0xff);
    return RegistryValue{RegDword, data};
}

// What follows "=" on a value line.
std::optional<RegistryValue> valueOf(QByteArrayView text) {
    if (text.startsWith('"'))
        return stringValue(RegSz, text, 0);
    if (text.startsWith("dword:"))
        return dwordValue(text.sliced(6));
    if (text.startsWith("hex:")) {
        const std::optional<QByteArray> bytes = hexBytes(text.sliced(4));
        return bytes ? std::optional(RegistryValue{RegBinary, *bytes}) : std::nullopt;
    }
    for (const QByteArrayView kind : {QByteArrayView("str("), QByteArrayView("hex(")}) {
        if (!text.startsWith(kind))
            continue;
        qsizetype at = kind.size();
        const std::optional<quint32> type = typeNumber(text, at);
        if (!type)
            return std::nullopt;
        // Both forms carry a type, but "str(" holds quoted text still to be turned into UTF-16,
        // while the bytes of "hex(" are already the data.
        if (kind == "str(")
            return stringValue(*type, text, at);
        const std::optional<QByteArray> bytes = hexBytes(text.sliced(at));
        return bytes ? std::optional(RegistryValue{*type, *bytes}) : std::nullopt;
    }
    return std::nullopt;
}

char16_t asciiLower(char16_t c) {
    return c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : c;
}

// Qt's case folding, with the ASCII that nearly every name is made of folded here and
// not through Qt's Unicode tables.
QString folded(QStringView name) {
    QString result = name.toString();
    for (QChar &c : result) {
        // One such character sends the whole name through Qt, and the part folded so far is thrown
        // away. Qt folds ASCII letters to lower case too, so both ways give the same form.
        if (c.unicode() >= 0x80)
            return name.toString().toCaseFolded();
        c = QChar(asciiLower(c.unicode()));
    }
    return result;
}

// Whether key is branch or below it, without regard to case as Qt compares; ASCII is
// compared here, the rest by Qt.
bool isAtOrBelow(QStringView key, QStringView branch) {
    // The character after the branch must be a backslash: "Software\Abc" is not below
    // "Software\Ab". The length is compared first, which keeps the index in range.
    if (key.size() < branch.size() ||
        (key.size() > branch.size() && key[branch.size()] != QLatin1Char('\\')))
        return false;
    for (qsizetype i = 0; i < branch.size(); ++i) {
        const char16_t a = key[i].unicode();
        const char16_t b = branch[i].unicode();
        // What lies before i has already matched, so Qt compares only the rest of the branch's
        // length.
        if (a >= 0x80 || b >= 0x80)
            return key.sliced(i, branch.size() - i)
                       .compare(branch.sliced(i), Qt::CaseInsensitive) == 0;
        if (asciiLower(a) != asciiLower(b))
            return false;
    }
    return true;
}

// The kept branches, and how much of a key's name tells whether it is in one.
class Branches {
public:
    explicit Branches(const QStringList &kept)
        : kept_(kept) {
        // One unit more than the longest branch, to show what follows it. "Software\Ab" has 11
        // units; with 12 decoded, "Software\Abc" shows its "c" and is refused, where 11 would look
        // like the branch itself.
        for (const QString &branch : kept)
            telling_ = std::max(telling_, branch.size() + 1);
    }

    // The name of a line "[Name\\Of\\Key] 1700000000" with single backslashes, when
    // kept; only its start is decoded for the many that are not.
    std::optional<QString> keptKeyOf(QByteArrayView line) const {
        qsizetype at = 1;
        if (!kept_.isEmpty()) {
            const std::optional<QString> start = unescaped(line, at, ']', telling_);
            if (!start || !isKept(*start))
                return std::nullopt;
            // Back to just after the bracket: the first pass stopped early, and the full name is
            // needed now.
            at = 1;
        }
        return unescaped(line, at, ']');
    }

private:
    bool isKept(const QString &key) const {
        return std::any_of(kept_.begin(), kept_.end(),
                           [&](const QString &branch) { return isAtOrBelow(key, branch); });
    }

    QStringList kept_;
    qsizetype telling_ = 0;
};

// A line "\"Name\"=..." or "@=...".
std::optional<std::pair<QString, RegistryValue>> namedValueOf(QByteArrayView line) {
    // The name stays empty for "@", and value() finds the key's default value by that empty name.
    // For other lines the caller has checked that the first character is a quote, which is skipped
    // here.
    qsizetype at = 0;
    QString name;
    if (line.startsWith('@')) {
        at = 1;
    } else {
        at = 1;
        const std::optional<QString> quoted = unescaped(line, at, '"');
        if (!quoted)
            return std::nullopt;
        name = *quoted;
    }
    if (at >= line.size() || line[at] != '=')
        return std::nullopt;
    const std::optional<RegistryValue> value = valueOf(line.sliced(at + 1));
    if (!value)
        return std::nullopt;
    return std::pair(name, *value);
}

// UTF-16LE units up to the end of data.
QList<QString> zeroSeparated(const QByteArray &data) {
    // Starts with one empty part, so front() is valid even for empty data. The bytes 41 00 00 00
    // give "A" and an empty part; an odd last byte is ignored.
    QList<QString> parts{QString()};
    for (qsizetype at = 0; at + 1 < data.size(); at += 2) {
        const char16_t unit = char16_t(quint8(data[at]) | (quint8(data[at + 1]) << 8));
        if (unit == 0)
            parts << QString();
        else
            parts.back() += QChar(unit);
    }
    return parts;
}

} // namespace

WineRegistry WineRegistry::read(const QString &path, const QStringList &keptBranches) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileSize)
        return {};
    // Its size, not the cap: a read allocates all it may be given.
    return parse(file.read(file.size()), keptBranches);
}

WineRegistry WineRegistry::parse(const QByteArray &content, const QStringList &keptBranches) {
    WineRegistry registry;
    Lines lines(content);
    const std::optional<QByteArrayView> header = lines.next();
    // The whole first line must match, so another format or version gives an empty registry and
    // not a partly understood one.
    if (!header || *header != Header)
        return registry;
    const Branches branches(keptBranches);
    // The key that value lines belong to; none before the first key line and below a key that is
    // not kept.
    std::optional<qsizetype> current;
    while (const std::optional<QByteArrayView> line = lines.next()) {
        if (line->startsWith('[')) {
            const std::optional<QString> name = branches.keptKeyOf(*line);
            // A key that is not kept, or whose name is malformed, clears current; otherwise its
            // values would land in the key before it. A kept key is created even when no value
            // follows, so hasKey() knows it.
            current = name ? std::optional(registry.keyFor(*name)) : std::nullopt;
        } else if (current && (line->startsWith('"') || line->startsWith('@'))) {
            // insert() replaces, so of two values in one key whose names differ only in case the
            // later one counts. A malformed value is skipped and the key goes on.
            if (auto value = namedValueOf(*line))
                registry.values_.insert(Named{*current, folded(value->first)},
                                        std::move(value->second));
        }
    }
    return registry;
}

// Part by part from the root, each found by its parent and name in one lookup, so that
// neither many keys nor deep ones cost more than their names' length.
qsizetype WineRegistry::keyFor(const QString &name) {
    qsizetype key = 0;
    for (const QStringView part : qTokenize(name, QLatin1Char('\\'))) {
        Named place{key, folded(part)};
        if (const auto found = below_.constFind(place); found != below_.constEnd()) {
            key = *found;
            continue;
        }
        // Taken before the append, this is the index the new key will have.
        const qsizetype added = keys_.size();
        keys_.append(Key{part.toString(), {}});
        // Reached by index after the append, since growing the list can move its elements and
        // leave an earlier reference dangling.
        keys_[key].subkeys.append(added);
        below_.insert(std::move(place), added);
        key = added;
    }
    return key;
}

std::optional<qsizetype> WineRegistry::find(const QString &key) const {
    qsizetype at = 0;
    for (const QStringView part : qTokenize(key, QLatin1Char('\\'))) {
        // The same splitting and folding as in keyFor(), but nothing is added: the first part not
        // found ends the search.
        const auto found = below_.constFind(Named{at, folded(part)});
        if (found == below_.constEnd())
            return std::nullopt;
        at = *found;
    }
    return at;
}

bool WineRegistry::hasKey(const QString &key) const {
    return find(key).has_value();
}

QStringList WineRegistry::subkeys(const QString &key) const {
    QStringList names;
    // Two backslashes in a row in a name make a key with an empty name. Keys below it can still be
    // found, but it is not listed.
    if (const std::optional<qsizetype> found = find(key))
        for (const qsizetype below : keys_[*found].subkeys)
            if (!keys_[below].name.isEmpty())
                names << keys_[below].name;
    return names;
}

std::optional<RegistryValue> WineRegistry::value(const QString &key, const QString &name) const {
    const std::optional<qsizetype> found = find(key);
    if (!found)
        return std::nullopt;
    const auto value = values_.constFind(Named{*found, folded(name)});
    return value == values_.constEnd() ? std::nullopt : std::optional(*value);
}

std::optional<QString> WineRegistry::text(const QString &key, const QString &name) const {
    const std::optional<RegistryValue> found = value(key, name);
    if (!found || (found->type != RegSz && found->type != RegExpandSz))
        return std::nullopt;
    // Variables such as %NAME% in a REG_EXPAND_SZ value come back as written; nothing is expanded
    // here.
    return zeroSeparated(found->data).front();
}

std::optional<quint32> WineRegistry::dword(const QString &key, const QString &name) const {
    const std::optional<RegistryValue> found = value(key, name);
    // The size needs its own test: a "hex(4):" line can give this type any number of bytes, and
    // four are read below.
    if (!found || found->type != RegDword || found->data.size() != 4)
        return std::nullopt;
    quint32 number = 0;
    // From the highest byte down: 0a 00 00 00 gives 10 again.
    for (int i = 3; i >= 0; --i)
        number = (number << 8) | quint8(found->data[i]);
    return number;
}

std::optional<QStringList> WineRegistry::texts(const QString &key, const QString &name) const {
    const std::optional<RegistryValue> found = value(key, name);
    if (!found || found->type != RegMultiSz)
        return std::nullopt;
    QStringList strings;
    for (const QString &part : zeroSeparated(found->data)) {
        // An empty string ends the list: the units a, 0, b, 0, 0 split into "a", "b" and empty
        // parts, and only the first two are returned.
        if (part.isEmpty())
            break;
        strings << part;
    }
    return strings;
}

} // namespace vorbix::games
