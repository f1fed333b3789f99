/*
 * Makes readable text from raw server bytes. Colour codes go first, while the text is still bytes,
 * because their bytes need not be valid UTF-8; then come decoding, removal of control characters
 * and the cut.
 */
#include "query/server_text.h"

#include <QStringDecoder>

namespace vorbix::query {

namespace {

QByteArray withoutColourCodes(QByteArrayView bytes, ColourCodes codes) {
    QByteArray plain;
    plain.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // "^1Red" becomes "Red". In "^^1" the first caret stays and "^1" goes; a caret at the end
        // stays as well.
        if (codes == ColourCodes::Caret && c == '^' && i + 1 < bytes.size() &&
            bytes[i + 1] != '^' && bytes[i + 1] != '\0') {
            ++i;
            continue;
        }
        if (codes == ColourCodes::Escape && c == '\x1b') {
            // With the loop's own ++i this skips four bytes; a code cut off by the end just ends
            // the loop.
            i += 3;
            continue;
        }
        plain += c;
    }
    return plain;
}

QString decoded(const QByteArray &bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}

} // namespace

QString serverText(QByteArrayView bytes, ColourCodes codes) {
    return shownText(decoded(withoutColourCodes(bytes, codes)));
}

QString shownText(const QString &text) {
    QString shown;
    for (QChar c : text) {
        if (isControl(c))
            continue;
        // Never half a surrogate pair at the cut.
        if (shown.size() >= MaxTextLength && !c.isLowSurrogate())
            break;
        shown += c;
    }
    return shown.trimmed();
}

} // namespace vorbix::query
