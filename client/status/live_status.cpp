/*
 * Turns the results of a query round into what the main window shows: tooltips, caption colours
 * and the tray hint. When the round finishes, the constructor's handler sets roundEnded_, calls
 * show and then emits shown. show walks the catalogue's rows beside the round's results and builds
 * the texts through statusToolTip and trayHint, which depend only on their arguments.
 * languageChanged runs show again without starting a new round.
 */
#include "client/status/live_status.h"

#include "client/catalogue/catalogue.h"
#include "client/client_app.h"
#include "client/settings/language.h"
#include "client/windows/main_window.h"

#include <QLabel>

namespace vorbix {

namespace {

using query::Outcome;
using query::ServerStatus;

using language::Language;

const QString TrayHintBase = QStringLiteral("VO Raze Ziroda");
const QColor DimmedCaption(0x70, 0x70, 0x70);
// A tooltip lists this many players; the rest are counted.
constexpr int PlayersListed = 32;

// The words of the status in one interface language.
struct StatusWords {
    const char *noAnswer;
    const char *badReply;
    const char *unknownHost;
    const char *map;
    const char *players;
    const char *ping;
    const char *player;
    const char *score;
    const char *more;
    const char *online;
};

// The values are matched to the fields of StatusWords by position, so a new field needs its word
// at the same place in both tables.
constexpr StatusWords Czech{"bez odpovědi", "chybná odpověď", "neznámý server", "Mapa",
                            "Hráči",        "Ping",           "Hráč",           "Skóre",
                            "a další: %1",  "Hráčů online"};
constexpr StatusWords English{"no answer",   "bad reply",     "unknown host", "Map",
                              "Players",     "Ping",          "Player",       "Score",
                              "and %1 more", "Players online"};

const StatusWords &wordsOf(Language language) {
    return language == Language::English ? English : Czech;
}

QString word(const char *utf8) {
    return QString::fromUtf8(utf8);
}

QString outcomeWords(Outcome outcome, const StatusWords &words) {
    switch (outcome) {
    case Outcome::Answered:
        break;
    case Outcome::NoAnswer:
        return word(words.noAnswer);
    case Outcome::BadReply:
        return word(words.badReply);
    case Outcome::UnknownHost:
        return word(words.unknownHost);
    }
    return {};
}

QString escaped(const QString &text) {
    return text.toHtmlEscaped();
}

// With 40 players the table has 32 rows and the English line below it says "and 8 more". An empty
// list gives an empty string, so no lone heading is shown.
QString playerTable(const ServerStatus &status, const StatusWords &words) {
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
    // One arg call with all three strings fills the markers in a single pass, so a percent sign
    // with a digit inside rows is left alone.
    QString table = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">"
                                   "<tr><th align=\"left\">%1</th><th>%2</th></tr>%3</table>")
                        .arg(word(words.player), word(words.score), rows);
    if (status.playerList.size() > listed)
        table += QStringLiteral("<p>%1</p>")
                     .arg(word(words.more).arg(status.playerList.size() - listed));
    return table;
}

} // namespace

QString statusToolTip(const QString &caption, const ServerStatus &status, Language language) {
    const StatusWords &words = wordsOf(language);
    QString tip = QStringLiteral("<b>%1</b><br>").arg(escaped(caption));
    // Without an answer the tip ends here, for example with "no answer" below the caption; map,
    // players and ping are not read.
    if (status.outcome != Outcome::Answered)
        return tip + outcomeWords(status.outcome, words);
    tip += QStringLiteral("%1: %2<br>%3: %4/%5<br>%6: %7 ms")
               .arg(word(words.map), escaped(status.map), word(words.players))
               .arg(status.players)
               .arg(status.maxPlayers)
               .arg(word(words.ping))
               .arg(status.pingMs);
    return tip + playerTable(status, words);
}

// Two answers with 5 and 3 players give a second line "Players online: 8". If servers answer but
// nobody plays, it still shows 0, while a round without any answer leaves the base text alone.
QString trayHint(const QList<ServerStatus> &statuses, Language language) {
    int players = 0;
    bool anyAnswered = false;
    for (const ServerStatus &status : statuses) {
        if (status.outcome != Outcome::Answered)
            continue;
        anyAnswered = true;
        players += status.players;
    }
    return anyAnswered
               ? TrayHintBase +
                     QStringLiteral("\n%1: %2").arg(word(wordsOf(language).online)).arg(players)
               : TrayHintBase;
}

LiveStatus::LiveStatus(Client &client, TForm1 &window)
    : client_(client)
    , window_(window)
    , round_(catalogue::queryTargets(client.site())) {
    connect(&round_, &query::Round::finished, this, [this] {
        roundEnded_ = true;
        show();
        emit shown();
    });
    // The news window takes the focus after the start-up; the rows' status must
    // still show under the pointer.
    window_.setAttribute(Qt::WA_AlwaysShowToolTips);
}

void LiveStatus::startRound() {
    round_.start();
}

void LiveStatus::languageChanged() {
    // Before the first round ends nothing needs redrawing: show asks for the active language
    // itself when it runs.
    if (roundEnded_)
        show();
}

void LiveStatus::show() {
    const Language language = activeLanguage(client_);
    const QList<ServerStatus> &statuses = round_.results();
    qsizetype index = 0;
    for (const catalogue::ServerRow &row : catalogue::rows()) {
        // Row and status are paired by position alone, so the results must keep the order of the
        // catalogue's rows, with one for each row.
        const ServerStatus &status = statuses[index++];
        const QString tip = statusToolTip(QString::fromUtf8(row.caption), status, language);
        auto *caption = window_.control<QLabel>(QString::fromLatin1(row.captionLabel));
        for (const char *control : {row.captionLabel, row.joinButton, row.joinHighlight})
            window_.control<QWidget>(QString::fromLatin1(control))->setToolTip(tip);
        // Both cases set a colour, so a caption dimmed after one round returns to the window's
        // text colour once its server answers.
        QPalette colours = caption->palette();
        colours.setColor(QPalette::WindowText, status.outcome == Outcome::Answered
                                                   ? window_.palette().color(QPalette::WindowText)
                                                   : DimmedCaption);
        caption->setPalette(colours);
    }
    window_.setTrayHint(trayHint(statuses, language));
}

} // namespace vorbix
