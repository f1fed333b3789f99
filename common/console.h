#pragma once

// The console of the program that started us (console_linux.cpp, console_windows.cpp).
namespace vorbix {

// Points standard output and error at the console that the program was started from,
// so that a command's answer reaches the shell that ran it. A Windows GUI program starts
// without one; streams already sent to a file or a pipe stay there. Does nothing when
// there is no such console, and nothing on Linux, whose programs have it from the start.
void attachToStartingConsole();

} // namespace vorbix
