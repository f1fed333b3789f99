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

struct Section {
    quint32 address;
    quint32 rawSize;
    quint32 rawOffset;
};

struct Range {
    quint32 address;
    quint32 size;
};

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
        for (int i = 0; i < header->sectionCount; ++i)
            image.sections_.append({littleEndian(*table, i * 40 + 12, 4),
                                    littleEndian(*table, i * 40 + 16, 4),
                                    littleEndian(*table, i * 40 + 20, 4)});
        return image;
    }

    // size bytes at a virtual address, when one section's file data holds them all.
    std::optional<QByteArray> bytesAtAddress(quint32 address, quint32 size) const {
        for (const Section &section : sections_) {
            const qint64 into = qint64(address) - section.address;
            if (into >= 0 && into + size <= section.rawSize)
                return bytesAt(file_, qint64(section.rawOffset) + into, size);
        }
        return std::nullopt;
    }

    // size bytes at offset into the resource tree.
    std::optional<QByteArray> resourceBytes(quint32 offset, quint32 size) const {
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
        const int countAt = kind == Pe32Magic ? 92 : 108;
        const int directoryAt = countAt + 4 + ResourceDirectory * 8;
        if (header.optionalHeaderSize < directoryAt + 8)
            return std::nullopt;
        const std::optional<QByteArray> optional =
            bytesAt(file, header.optionalHeaderOffset(), directoryAt + 8);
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
    if (size < FixedInfoAt + FixedInfoSize || size > MaxVersionInfo + 1)
        return std::nullopt;
    return image.bytesAtAddress(littleEndian(*entry, 0, 4), size);
}

std::optional<FileVersion> fixedFileVersion(const QByteArray &info) {
    static const QByteArray key = QByteArray::fromRawData(
        reinterpret_cast<const char *>(u"VS_VERSION_INFO"), sizeof(u"VS_VERSION_INFO"));
    const quint32 length = littleEndian(info, 0, 2);
    const quint32 valueLength = littleEndian(info, 2, 2);
    if (length > quint32(info.size()) || length < FixedInfoAt + FixedInfoSize ||
        valueLength < FixedInfoSize || info.mid(6, key.size()) != key ||
        littleEndian(info, FixedInfoAt, 4) != FixedFileInfoSignature)
        return std::nullopt;
    const quint32 high = littleEndian(info, FixedInfoAt + 8, 4);
    const quint32 low = littleEndian(info, FixedInfoAt + 12, 4);
    return FileVersion{int(high >> 16), int(high & 0xffff), int(low >> 16), int(low & 0xffff)};
}

std::optional<FileVersion> fileVersionIn(QIODevice &program) {
    const std::optional<PeImage> image = PeImage::read(program);
    const std::optional<QByteArray> info = image ? versionInfo(*image) : std::nullopt;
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

} // namespace vorbix::games
