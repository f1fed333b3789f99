#pragma once

#include <QString>

namespace vorbix {

// Plays the WAV cues. A bare name is resolved in AppFolder; a missing file plays
// nothing and is not reported. The sounds option is the caller's gate.
class CuePlayer {
public:
    virtual ~CuePlayer() = default;
    virtual void play(const QString &name) = 0;
    // Returns when the cue has ended: after its length plus a small margin, even
    // when no audio device exists.
    virtual void playAndWait(const QString &name) = 0;
};

// The system's default beep.
class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep() = 0;
};

} // namespace vorbix
