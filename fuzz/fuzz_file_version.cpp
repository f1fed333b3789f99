// The version resource of a Windows program on any bytes: neither its file version nor
// its texts crash, the file version reads from a file as from its bytes, and a program laid out as
// a linker lays it out (PE32 or PE32+, a .rsrc section at any address, other resource types beside
// RT_VERSION) gives back the file version written into it.
#include "common/games/file_version.h"
#include "fuzz/fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

using vorbix::fuzz::require;
using vorbix::games::FileVersion;

constexpr quint32 RawOffset = 0x200;

void put(QByteArray &bytes, qsizetype at, quint32 value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

// A resource directory with one entry a type: id -> offset (with the subdirectory bit).
QByteArray directory(const QList<std::pair<quint32, quint32>> &entries) {
    QByteArray bytes(16 + 8 * entries.size(), '\0');
    put(bytes, 14, quint32(entries.size()), 2);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        put(bytes, 16 + 8 * i, entries[i].first, 4);
        put(bytes, 20 + 8 * i, entries[i].second, 4);
    }
    return bytes;
}

QByteArray versionInfo(const FileVersion &version) {
    QByteArray info(92, '\0');
    put(info, 0, 92, 2);
    put(info, 2, 52, 2);
    const char16_t key[] = u"VS_VERSION_INFO";
    for (int i = 0; i < 16; ++i)
        put(info, 6 + 2 * i, key[i], 2);
    put(info, 40, 0xfeef04bd, 4);
    put(info, 44, 0x10000, 4);
    put(info, 48, quint32(version.major) << 16 | quint32(version.minor), 4);
    put(info, 52, quint32(version.build) << 16 | quint32(version.revision), 4);
    return info;
}

QByteArray program(const FileVersion &version, bool plus, quint32 address,
                   const QList<quint32> &otherTypes) {
    // The type directory, then RT_VERSION's name and language levels, its data entry and data.
    QList<std::pair<quint32, quint32>> types;
    for (const quint32 type : otherTypes)
        if (type < 16)
            types.append({type, 0x80000000u});
    const quint32 namesAt = 16 + 8 * quint32(otherTypes.size() + 1);
    types.append({16, 0x80000000u | namesAt});
    for (const quint32 type : otherTypes)
        if (type > 16)
            types.append({type, 0x80000000u});
    const quint32 languagesAt = namesAt + 24;
    const quint32 dataEntryAt = languagesAt + 24;
    const quint32 infoAt = dataEntryAt + 16;
    QByteArray resources = directory(types) + directory({{1, 0x80000000u | languagesAt}}) +
                           directory({{0x409, dataEntryAt}}) + QByteArray(16, '\0') +
                           versionInfo(version);
    put(resources, dataEntryAt, address + infoAt, 4);
    put(resources, dataEntryAt + 4, 92, 4);

    const int optionalSize = plus ? 240 : 224;
    QByteArray bytes(RawOffset + 0x200, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    put(bytes, 0x3c, 0x40, 4);
    bytes.replace(0x40, 4, QByteArray("PE\0\0", 4));
    put(bytes, 0x44, plus ? 0x8664 : 0x14c, 2);
    put(bytes, 0x46, 1, 2);
    put(bytes, 0x54, quint32(optionalSize), 2);
    put(bytes, 0x56, 0x102, 2);
    const int optional = 0x58;
    put(bytes, optional, plus ? 0x20b : 0x10b, 2);
    const int countAt = optional + (plus ? 108 : 92);
    put(bytes, countAt, 16, 4);
    put(bytes, countAt + 4 + 2 * 8, address, 4);
    put(bytes, countAt + 4 + 2 * 8 + 4, quint32(resources.size()), 4);
    const int section = optional + optionalSize;
    bytes.replace(section, 5, ".rsrc");
    put(bytes, section + 8, quint32(resources.size()), 4);
    put(bytes, section + 12, address, 4);
    put(bytes, section + 16, 0x200, 4);
    put(bytes, section + 20, RawOffset, 4);
    bytes.replace(RawOffset, resources.size(), resources);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = vorbix::fuzz::bytesOf(data, size);
    const QString file = vorbix::fuzz::scratchFile(bytes);
    require(vorbix::games::windowsFileVersion(file) == vorbix::games::windowsFileVersionOf(bytes),
            "a program reads from a file as from its bytes");
    vorbix::games::windowsVersionText(file, QStringLiteral("ProductVersion"));

    FuzzedDataProvider input(data, size);
    const FileVersion version{input.ConsumeIntegral<quint16>(), input.ConsumeIntegral<quint16>(),
                              input.ConsumeIntegral<quint16>(), input.ConsumeIntegral<quint16>()};
    const bool plus = input.ConsumeBool();
    const quint32 address = input.ConsumeIntegralInRange<quint32>(1, 0x7fff0) << 12;
    QList<quint32> otherTypes;
    for (const quint32 type : {3u, 14u, 24u})
        if (input.ConsumeBool())
            otherTypes << type;
    require(vorbix::games::windowsFileVersionOf(program(version, plus, address, otherTypes)) ==
                version,
            "the file version written into a program reads back");
    return 0;
}
