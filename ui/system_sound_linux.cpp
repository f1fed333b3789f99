#include "common/wav_info.h"
#include "ui/system_sound.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QHash>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>

namespace vorbix {

namespace {

// How long past its length a waiting cue may take to start and fade out: without an
// audio device a sound "plays" forever.
constexpr int WaitMarginMs = 300;

struct Cue {
    std::shared_ptr<QSoundEffect> effect;
    std::chrono::milliseconds length;
};

} // namespace

// Each file's effect, made once and kept so that it starts at once.
struct SystemCuePlayer::Cues {
    // The cue of a file; nothing when the file does not exist or is no WAV file.
    std::optional<Cue> cueFor(const QString &path) {
        if (!QFileInfo(path).isFile())
            return std::nullopt;
        auto known = effects.constFind(path);
        if (known == effects.constEnd()) {
            const std::optional<wav::Info> info = wav::readInfo(path);
            if (!info)
                return std::nullopt;
            auto effect = std::make_shared<QSoundEffect>();
            effect->setSource(QUrl::fromLocalFile(path));
            known = effects.insert(path, {std::move(effect), info->duration()});
        }
        return *known;
    }

    std::optional<Cue> start(const QString &name) {
        std::optional<Cue> cue = cueFor(cuePath(name));
        if (!cue)
            return std::nullopt;
        for (const Cue &other : std::as_const(effects)) {
            if (other.effect != cue->effect && other.effect->isPlaying())
                other.effect->stop();
        }
        cue->effect->play();
        return cue;
    }

    QHash<QString, Cue> effects;
};

SystemCuePlayer::SystemCuePlayer()
    : cues_(std::make_unique<Cues>()) {}
SystemCuePlayer::~SystemCuePlayer() = default;

void SystemCuePlayer::play(const QString &name) {
    cues_->start(name);
}

void SystemCuePlayer::playAndWait(const QString &name) {
    const std::optional<Cue> cue = cues_->start(name);
    if (!cue || cue->effect->status() == QSoundEffect::Error)
        return;
    // Our own reference: the effect outlives anything a handler does during the wait.
    const std::shared_ptr<QSoundEffect> held = cue->effect;
    QSoundEffect *effect = held.get();

    // Ends when the cue has played, or at its length plus the margin: without an
    // audio device the effect never says it has stopped.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(effect, &QSoundEffect::playingChanged, &loop, [&loop, effect] {
        if (!effect->isPlaying())
            loop.quit();
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, &loop, [&loop, effect] {
        if (effect->status() == QSoundEffect::Error)
            loop.quit();
    });
    limit.start(int(cue->length.count()) + WaitMarginMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

bool SystemCuePlayer::isPlaying(const QString &name) const {
    const auto cue = cues_->effects.constFind(cuePath(name));
    return cue != cues_->effects.constEnd() && cue->effect->isPlaying();
}

} // namespace vorbix
