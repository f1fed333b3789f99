/*
 * Passes quoting and the whole command line on to windows_command_line, which writes them for
 * cmd.exe.
 */
#include "common/launch_plan.h"
#include "common/windows_command_line.h"

namespace vorbix {

QString shellQuoted(const QString &word) {
    return windows_command_line::cmdWord(word);
}

QString shellCommand(const LaunchPlan &plan) {
    return windows_command_line::cmdLine(plan);
}

} // namespace vorbix
