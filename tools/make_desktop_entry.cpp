// vorbix_make_desktop_entry <file>: writes the desktop entry of an installed Vorbix with
// one action per server row of the catalogue ("Join TH^CLASSIC", ...), each running
// the launcher with --join and the row's caption. The launcher's path is known only
// at install time: every Exec line starts with @LAUNCHER@, which the install replaces
// with the launcher's absolute path, quoted as an Exec argument.

#include "client/catalogue/catalogue.h"

#include <QFile>
#include <QSet>
#include <QString>

#include <cstdio>

namespace {

// An Exec argument in double quotes, then written as a desktop entry string value: the
// quoted form escapes ", `, $ and \ with a backslash, the string form doubles every
// backslash, and Exec itself reserves % for field codes.
QString execArgument(const QString &text) {
    QString quoted;
    for (const QChar c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted = '"' + quoted + '"';
    return quoted.replace('\\', QStringLiteral("\\\\")).replace('%', QStringLiteral("%%"));
}

// "TH^AIM/AWP" -> "join-th-aim-awp": action names allow letters, digits and '-'.
QString actionName(const QString &caption) {
    QString name = QStringLiteral("join");
    bool gap = true;
    for (const QChar c : caption.toLower()) {
        const bool plain = c.isDigit() || (c >= 'a' && c <= 'z');
        if (plain && gap)
            name += '-';
        if (plain)
            name += c;
        gap = !plain;
    }
    return name;
}

QString desktopEntry() {
    QString actions;
    QString sections;
    QSet<QString> seen;
    for (const vorbix::catalogue::ServerRow &row : vorbix::catalogue::rows()) {
        const QString caption = QString::fromUtf8(row.caption);
        const QString action = actionName(caption);
        if (seen.contains(action))
            return {};
        seen.insert(action);
        actions += action + ';';
        sections += QStringLiteral("\n[Desktop Action %1]\nName=Join %2\nName[cs]=Připojit se "
                                   "na %2\nExec=@LAUNCHER@ --join %3\n")
                        .arg(action, caption, execArgument(caption));
    }
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.4\n"
                          "Name=Vorbix\n"
                          "GenericName=Game Server Launcher\n"
                          "GenericName[cs]=Spouštěč herních serverů\n"
                          "Comment=Join the game servers of the Tarnhold community\n"
                          "Comment[cs]=Připojení na herní servery komunity Tarnhold\n"
                          "Icon=example.tarnhold.Vorbix\n"
                          "Exec=@LAUNCHER@\n"
                          "Terminal=false\n"
                          "Categories=Game;\n"
                          "Keywords=Tarnhold;Counter-Strike;Call of Duty;Unreal "
                          "Tournament;Alien vs Predator;server;\n"
                          "StartupWMClass=Vorbix\n"
                          "Actions=") +
           actions + '\n' + sections;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorbix_make_desktop_entry <file>\n");
        return 2;
    }
    const QString entry = desktopEntry();
    if (entry.isEmpty()) {
        std::fprintf(stderr, "vorbix_make_desktop_entry: two rows give the same action name\n");
        return 1;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    const QByteArray bytes = entry.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "vorbix_make_desktop_entry: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
