/*
 * Makes a pipe name from 16 random bytes and checks text against that same shape; both functions
 * share Prefix and RandomBytes, so the two change together.
 */
#include "client/desktop/pipe_name.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace vorbix {

namespace {

const QString Prefix = QStringLiteral("\\\\.\\pipe\\vorbix-");
constexpr int RandomBytes = 16;

bool isLowerHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

} // namespace

QString freshPipeName() {
    std::array<quint32, RandomBytes / sizeof(quint32)> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), RandomBytes);
    // toHex() writes lower case, two digits a byte: 32 digits, just what isFreshPipeName()
    // accepts.
    return Prefix + QString::fromLatin1(bytes.toHex());
}

bool isFreshPipeName(const QString &text) {
    const QStringView random = QStringView(text).mid(Prefix.size());
    return text.startsWith(Prefix) && random.size() == 2 * RandomBytes &&
           std::all_of(random.begin(), random.end(), isLowerHexDigit);
}

} // namespace vorbix
