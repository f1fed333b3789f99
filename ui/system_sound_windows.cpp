#include "common/wav_info.h"
#include "ui/system_sound.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <optional>
#include <thread>
// windows.h first: mmsystem.h needs its types.
// clang-format off
#include <windows.h>
#include <mmsystem.h>
// clang-format on

namespace vorbix {

namespace {

using Clock = std::chrono::steady_clock;

// The cue's length; nothing when the file does not exist or is no WAV file, so that
// PlaySound is never asked for it (it would play the default sound or fail aloud).
std::optional<std::chrono::milliseconds> cueLength(const QString &path) {
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const std::optional<wav::Info> info = wav::readInfo(path);
    return info ? std::optional(info->duration()) : std::nullopt;
}

} // namespace

// PlaySound tells nothing of a cue once it has started: what sounds is the last cue
// started (PlaySound stops the one before), until its length has passed.
struct SystemCuePlayer::Cues {
    // When the cue will have ended; nothing when there is no cue to play.
    std::optional<Clock::time_point> play(const QString &name, DWORD mode) {
        const QString path = cuePath(name);
        const auto length = cueLength(path);
        if (!length)
            return std::nullopt;
        sounding = path;
        endsAt = Clock::now() + *length;
        const QString native = QDir::toNativeSeparators(path);
        if (!PlaySoundW(reinterpret_cast<LPCWSTR>(native.utf16()), nullptr,
                        SND_FILENAME | SND_NODEFAULT | mode))
            sounding.clear(); // no device, or a file the system cannot play
        return endsAt;
    }

    QString sounding;
    Clock::time_point endsAt;
};

SystemCuePlayer::SystemCuePlayer()
    : cues_(std::make_unique<Cues>()) {}
SystemCuePlayer::~SystemCuePlayer() = default;

void SystemCuePlayer::play(const QString &name) {
    cues_->play(name, SND_ASYNC);
}

// Synchronous: PlaySound returns when the cue has ended. Without a device it returns at
// once, and the caller still goes on only after the cue's length, as on Linux.
void SystemCuePlayer::playAndWait(const QString &name) {
    if (const auto endsAt = cues_->play(name, SND_SYNC))
        std::this_thread::sleep_until(*endsAt);
    cues_->sounding.clear();
}

bool SystemCuePlayer::isPlaying(const QString &name) const {
    return cues_->sounding == cuePath(name) && Clock::now() < cues_->endsAt;
}

} // namespace vorbix
