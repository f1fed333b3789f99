#pragma once

#include "common/cue_player.h"

namespace vorbix {

// Cues through Qt Multimedia. The waiting form never waits past the cue's length
// plus a small margin, since without an audio device a sound "plays" forever.
class QtCuePlayer : public CuePlayer {
public:
    void play(const QString &name) override;
    void playAndWait(const QString &name) override;
};

class WidgetBeeper : public Beeper {
public:
    void beep() override;
};

} // namespace vorbix
