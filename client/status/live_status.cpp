/*
 * Shows the result of a query round in the main window. startRound sets the round going, and its
 * finished signal leads to show, which builds the tooltips, sets the caption colours and the tray
 * hint, and then emits shown. The text is made by free functions that depend only on the statuses
 * they are given.
 */
#include "client/status/live_status.h"

#include "client/catalogue/catalogue.h"
#include "client/client_app.h"
#include "client/windows/main_window.h"

#include <QLabel>
#include <QSystemTrayIcon>

namespace vorbix {

namespace {

using query::Outcome;
using query::ServerStatus;

const QString TrayHintBase = QStringLiteral("VO Raze Ziroda");
const QColor DimmedCaption(0x70, 0x70, 0x70);
// A tooltip lists this many players; the rest are counted.
constexpr int PlayersListed = 32;

QString escaped(const QString &text) {
    return text.toHtmlEscaped();
}

// Gives an empty string for an empty list, so the tooltip then ends after the ping. With 40
// players it lists the first 32 and adds "and 8 more".
QString playerTable(const ServerStatus &status) {
    if (status.playerList.isEmpty())
        return {};
    QString rows;
    const qsizetype listed = qMin<qsizetype>(status.playerList.size(), PlayersListed);
    for (qsizetype i = 0; i < listed; ++i) {
        const query::Player &player = status.playerList[i];
        rows += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td></tr>")
                    .arg(escaped(player.name))
                    .arg(player.score);
    }
    QString table =
        QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">"
                       "<tr><th align=\"left\">Player</th><th>Score</th></tr>%1</table>")
            .arg(rows);
    if (status.playerList.size() > listed)
        table += QStringLiteral("<p>and %1 more</p>").arg(status.playerList.size() - listed);
    return table;
}

} // namespace

// A server that did not answer gets only its caption and the text of the outcome, as its map,
// player and ping values are not results.
QString statusToolTip(const QString &caption, const ServerStatus &status) {
    QString tip = QStringLiteral("<b>%1</b><br>").arg(escaped(caption));
    if (status.outcome != Outcome::Answered)
        return tip + escaped(query::outcomeText(status.outcome));
    tip += QStringLiteral("Map: %1<br>Players: %2/%3<br>Ping: %4 ms")
               .arg(escaped(status.map))
               .arg(status.players)
               .arg(status.maxPlayers)
               .arg(status.pingMs);
    return tip + playerTable(status);
}

QString trayHint(const QList<ServerStatus> &statuses) {
    int players = 0;
    // Tells an empty server from a silent one: a single answer with 0 players gives "Players
    // online: 0", while no answer at all leaves the base text alone.
    bool anyAnswered = false;
    for (const ServerStatus &status : statuses) {
        if (status.outcome != Outcome::Answered)
            continue;
        anyAnswered = true;
        players += status.players;
    }
    return anyAnswered ? TrayHintBase + QStringLiteral("\nPlayers online: %1").arg(players)
                       : TrayHintBase;
}

LiveStatus::LiveStatus(Client &client, TForm1 &window)
    : client_(client)
    , window_(window)
    , round_(catalogue::queryTargets(client.site())) {
    connect(&round_, &query::Round::finished, this, &LiveStatus::show);
    // The news window takes the focus after the start-up; the rows' status must
    // still show under the pointer.
    window_.setAttribute(Qt::WA_AlwaysShowToolTips);
}

void LiveStatus::startRound() {
    round_.start();
}

void LiveStatus::show() {
    const QList<ServerStatus> &statuses = round_.results();
    // Results are matched to rows by position only, so queryTargets must give one target for each
    // row, in the order of rows().
    qsizetype index = 0;
    for (const catalogue::ServerRow &row : catalogue::rows()) {
        const ServerStatus &status = statuses[index++];
        const QString tip = statusToolTip(QString::fromUtf8(row.caption), status);
        auto *caption = window_.control<QLabel>(QString::fromLatin1(row.captionLabel));
        for (const char *control : {row.captionLabel, row.joinButton, row.joinHighlight})
            window_.control<QWidget>(QString::fromLatin1(control))->setToolTip(tip);
        // Starts from the caption's own palette so that only the text colour changes. An answer
        // takes the colour from the window, which undoes the dimming of an earlier round.
        QPalette colours = caption->palette();
        colours.setColor(QPalette::WindowText, status.outcome == Outcome::Answered
                                                   ? window_.palette().color(QPalette::WindowText)
                                                   : DimmedCaption);
        caption->setPalette(colours);
    }
    window_.Tray->setToolTip(trayHint(statuses));
    // Comes last, so receivers find the captions, tooltips and tray hint already up to date.
    emit shown();
}

} // namespace vorbix
