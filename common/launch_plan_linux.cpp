/*
 * Writes a plan as text for a POSIX shell, quoting the values, the program, its arguments and the
 * folder one by one before they are joined with spaces.
 */
#include "common/launch_plan.h"

#include <QRegularExpression>

namespace vorbix {

QString shellQuoted(const QString &word) {
    // An empty word does not match, so it becomes '' and keeps its place among the arguments.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    // Nothing can be escaped inside single quotes, so a quote closes them, stands escaped and
    // opens them again: it's becomes 'it'\''s'.
    return QLatin1Char('\'') + QString(word).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
           QLatin1Char('\'');
}

QString shellCommand(const LaunchPlan &plan) {
    QStringList words;
    for (const auto &[name, value] : plan.variables())
        words << name + QLatin1Char('=') + shellQuoted(value);
    words << shellQuoted(plan.program);
    for (const QString &argument : plan.arguments)
        words << shellQuoted(argument);
    const QString command = words.join(QLatin1Char(' '));
    if (plan.workingFolder.isEmpty())
        return command;
    // The parentheses make a subshell, so the user's own shell stays in its folder. Both texts go
    // into one arg() call, so a %1 or %2 inside the path is not replaced.
    return QStringLiteral("(cd %1 && %2)").arg(shellQuoted(plan.workingFolder), command);
}

} // namespace vorbix
