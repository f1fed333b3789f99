#include "ui/system_sound.h"

#include "common/app_folder.h"
#include "common/wav_info.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace vorbix {

QString cuePath(const QString &name) {
    return name.contains(QLatin1Char('/')) ? name : AppFolder::file(name);
}

QtCuePlayer::QtCuePlayer() = default;
QtCuePlayer::~QtCuePlayer() = default;

std::optional<QtCuePlayer::Cue> QtCuePlayer::cueFor(const QString &path) {
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    auto known = cues_.constFind(path);
    if (known == cues_.constEnd()) {
        const std::optional<wav::Info> info = wav::readInfo(path);
        if (!info)
            return std::nullopt;
        auto effect = std::make_shared<QSoundEffect>();
        effect->setSource(QUrl::fromLocalFile(path));
        known = cues_.insert(path, {std::move(effect), info->duration()});
    }
    return *known;
}

std::optional<QtCuePlayer::Cue> QtCuePlayer::start(const QString &name) {
    std::optional<Cue> cue = cueFor(cuePath(name));
    if (!cue)
        return std::nullopt;
    // One cue at a time: a new cue cuts the one still sounding.
    for (const Cue &other : std::as_const(cues_)) {
        if (other.effect != cue->effect && other.effect->isPlaying())
            other.effect->stop();
    }
    cue->effect->play();
    return cue;
}

void QtCuePlayer::play(const QString &name) {
    start(name);
}

void QtCuePlayer::playAndWait(const QString &name) {
    const std::optional<Cue> cue = start(name);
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

bool QtCuePlayer::isPlaying(const QString &name) const {
    const auto cue = cues_.constFind(cuePath(name));
    return cue != cues_.constEnd() && cue->effect->isPlaying();
}

void WidgetBeeper::beep() {
    QApplication::beep();
}

} // namespace vorbix
