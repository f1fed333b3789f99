// vorbix_make_join_shortcuts <file>: writes the NSIS include of the Windows installer that
// names one "Join ..." shortcut per server row of the catalogue: the macro
// VorbixForEachServer inserts the macro it is given with the shortcut's file name (without
// .lnk), the arguments of Vorbix.exe and the shortcut's description.

#include "client/catalogue/catalogue.h"

#include <QFile>
#include <QSet>
#include <QString>

#include <cstdio>

namespace {

// One argument as the C runtime and CommandLineToArgvW read it back: in double quotes,
// a quote escaped, and the backslashes before a quote (or the closing one) doubled.
QString windowsArgument(const QString &text) {
    QString quoted = QStringLiteral("\"");
    int backslashes = 0;
    for (const QChar c : text) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted += QString(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    return quoted + QString(2 * backslashes, '\\') + '"';
}

// A string in double quotes as makensis reads it: $ starts a variable, $\" is a quote.
QString nsisString(QString text) {
    text.replace('$', QStringLiteral("$$")).replace('"', QStringLiteral("$\\\""));
    return '"' + text + '"';
}

// "TH^AIM/AWP" -> "Join TH^AIM-AWP": the characters a Windows file name cannot hold
// become '-'.
QString shortcutName(const QString &caption) {
    QString name = QStringLiteral("Join ") + caption;
    for (QChar &c : name)
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = '-';
    return name;
}

QString joinShortcuts() {
    QString lines;
    QSet<QString> seen;
    for (const vorbix::catalogue::ServerRow &row : vorbix::catalogue::rows()) {
        const QString caption = QString::fromUtf8(row.caption);
        const QString name = shortcutName(caption);
        if (seen.contains(name.toLower()))
            return {};
        seen.insert(name.toLower());
        lines += QStringLiteral("    !insertmacro ${CALL} %1 %2 %3\n")
                     .arg(nsisString(name),
                          nsisString(QStringLiteral("--join ") + windowsArgument(caption)),
                          nsisString(QStringLiteral("Join ") + caption));
    }
    return QStringLiteral("; Written by vorbix_make_join_shortcuts from the server catalogue.\n"
                          "!macro VorbixForEachServer CALL\n") +
           lines + QStringLiteral("!macroend\n");
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorbix_make_join_shortcuts <file>\n");
        return 2;
    }
    const QString include = joinShortcuts();
    if (include.isEmpty()) {
        std::fprintf(stderr, "vorbix_make_join_shortcuts: two rows give the same file name\n");
        return 1;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    const QByteArray bytes = include.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "vorbix_make_join_shortcuts: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
