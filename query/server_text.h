#pragma once

#include <QByteArrayView>
#include <QString>

namespace vorbix::query {

// Colour codes that games put into names and map titles.
enum class ColourCodes {
    None,
    Caret,  // Quake 3 engine: "^" and one character ("^1Red")
    Escape, // Unreal 2: byte 0x1B and three colour bytes
};

// Text from a server as a player should read it: colour codes removed, UTF-8 where
// the bytes are valid UTF-8 and Latin-1 otherwise, control characters dropped, cut
// at MaxTextLength characters.
QString serverText(QByteArrayView bytes, ColourCodes codes = ColourCodes::None);

// The same rules for text that came as characters (UTF-16 from the server), its
// colour codes already removed: control characters dropped, cut at MaxTextLength.
QString shownText(const QString &text);

inline constexpr int MaxTextLength = 64;

} // namespace vorbix::query
