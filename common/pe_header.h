#pragma once

#include <QByteArray>
#include <QIODevice>

#include <optional>

namespace vorbix {

// An unsigned little-endian number of size bytes at bytes[at]; the caller checks bounds.
quint32 littleEndian(const QByteArray &bytes, qsizetype at, int size);

// The COFF header of a Windows program (PE) file, after its "PE\0\0" signature.
struct PeHeader {
    quint32 offset = 0; // of the signature
    quint16 machine = 0;
    quint16 sectionCount = 0;
    quint16 optionalHeaderSize = 0;

    qint64 optionalHeaderOffset() const { return qint64(offset) + 24; }
    qint64 sectionTableOffset() const { return optionalHeaderOffset() + optionalHeaderSize; }
};

// Empty when file (open, read from its start) has no DOS stub leading to a PE header.
std::optional<PeHeader> readPeHeader(QIODevice &file);

} // namespace vorbix
