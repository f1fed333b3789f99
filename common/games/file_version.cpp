/*
 * Reads the version resource of a Windows program, from a file or from bytes in memory.
 * PeImage::read takes the section table and the resource tree's range from the headers, and
 * versionInfo descends the tree to the version block. fixedFileVersion decodes that block's
 * numbers, while versionText searches its nested blocks for a named string. Offsets and sizes come
 * from the program itself, so they are checked before use and a failed step ends in nullopt.
 * PeImage keeps a reference to the device, which has to stay open and outlive it.
 */
#include "common/games/file_version.h"

#include "common/pe_header.h"

#include <QBuffer>
#include <QFile>

namespace vorbix::games {

namespace {

constexpr quint16 Pe32Magic = 0x10b;
constexpr quint16 Pe32PlusMagic = 0x20b;
constexpr int ResourceDirectory = 2;
constexpr quint32 RtVersion = 16;
constexpr quint32 SubdirectoryBit = 0x80000000u;
constexpr quint32 FixedFileInfoSignature = 0xfeef04bdu;
constexpr int MaxSections = 96;            // what the loader of Windows accepts
constexpr int MaxEntries = 4096;           // a directory level with more is no real one
constexpr quint32 MaxVersionInfo = 0xffff; // wLength is 16 bits
// VS_VERSIONINFO: wLength, wValueLength, wType, L"VS_VERSION_INFO", padding, then
// VS_FIXEDFILEINFO.
constexpr int FixedInfoAt = 40;
constexpr int FixedInfoSize = 52;

// address is where the section lies once loaded, the raw pair where its data lies in the file;
// bytesAtAddress converts from one to the other.
struct Section {
    quint32 address;
    quint32 rawSize;
    quint32 rawOffset;
};

struct Range {
    quint32 address;
    quint32 size;
};

// A range past the end gives nullopt, not a shorter array, so callers may index the result up to
// size without a further check.
std::optional<QByteArray> bytesAt(QIODevice &file, qint64 offset, qint64 size) {
    if (offset < 0 || size < 0 || offset + size > file.size() || !file.seek(offset))
        return std::nullopt;
    QByteArray bytes = file.read(size);
    return bytes.size() == size ? std::optional(bytes) : std::nullopt;
}

// The sections' file data and the resource tree's place, from a PE file's headers.
class PeImage {
public:
    static std::optional<PeImage> read(QIODevice &file) {
        const std::optional<PeHeader> header = readPeHeader(file);
        if (!header || header->sectionCount > MaxSections)
            return std::nullopt;
        PeImage image(file);
        const std::optional<Range> resources = resourceRange(file, *header);
        const std::optional<QByteArray> table =
            bytesAt(file, header->sectionTableOffset(), qint64(header->sectionCount) * 40);
        if (!resources || !table)
            return std::nullopt;
        image.resources_ = *resources;
        // A section header takes 40 bytes, with the virtual address at 12, the raw size at 16 and
        // the raw offset at 20; the second section's address is thus read at 52.
        for (int i = 0; i < header->sectionCount; ++i)
            image.sections_.append({littleEndian(*table, i * 40 + 12, 4),
                                    littleEndian(*table, i * 40 + 16, 4),
                                    littleEndian(*table, i * 40 + 20, 4)});
        return image;
    }

    // size bytes at a virtual address, when one section's file data holds them all.
    std::optional<QByteArray> bytesAtAddress(quint32 address, quint32 size) const {
        for (const Section &section : sections_) {
            // In 64 bits an address below the section goes negative instead of wrapping. With a
            // section at 0x1000 and raw offset 0x400, address 0x1010 is read at 0x410 of the file.
            const qint64 into = qint64(address) - section.address;
            if (into >= 0 && into + size <= section.rawSize)
                return bytesAt(file_, qint64(section.rawOffset) + into, size);
        }
        return std::nullopt;
    }

    // size bytes at offset into the resource tree.
    std::optional<QByteArray> resourceBytes(quint32 offset, quint32 size) const {
        // The sum is taken in 64 bits, so a large offset cannot wrap around and pass.
        if (qint64(offset) + size > resources_.size)
            return std::nullopt;
        return bytesAtAddress(resources_.address + offset, size);
    }

private:
    explicit PeImage(QIODevice &file)
        : file_(file) {}

