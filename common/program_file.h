#pragma once

#include <QString>

namespace vorbix {

// What a Windows program's header says about the machine it was built for.
enum class WindowsBitness {
    Bits32,
    Bits64,
    NotAProgram, // an ".exe" without the header every Windows program has
    Unknown,     // ".bat", ".com", a DOS program, another machine, or unreadable
};
WindowsBitness windowsBitnessOf(const QString &file);

// Whether the Wine that wineProgram names can run 32-bit Windows programs, as far as
// can be known before starting it.
enum class Wine32Support { Yes, No, Unknown };
Wine32Support wine32SupportOf(const QString &wineProgram);

} // namespace vorbix
