#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

// The Central European code page of Windows (windows-1250), in which Czech
// Windows programs write their settings files. Qt has no codec for it.
namespace vorbix::windows1250 {

// Every byte stands for one character. The five bytes that the code page leaves
// undefined (0x81, 0x83, 0x88, 0x90, 0x98) stand for the control characters of
// the same number, so that encoding what was decoded gives back every byte.
QString decode(QByteArrayView bytes);

// The bytes of the text, or nothing when a character has no byte in the code page.
std::optional<QByteArray> encode(QStringView text);

} // namespace vorbix::windows1250
