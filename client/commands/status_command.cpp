/*
 * Queries the catalogue's servers in one round and prints the outcome as a table or JSON.
 * runStatusCommand builds the targets from site.ini, runs the event loop until the round has
 * finished, and only then joins the results to their catalogue rows for the report.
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

// Pairs by position, the first row with results()[0], so queryTargets must give one target for
// each row, in catalogue order.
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
    return printingCommand(arguments, StatusOption);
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
    QObject::connect(&round, &query::Round::finished, &app, &QCoreApplication::quit);
    round.start();
    // A round that is already over has sent its finished signal, and a quit before exec has no
    // effect; entering the loop then would never end.
    if (round.isRunning())
        app.exec();
    const QList<query::ReportRow> rows = reportRows(site, round);
    const QByteArray report = command.json ? query::jsonReport(rows) : query::textReport(rows);
    std::fwrite(report.constData(), 1, static_cast<size_t>(report.size()), stdout);
    std::fflush(stdout);
    return 0;
}

} // namespace vorbix
