// A menu entry's parse on any bytes: it never crashes and reads the same twice; and any
// text written as the desktop writes a menu entry reads back exactly, as Path=
// (string escapes) and as the quoted program of Exec= (quoting inside the escapes).
#include "common/games/native_builds.h"
#include "fuzz/fuzz_support.h"

namespace {

using vorbix::fuzz::require;
using namespace vorbix::games;

// The string escapes; a space, wherever it stands, as \s.
QString escaped(const QString &text) {
    QString out;
    for (const QChar c : text) {
        static const QString Meant = QStringLiteral(" \n\t\r\\");
        static const QString Codes = QStringLiteral("sntr\\");
        const qsizetype code = Meant.indexOf(c);
        out += code >= 0 ? QLatin1Char('\\') + Codes[code] : QString(c);
    }
    return out;
}

// An argument in double quotes, its reserved characters behind a backslash.
QString quoted(const QString &argument) {
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (QStringLiteral("\"`$\\").contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = vorbix::fuzz::bytesOf(data, size);
    const DesktopEntry entry = parseDesktopEntry(bytes);
    require(parseDesktopEntry(bytes) == entry, "a menu entry reads the same twice");
    programOfExec(entry.exec);

    // A menu entry has no escape for a vertical tab or a form feed.
    QString text = QString::fromUtf8(bytes);
    text.replace(QLatin1Char('\v'), QLatin1Char('_')).replace(QLatin1Char('\f'), QLatin1Char('_'));
    const QByteArray written =
        "[Desktop Entry]\nType=Application\nName=Game\nExec=" + escaped(quoted(text)).toUtf8() +
        " %U\nPath=" + escaped(text).toUtf8() + "\n";
    const DesktopEntry read = parseDesktopEntry(written);
    require(read.path == text, "a Path= written with its escapes reads back");
    require(programOfExec(read.exec) == text, "a quoted Exec= program reads back");
    return 0;
}
