#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace vorbix::wav {

// The format and length of a PCM WAV file, from its header.
struct Info {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    qint64 dataBytes = 0; // as present in the file, even when the header claims more

    std::chrono::milliseconds duration() const;
};

// Nothing when the file is missing or is not a RIFF WAVE file with a format and a data chunk.
std::optional<Info> readInfo(const QString &path);

} // namespace vorbix::wav
