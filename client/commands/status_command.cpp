/*
 * Recognises the status command, queries the catalogue's servers once and prints the result as
 * text or JSON. Parsing only records what it found; runStatusCommand refuses a recorded error
 * before it creates the application object. It then builds the round from site.ini, lets the event
 * loop run until the round is finished, and reads the results after that. The exit code is 0 once
 * a report is written, whatever the servers answered.
 */
#include "client/commands/status_command.h"

#include "client/catalogue/catalogue.h"
#include "client/commands/command_line.h"
#include "common/app_folder.h"
#include "common/site_config.h"
#include "query/round.h"
#include "query/status_report.h"

#include <QCoreApplication>

#include <cstdio>

namespace vorbix {

namespace {

const QString StatusOption = QStringLiteral("--status");
const QString JsonOption = QStringLiteral("--json");

// Rows and results are matched by position: the third row takes the third result. The round's
// targets must therefore keep the catalogue's order and leave no row out.
QList<query::ReportRow> reportRows(const SiteConfig &site, const query::Round &round) {
    QList<query::ReportRow> rows;
    qsizetype index = 0;
    for (const catalogue::ServerRow &row : catalogue::rows())
        rows << query::ReportRow{QString::fromUtf8(row.caption), catalogue::address(row, site),
                                 row.queryPort, row.protocol, round.results()[index++]};
    return rows;
}

} // namespace

std::optional<StatusCommand> statusCommand(const QStringList &arguments) {
    // The command word comes first: a join's password may be any text at all.
    if (arguments.isEmpty() || arguments.first() != StatusOption)
        return std::nullopt;
    StatusCommand command;
    // The first unknown option is the one reported: "--status --foo --bar" names --foo. A second
    // --status counts as unknown too, since only the first word is skipped.
    for (const QString &argument : arguments.mid(1)) {
        if (argument == JsonOption)
            command.json = true;
        else if (command.error.isEmpty())
            command.error = QStringLiteral("unknown option %1").arg(argument);
    }
    return command;
}

std::optional<StatusCommand> statusCommand(int argc, char **argv) {
    return statusCommand(commandLineArguments(argc, argv));
}

int runStatusCommand(int argc, char **argv, const StatusCommand &command) {
    if (!command.error.isEmpty())
        return wrongCommandLine(command.error);
    QCoreApplication app(argc, argv);
    AppFolder::set(QCoreApplication::applicationDirPath());
    const SiteConfig site = SiteConfig::load(AppFolder::file(QStringLiteral("site.ini")));
    query::Round round(catalogue::queryTargets(site));
    // Connected before start, so that the signal cannot be missed.
    QObject::connect(&round, &query::Round::finished, &app, &QCoreApplication::quit);
    round.start();
    // A quit sent before exec has no effect. If the round were already over after start, entering
    // the loop would wait for a signal that has passed.
    if (round.isRunning())
        app.exec();
    const QList<query::ReportRow> rows = reportRows(site, round);
    const QByteArray report = command.json ? query::jsonReport(rows) : query::textReport(rows);
    // Written by length, so the report's bytes go out unchanged, percent signs included.
    std::fwrite(report.constData(), 1, static_cast<size_t>(report.size()), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace vorbix
