#pragma once

#include <QString>

namespace vorbix {

// What became of a start. Anything but Started means nothing was started.
enum class LaunchOutcome {
    Started,
    PathNotChosen, // the path is still the settings' placeholder, or empty
    FileMissing,
    NotExecutable,
    WineMissing,        // a Windows program, and no Wine to run it
    NeedsWine32,        // a 32-bit Windows program, and a Wine without 32-bit support
    NotAWindowsProgram, // an ".exe" that is no Windows program
    NoSuchDrive,        // a drive letter that the Wine prefix does not have
    SteamMissing,       // a game of a Steam library, and no Steam to start it
    OwnersWineMissing,  // the Wine or Proton build that the game's launcher names is not here
    Refused,            // the system would not start it
};

// A short reason for the player, in Czech and in English.
struct LaunchReason {
    QString czech;
    QString english;
};
LaunchReason launchReason(LaunchOutcome outcome);
// The title above such a reason.
LaunchReason launchFailureTitle();

} // namespace vorbix
