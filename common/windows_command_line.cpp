#include "common/windows_command_line.h"

#include <QStringList>

#include <algorithm>

namespace vorbix::windows_command_line {

namespace {

bool holdsAny(const QString &text, const QString &characters) {
    return std::any_of(text.begin(), text.end(),
                       [&characters](QChar c) { return characters.contains(c); });
}

QString native(QString path) {
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// cmd.exe reads "%" even inside quotes, and a quote inside a word turns its quoting
// around for the rest of the line: such a text gets a caret before each character cmd
// would read, and no quote of the text counts as one for cmd.
QString forCmd(const QString &text, bool readByCmdInsideQuotes) {
    if (!readByCmdInsideQuotes)
        return text;
    static const QString special = QStringLiteral("^&|<>()\"%");
    QString escaped;
    for (const QChar c : text) {
        if (special.contains(c))
            escaped += QLatin1Char('^');
        escaped += c;
    }
    return escaped;
}

bool readInsideQuotes(const QString &text) {
    return holdsAny(text, QStringLiteral("\"%"));
}

// A folder or an assignment, which cmd's own commands read without the C runtime's rules.
QString quotedForCmd(const QString &text) {
    return forCmd(QLatin1Char('"') + text + QLatin1Char('"'), readInsideQuotes(text));
}

} // namespace

QString programWord(const QString &word, bool quoted) {
    if (!quoted && !word.isEmpty() && !holdsAny(word, QStringLiteral(" \t\"")))
        return word;
    QString result = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (const QChar c : word) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        if (c == QLatin1Char('"'))
            result += QString(backslashes * 2 + 1, QLatin1Char('\\'));
        else
            result += QString(backslashes, QLatin1Char('\\'));
        backslashes = 0;
        result += c;
    }
    return result + QString(backslashes * 2, QLatin1Char('\\')) + QLatin1Char('"');
}

QString cmdWord(const QString &word) {
    // Inside quotes cmd takes & | < > ( ) ^ as they are.
    const bool quoted = holdsAny(word, QStringLiteral("&|<>()^"));
    return forCmd(programWord(word, quoted), readInsideQuotes(word));
}

QString cmdLine(const LaunchPlan &plan) {
    QStringList commands;
    if (!plan.workingFolder.isEmpty())
        commands << QStringLiteral("cd /d ") + quotedForCmd(native(plan.workingFolder));
    for (const auto &[name, value] : plan.variables())
        commands << QStringLiteral("set ") + quotedForCmd(name + QLatin1Char('=') + value);
    QStringList words{cmdWord(native(plan.program))};
    for (const QString &argument : plan.arguments)
        words << cmdWord(argument);
    commands << words.join(QLatin1Char(' '));
    return commands.join(QStringLiteral(" && "));
}

} // namespace vorbix::windows_command_line
