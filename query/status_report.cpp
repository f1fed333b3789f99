/*
 * Formats query results as a padded text table or as JSON. Both reports take the same rows in the
 * same order and show map, player counts and ping only for servers that answered, so that default
 * values are not mistaken for real ones. The table is built in full before it is printed, because
 * the column widths depend on all its rows.
 */
#include "query/status_report.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace vorbix::query {

namespace {

QString playersCell(const ServerStatus &status) {
    return QStringLiteral("%1/%2").arg(status.players).arg(status.maxPlayers);
}

// The order of the cells must follow the heading row in textReport(). Cells without a value stay
// as empty strings, so each row has seven columns and the later ones keep their place.
QStringList cells(const ReportRow &row) {
    const ServerStatus &status = row.status;
    const bool answered = status.outcome == Outcome::Answered;
    return {row.caption,
            row.address,
            protocolName(row.protocol),
            outcomeText(status.outcome),
            answered ? status.map : QString(),
            answered ? playersCell(status) : QString(),
            answered ? QStringLiteral("%1 ms").arg(status.pingMs) : QString()};
}

} // namespace

QByteArray textReport(const QList<ReportRow> &rows) {
    // The headings are an ordinary first row, so they take part in the widths and set the number
    // of columns.
    QList<QStringList> table{{QStringLiteral("Server"), QStringLiteral("Address"),
                              QStringLiteral("Protocol"), QStringLiteral("Status"),
                              QStringLiteral("Map"), QStringLiteral("Players"),
                              QStringLiteral("Ping")}};
    for (const ReportRow &row : rows)
        table << cells(row);
    QList<qsizetype> widths(table[0].size(), 0);
    // A column is as wide as its longest cell: "Ping" over "35 ms" gives 5.
    for (const QStringList &line : table)
        for (qsizetype column = 0; column < line.size(); ++column)
            widths[column] = qMax(widths[column], line[column].size());
    QString text;
    for (const QStringList &line : table) {
        QString out;
        // Two blanks more than the widest cell keep neighbouring columns apart, so a width of 5
        // takes 7 characters.
        for (qsizetype column = 0; column < line.size(); ++column)
            out += line[column].leftJustified(widths[column] + 2);
        // Trimming removes the padding after the last filled cell.
        text += out.trimmed() + QLatin1Char('\n');
    }
    return text.toUtf8();
}

// Each object has the same keys whatever the outcome. Values that are unknown without an answer
// are written as null, so a reader can tell them from a real 0 or an empty map name.
QByteArray jsonReport(const QList<ReportRow> &rows) {
    QJsonArray servers;
    for (const ReportRow &row : rows) {
        const ServerStatus &status = row.status;
        const bool answered = status.outcome == Outcome::Answered;
        QJsonArray players;
        for (const Player &player : status.playerList)
            players.append(QJsonObject{{"name", player.name}, {"score", player.score}});
        servers.append(QJsonObject{
            {"caption", row.caption},
            {"address", row.address},
            {"queryPort", row.queryPort},
            {"protocol", protocolName(row.protocol)},
            {"answered", answered},
            {"status", outcomeText(status.outcome)},
            {"map", answered ? QJsonValue(status.map) : QJsonValue()},
            {"players", answered ? QJsonValue(status.players) : QJsonValue()},
            {"maxPlayers", answered ? QJsonValue(status.maxPlayers) : QJsonValue()},
            {"pingMs", answered ? QJsonValue(status.pingMs) : QJsonValue()},
            {"playerList", players},
        });
    }
    return QJsonDocument(QJsonObject{{"servers", servers}}).toJson(QJsonDocument::Indented);
}

} // namespace vorbix::query
