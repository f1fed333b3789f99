#pragma once

#include "common/program_file.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

class QObject;

namespace vorbix {

struct LaunchReason;

// How long after its start a program that ends with a failure counts as a start that
// failed: long enough for Wine's cold start.
constexpr std::chrono::seconds EarlyEndWindow{15};

using EarlyEndClock = std::chrono::steady_clock;

// What is left at now of the window of a program started at started; zero once it has
// passed. Whole milliseconds, rounded up, so that a timer set to it never ends it early.
std::chrono::milliseconds earlyEndWindowLeft(EarlyEndClock::time_point started,
                                             EarlyEndClock::time_point now);

// Calls passed once the window of a program started at started has passed, never
// before, unless context is gone by then.
void whenEarlyEndWindowPasses(QObject *context, EarlyEndClock::time_point started,
                              std::function<void()> passed);

// How a started program ended within its first seconds.
struct EarlyEnd {
    int exitStatus = 0; // when it exited
    int signal = 0;     // when a signal ended it
    bool throughWine = false;
    bool throughSteam = false;
    WindowsBitness bitness = WindowsBitness::Unknown;
    QByteArray wineOutput; // the start of what Wine wrote, where it ran through Wine

    // Status 0 is a start (a launcher that handed over to the game), unless Wine said
    // that it could not load the program: some Wine builds end with 0 then.
    bool failed() const;
};

// In plain words, where Wine's output names the cause, with the remedy.
LaunchReason earlyEndReason(const EarlyEnd &end);

} // namespace vorbix
