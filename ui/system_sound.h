#pragma once

#include "common/cue_player.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QSoundEffect;

namespace vorbix {

// Cues through Qt Multimedia. The waiting form never waits past the cue's length
// plus a small margin, since without an audio device a sound "plays" forever.
class QtCuePlayer : public CuePlayer {
public:
    // How long past its length a waiting cue may take to start and fade out.
    static constexpr int WaitMarginMs = 300;

    QtCuePlayer();
    ~QtCuePlayer() override;

    void play(const QString &name) override;
    void playAndWait(const QString &name) override;

    // Whether the cue is playing now (as the audio back end reports it).
    bool isPlaying(const QString &name) const;

private:
    struct Cue {
        std::shared_ptr<QSoundEffect> effect;
        std::chrono::milliseconds length;
    };

    // The cue of a file, made once and kept so that it starts at once; nothing when
    // the file does not exist or is no WAV file.
    std::optional<Cue> cueFor(const QString &path);
    std::optional<Cue> start(const QString &name);

    QHash<QString, Cue> cues_;
};

class WidgetBeeper : public Beeper {
public:
    void beep() override;
};

// A bare cue name is a file of the app folder; a name with a folder stays as it is.
QString cuePath(const QString &name);

} // namespace vorbix
