#pragma once

#include "common/launch_plan.h"

#include <QString>

// How Windows hands a program its words: as one command line that the program's C runtime
// splits again, and as cmd.exe reads a line typed at its prompt. Plain string rules, so
// both systems build and test them.
namespace vorbix::windows_command_line {

// A word as the C runtime splits it back out of a command line: as it is when it holds
// no blank or quote (and quoting is not asked for), else quoted, with backslashes doubled
// only before a quote.
QString programWord(const QString &word, bool quoted = false);

// A word typed at cmd.exe's prompt so that the program gets it unchanged.
QString cmdWord(const QString &word);

// The plan as one line for cmd.exe's prompt: cd /d "FOLDER" && set "NAME=value" && program args.
QString cmdLine(const LaunchPlan &plan);

} // namespace vorbix::windows_command_line