    static std::optional<Range> resourceRange(QIODevice &file, const PeHeader &header) {
        const std::optional<QByteArray> magic = bytesAt(file, header.optionalHeaderOffset(), 2);
        if (!magic)
            return std::nullopt;
        const quint32 kind = littleEndian(*magic, 0, 2);
        if (kind != Pe32Magic && kind != Pe32PlusMagic)
            return std::nullopt;
        // Wider fields in PE32+ move the directory count from 92 to 108. The directories follow
        // the count at 8 bytes each, so the resource one is at 92 + 4 + 16 = 112, or at 128 in
        // PE32+.
        const int countAt = kind == Pe32Magic ? 92 : 108;
        const int directoryAt = countAt + 4 + ResourceDirectory * 8;
        if (header.optionalHeaderSize < directoryAt + 8)
            return std::nullopt;
        const std::optional<QByteArray> optional =
            bytesAt(file, header.optionalHeaderOffset(), directoryAt + 8);
        // Directory 2 exists only when the count is at least 3.
        if (!optional || littleEndian(*optional, countAt, 4) <= ResourceDirectory)
            return std::nullopt;
        const Range range{littleEndian(*optional, directoryAt, 4),
                          littleEndian(*optional, directoryAt + 4, 4)};
        return range.address && range.size ? std::optional(range) : std::nullopt;
    }

