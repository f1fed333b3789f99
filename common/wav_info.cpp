/*
 * Finds the format and sound data size of a WAV file by walking its RIFF chunks, without reading
 * the samples. The walk ends at the first "data" chunk, and "fmt " must come before it because its
 * block size trims the data size. The duration is then computed from these numbers alone.
 */
#include "common/wav_info.h"

#include <QFile>
#include <QtEndian>

namespace vorbix::wav {

namespace {

struct ChunkHeader {
    QByteArray id;
    qint64 size = 0;
};

std::optional<ChunkHeader> readChunkHeader(QFile &file) {
    const QByteArray bytes = file.read(8);
    if (bytes.size() != 8)
        return std::nullopt;
    return ChunkHeader{bytes.left(4), qFromLittleEndian<quint32>(bytes.constData() + 4)};
}

struct Format {
    int channels;
    int sampleRate;
    int blockAlign;
    int bitsPerSample;
};

std::optional<Format> parseFormat(const QByteArray &bytes) {
    if (bytes.size() < 16)
        return std::nullopt;
    const char *at = bytes.constData();
    const Format format{qFromLittleEndian<quint16>(at + 2), int(qFromLittleEndian<quint32>(at + 4)),
                        qFromLittleEndian<quint16>(at + 12), qFromLittleEndian<quint16>(at + 14)};
    // A rate above the int range turns negative and is refused here; a zero blockAlign would
    // divide by zero in readInfo.
    if (format.channels == 0 || format.sampleRate <= 0 || format.blockAlign == 0)
        return std::nullopt;
    return format;
}

} // namespace

std::chrono::milliseconds Info::duration() const {
    // Bits round up to whole bytes, so 12 bits take 2. At 44100 Hz, stereo, 16 bits this is
    // 176400, and 352800 data bytes last 2000 ms.
    const qint64 bytesPerSecond = qint64(sampleRate) * channels * ((bitsPerSample + 7) / 8);
    if (bytesPerSecond <= 0)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(dataBytes * 1000 / bytesPerSecond);
}

std::optional<Info> readInfo(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray riff = file.read(12);
    if (riff.size() != 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE")
        return std::nullopt;

    std::optional<Format> format;
    // Chunks follow each other, each padded to an even size; skip all but the two we need.
    while (const std::optional<ChunkHeader> chunk = readChunkHeader(file)) {
        const qint64 body = file.pos();
        if (chunk->id == "fmt ") {
            // The cap keeps a false size from causing a huge read; the seek below starts from
            // body, so unread bytes are still skipped.
            format = parseFormat(file.read(std::min<qint64>(chunk->size, 64)));
        } else if (chunk->id == "data") {
            if (!format)
                return std::nullopt;
            // A header written before its data was complete may claim more than there is.
            const qint64 present = std::min(chunk->size, file.size() - body);
            // Only whole blocks count: 1003 bytes with a blockAlign of 4 give 1000.
            return Info{format->channels, format->sampleRate, format->bitsPerSample,
                        present - present % format->blockAlign};
        }
        if (!file.seek(body + chunk->size + chunk->size % 2))
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace vorbix::wav
