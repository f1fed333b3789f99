#pragma once

#include "common/games/known_games.h"
#include "common/site_config.h"
#include "query/round.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <span>

namespace vorbix::catalogue {

// The six game-server machines. Their names live in SiteConfig only; every row
// refers to them through this key, so a row's command line and its address box
// always name the same host.
enum class Host { CsA, CsB, Cod, Cod2, Avp, Unreal };

QString hostName(const SiteConfig &site, Host host);

struct GroupHeading {
    const char *label; // a bold label above the group's rows
    const char *text;
    QPoint position;
};

// One server of the left column: what it starts and the main window's controls
// that belong to it (their objectNames), with their client coordinates.
struct ServerRow {
    const char *caption;
    const char *captionLabel;
    QPoint captionPosition;

    const char *joinButton;    // base image, one of JoinButtons
    const char *joinHighlight; // the same button in green, over the base image
    QPoint joinPosition;

    const char *joiningPanel;
    QRect joiningRect;

    const char *passwordBox; // empty when the row has none
    QRect passwordRect;

    const char *infoIcon;
    const char *infoHighlight;
    QPoint infoPosition;

    const char *addressPanel;
    const char *addressBox;
    const char *closeIcon;
    QRect addressRect;

    int field; // the settings window's path field of its game (games::field), which also
               // gives the parameter form and the cue
    Host host;
    int port;
    // Where and how the server answers status queries: on the game port, except
    // the Unreal games, which answer on the game port + 1.
    quint16 queryPort;
    query::Protocol protocol;
};

struct VoiceTool {
    const char *name;
    const char *button;
    const char *highlight;
    QRect rect;
    const char *picture;          // resource of the base image
    const char *highlightPicture; // resource of the highlight image
    int field;                    // its path field (games::field)
};

inline constexpr QSize JoinButtonSize{93, 21};
inline constexpr QSize InfoIconSize{19, 19};

std::span<const GroupHeading> groups();
std::span<const ServerRow> rows();
std::span<const VoiceTool> voiceTools();
// The row whose caption is exactly caption, or null.
const ServerRow *rowCalled(const QString &caption);

// The fixed part of a row's command line; a password row continues with the
// password exactly as typed.
QString parameterString(const ServerRow &row, const SiteConfig &site, const QString &password);
// Host, colon and port: what the row's address box shows.
QString address(const ServerRow &row, const SiteConfig &site);

// The server of a row as the status queries ask it; all fourteen in row order.
query::Target queryTarget(const ServerRow &row, const SiteConfig &site);
QList<query::Target> queryTargets(const SiteConfig &site);

// The cue of a join of the row: its game's.
const char *cue(const ServerRow &row);

inline bool hasPassword(const ServerRow &row) {
    return row.passwordBox[0] != '\0';
}

} // namespace vorbix::catalogue
