#pragma once

#include "common/cue_player.h"

#include <QString>

#include <memory>

namespace vorbix {

// Cues through the system's sound service: Qt Multimedia on Linux, PlaySound on Windows
// (system_sound_linux.cpp, system_sound_windows.cpp). One cue sounds at a time: a new cue
// cuts the one still sounding.
class SystemCuePlayer : public CuePlayer {
public:
    SystemCuePlayer();
    ~SystemCuePlayer() override;
    SystemCuePlayer(const SystemCuePlayer &) = delete;
    SystemCuePlayer &operator=(const SystemCuePlayer &) = delete;

    void play(const QString &name) override;
    void playAndWait(const QString &name) override;

    // Whether the cue is sounding now, as far as the system tells.
    bool isPlaying(const QString &name) const;

private:
    struct Cues;
    std::unique_ptr<Cues> cues_;
};

// The system's default beep (MessageBeep on Windows, the display's bell on Linux).
class WidgetBeeper : public Beeper {
public:
    void beep() override;
};

// A bare cue name is a file of the app folder; a name with a folder (or, on Windows, a
// drive) stays as it is.
QString cuePath(const QString &name);

} // namespace vorbix