    QIODevice &file_;
    Range resources_{};
    QList<Section> sections_;
};

// The OffsetToData of a directory's entry: the one with id, or the first of all.
std::optional<quint32> entryOf(const PeImage &image, quint32 directory,
                               std::optional<quint32> id = std::nullopt) {
    const std::optional<QByteArray> head = image.resourceBytes(directory, 16);
    if (!head)
        return std::nullopt;
    // The head ends with two counts, of named entries and of entries with an id. The named ones
    // are stored first, so the search for an id starts at index named.
    const quint32 named = littleEndian(*head, 12, 2);
    const quint32 total = named + littleEndian(*head, 14, 2);
    if (total == 0 || total > MaxEntries)
        return std::nullopt;
    const std::optional<QByteArray> entries = image.resourceBytes(directory + 16, total * 8);
    if (!entries)
        return std::nullopt;
    if (!id)
        return littleEndian(*entries, 4, 4);
    for (quint32 i = named; i < total; ++i)
        if (littleEndian(*entries, i * 8, 4) == *id)
            return littleEndian(*entries, i * 8 + 4, 4);
    return std::nullopt;
}

// The top bit marks an offset that leads to a further directory, not to a data entry: 0x80000018
// gives 0x18. An empty entry stays empty, so lookups can be chained.
std::optional<quint32> subdirectory(std::optional<quint32> entry) {
    if (!entry || !(*entry & SubdirectoryBit))
        return std::nullopt;
    return *entry & ~SubdirectoryBit;
}

// RT_VERSION, its first name, its first language: the VS_VERSIONINFO block.
std::optional<QByteArray> versionInfo(const PeImage &image) {
    const std::optional<quint32> names = subdirectory(entryOf(image, 0, RtVersion));
    const std::optional<quint32> languages = names ? subdirectory(entryOf(image, *names)) : names;
    const std::optional<quint32> data = languages ? entryOf(image, *languages) : languages;
    if (!data || (*data & SubdirectoryBit))
        return std::nullopt;
    const std::optional<QByteArray> entry = image.resourceBytes(*data, 16);
    if (!entry)
        return std::nullopt;
    const quint32 size = littleEndian(*entry, 4, 4);
    // The smallest block accepted is 40 + 52 = 92 bytes, enough for the fixed info to be read.
    if (size < FixedInfoAt + FixedInfoSize || size > MaxVersionInfo + 1)
        return std::nullopt;
    // A data entry holds a virtual address, not an offset into the tree, so this read goes through
    // the sections directly.
    return image.bytesAtAddress(littleEndian(*entry, 0, 4), size);
}

std::optional<FileVersion> fixedFileVersion(const QByteArray &info) {
    // The size includes the terminating zero, which makes the key 32 bytes. After the 6 bytes of
    // lengths and type it ends at 38, and padding to a 4-byte boundary puts the fixed info at 40.
    static const QByteArray key = QByteArray::fromRawData(
        reinterpret_cast<const char *>(u"VS_VERSION_INFO"), sizeof(u"VS_VERSION_INFO"));
    const quint32 length = littleEndian(info, 0, 2);
    const quint32 valueLength = littleEndian(info, 2, 2);
    if (length > quint32(info.size()) || length < FixedInfoAt + FixedInfoSize ||
        valueLength < FixedInfoSize || info.mid(6, key.size()) != key ||
        littleEndian(info, FixedInfoAt, 4) != FixedFileInfoSignature)
        return std::nullopt;
    // The signature and the structure's own version come before these two words. 0x00010002 and
    // 0x00030004 give 1.2.3.4.
    const quint32 high = littleEndian(info, FixedInfoAt + 8, 4);
    const quint32 low = littleEndian(info, FixedInfoAt + 12, 4);
    return FileVersion{int(high >> 16), int(high & 0xffff), int(low >> 16), int(low & 0xffff)};
}

// One block of the version resource: a length, a value and the blocks within, each
// starting on a 4-byte boundary of the resource.
struct VersionBlock {
    // Offsets count from the start of the whole version resource, not of this block; end is
    // exclusive.
    quint32 end = 0;
    quint32 valueLength = 0;
    bool isText = false;
    QString key;
    quint32 valueAt = 0;
    quint32 childrenAt = 0;
};

// Rounds up to a multiple of 4: 38 gives 40, and 40 stays 40.
quint32 aligned(quint32 at) {
    return (at + 3) & ~quint32(3);
}

std::optional<VersionBlock> blockAt(const QByteArray &info, quint32 at, quint32 limit) {
    if (qint64(at) + 6 > limit)
        return std::nullopt;
    VersionBlock block;
    const quint32 length = littleEndian(info, at, 2);
    block.end = at + length;
    block.valueLength = littleEndian(info, at + 2, 2);
    block.isText = littleEndian(info, at + 4, 2) == 1;
    // A length below 6 would not cover the block's own head. Refusing it also keeps childNamed
    // moving forward, since end then lies beyond at.
    if (length < 6 || block.end > limit)
        return std::nullopt;
    quint32 p = at + 6;
    for (;; p += 2) {
        // A key without its terminating zero inside the block makes the block invalid.
        if (p + 2 > block.end)
            return std::nullopt;
        const char16_t c = char16_t(littleEndian(info, p, 2));
        if (!c)
            break;
        block.key += QChar(c);
    }
    block.valueAt = aligned(p + 2);
    // A text's length counts its characters, a binary value's its bytes.
    const quint32 valueBytes = block.isText ? 2 * block.valueLength : block.valueLength;
    // Padding may carry this past end in a block without children; the loop in childNamed then
    // does not run.
    block.childrenAt = aligned(block.valueAt + valueBytes);
    if (block.valueAt + valueBytes > block.end)
        return std::nullopt;
    return block;
}

// Steps from sibling to sibling, and takes the first child when key is unset. A malformed sibling
// ends the search, because only its length tells where the next one starts.
std::optional<VersionBlock> childNamed(const QByteArray &info, const VersionBlock &parent,
                                       const std::optional<QString> &key) {
    for (quint32 at = parent.childrenAt; at < parent.end;) {
        const std::optional<VersionBlock> child = blockAt(info, at, parent.end);
        if (!child)
            return std::nullopt;
        if (!key || child->key == *key)
            return child;
        at = aligned(child->end);
    }
    return std::nullopt;
}

// VS_VERSIONINFO, its StringFileInfo, the first string table, the string of that name.
std::optional<QString> versionText(const QByteArray &info, const QString &name) {
    const std::optional<VersionBlock> root = blockAt(info, 0, quint32(info.size()));
    if (!root || root->key != QLatin1String("VS_VERSION_INFO"))
        return std::nullopt;
    const auto strings = childNamed(info, *root, QStringLiteral("StringFileInfo"));
    // A string table is named after its language and code page, which the caller does not give, so
    // no key is passed.
    const auto table = strings ? childNamed(info, *strings, std::nullopt) : std::nullopt;
    const auto text = table ? childNamed(info, *table, name) : std::nullopt;
    if (!text || !text->isText)
        return std::nullopt;
    QString value;
    // blockAt has already checked that the value lies within the block. Reading stops at the first
    // zero, and a value without characters gives an empty text, not nullopt.
    for (quint32 p = text->valueAt; p + 2 <= text->valueAt + 2 * text->valueLength; p += 2) {
        const char16_t c = char16_t(littleEndian(info, p, 2));
        if (!c)
            break;
        value += QChar(c);
    }
    return value;
}

std::optional<QByteArray> versionInfoIn(QIODevice &program) {
    const std::optional<PeImage> image = PeImage::read(program);
    return image ? versionInfo(*image) : std::nullopt;
}

std::optional<FileVersion> fileVersionIn(QIODevice &program) {
    const std::optional<QByteArray> info = versionInfoIn(program);
    return info ? fixedFileVersion(*info) : std::nullopt;
}

} // namespace

std::optional<FileVersion> windowsFileVersion(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fileVersionIn(file);
}

std::optional<FileVersion> windowsFileVersionOf(const QByteArray &program) {
    QBuffer buffer;
    buffer.setData(program);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    return fileVersionIn(buffer);
}

std::optional<QString> windowsVersionText(const QString &path, const QString &name) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<QByteArray> info = versionInfoIn(file);
    return info ? versionText(*info, name) : std::nullopt;
}

} // namespace vorbix::games
