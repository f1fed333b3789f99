#pragma once

#include "client/settings/language.h"
#include "query/round.h"

#include <QObject>

namespace vorbix {

class Client;
class TForm1;

// The servers' own answers in the main window: a tooltip with map, players and
// ping on each row's caption and join button, a dimmed caption for a server that
// did not answer, and the players online in the tray icon's hint. Nothing moves and
// no text of a control changes.
class LiveStatus : public QObject {
    Q_OBJECT
public:
    LiveStatus(Client &client, TForm1 &window);

    // Asks all servers at once unless a round is still running; returns at once.
    void startRound();
    const query::Round &round() const { return round_; }
    // The last round again, in the language just chosen.
    void languageChanged();

signals:
    // The controls show the round that has just ended.
    void shown();

private:
    void show();

    Client &client_;
    TForm1 &window_;
    query::Round round_;
    bool roundEnded_ = false; // before the first round there is nothing to tell
};

// The tooltip of a row in the interface language: plain text of the server made into
// escaped rich text.
QString statusToolTip(const QString &caption, const query::ServerStatus &status,
                      language::Language language);
// The tray icon's hint with the players of all servers that answered.
QString trayHint(const QList<query::ServerStatus> &statuses, language::Language language);

} // namespace vorbix
