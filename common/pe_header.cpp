/*
 * Finds the PE header of an open file by following the offset stored in its DOS header, checking
 * the length of each read before using its bytes.
 */
#include "common/pe_header.h"

#include <cstring>

namespace vorbix {

quint32 littleEndian(const QByteArray &bytes, qsizetype at, int size) {
    quint32 value = 0;
    // Starts at the highest byte, so the bytes 4c 01 read with size 2 give 0x014c. Four bytes are
    // the most that fit the result.
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

std::optional<PeHeader> readPeHeader(QIODevice &file) {
    if (!file.seek(0))
        return std::nullopt;
    const QByteArray dos = file.read(64);
    if (dos.size() < 64 || !dos.startsWith("MZ"))
        return std::nullopt;
    const quint32 peOffset = littleEndian(dos, 0x3c, 4);
    // A seek past the end of a file can succeed, so a wrong offset may show only as a short read
    // below.
    if (!file.seek(peOffset))
        return std::nullopt;
    const QByteArray pe = file.read(24);
    // Six bytes are the signature and the machine field, the least that makes a useful header.
    if (pe.size() < 6 || std::memcmp(pe.constData(), "PE\0\0", 4) != 0)
        return std::nullopt;
    PeHeader header{peOffset, quint16(littleEndian(pe, 4, 2))};
    // The machine alone tells the bitness; the rest only counts when all of it is there.
    if (pe.size() == 24) {
        header.sectionCount = quint16(littleEndian(pe, 6, 2));
        header.optionalHeaderSize = quint16(littleEndian(pe, 20, 2));
    }
    return header;
}

} // namespace vorbix
