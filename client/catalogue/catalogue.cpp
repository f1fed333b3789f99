/*
 * Holds the main window's left column as constant tables and turns a row into the strings and
 * query targets that starting or asking its server takes. A row stores no host name or command
 * line, just keys: its Host picks a name from the SiteConfig passed in, and its field leads
 * through games::pathField to the parameter form and the cue. Nothing here changes at run time, so
 * the functions need no set-up and no order of calls.
 */
#include "client/catalogue/catalogue.h"

namespace vorbix::catalogue {

namespace {

namespace field = games::field;
using enum Host;
using enum query::Protocol;

// Rectangles are left, top, width, height in the main window's client coordinates. The shared
// sizes sit in these helpers; a row passes a height just where its own differs, as CoD RENT does
// with 16 instead of 14.
constexpr QRect joining(int left, int top, int height = 14) {
    return {left, top, 81, height};
}

constexpr QRect addressAt(int left, int top, int height = 22) {
    return {left, top, 205, height};
}

constexpr QRect password(int left, int top, int width) {
    return {left, top, width, 21};
}

// Stands beside an empty passwordBox in rows without a password. hasPassword() tests the box's
// name and not this rectangle, so the two have to be changed together.
constexpr QRect none{};

const GroupHeading Groups[] = {
    {"Label20", "Counter-Strike 1.6", {42, 88}},
    {"Label21", "Call Of Duty ", {42, 234}},
    {"Label26", "Call Of Duty 2 - 1.0", {42, 306}},
    {"Label29", "Call Of Duty 2 - 1.3", {42, 378}},
    {"Label42", "Alien vs Predator 2", {42, 451}},
    {"Label16", "Unreal Tournament", {42, 503}},
    {"Label17", "Unreal Tournament 2004", {42, 552}},
};

// clang-format off
const ServerRow Rows[] = {
    {"TH^AIM/AWP", "Label9", {40, 115}, "Image14", "Image23", {130, 112}, "Panel1", joining(136, 116),
     "", none, "Image57", "Image69", {16, 112}, "ip1", "Edit5", "Image68", addressAt(129, 111),
     field::CounterStrike, CsA, 27016, 27016, A2s},
    {"TH^CLASSIC", "Label10", {40, 139}, "Image15", "Image22", {130, 136}, "Panel2", joining(136, 139),
     "", none, "Image58", "Image73", {16, 136}, "ip2", "Edit6", "Image72", addressAt(129, 135),
     field::CounterStrike, CsA, 27015, 27015, A2s},
    {"TH^FUN", "Label11", {40, 163}, "Image16", "Image24", {130, 160}, "Panel3", joining(136, 163),
     "", none, "Image59", "Image74", {16, 160}, "ip3", "Edit7", "Image85", addressAt(129, 159),
     field::CounterStrike, CsA, 27018, 27018, A2s},
    {"TH^GunGame", "Label12", {40, 187}, "Image17", "Image25", {130, 184}, "Panel4", joining(136, 187),
     "", none, "Image60", "Image75", {16, 184}, "ip4", "Edit8", "Image88", addressAt(129, 183),
     field::CounterStrike, CsB, 27112, 27112, A2s},
    {"TH^RENT", "Label14", {40, 211}, "Image18", "Image26", {130, 208}, "Panel5", joining(136, 211),
     "Edit1", password(100, 207, 30), "Image61", "Image76", {16, 208}, "ip5", "Edit9", "Image91",
     addressAt(129, 207), field::CounterStrike, CsB, 27101, 27101, A2s},
    {"CoD Hurtgen rifle only", "Label18", {40, 258}, "Image35", "Image40", {177, 256}, "Panel6",
     joining(184, 259), "", none, "Image62", "Image77", {16, 255}, "ip6", "Edit10", "Image94",
     addressAt(176, 255), field::CallOfDuty, Cod, 28963, 28963, GetStatus},
    {"CoD RENT", "Label22", {41, 286}, "Image36", "Image41", {177, 283}, "Panel7", joining(184, 285, 16),
     "Edit3", password(110, 278, 32), "Image63", "Image78", {16, 280}, "ip7", "Edit11", "Image97",
     addressAt(176, 281), field::CallOfDuty, Cod, 28965, 28965, GetStatus},
    {"CoD2 1.0 Public server", "Label27", {41, 333}, "Image48", "Image50", {177, 330}, "Panel11",
     joining(184, 333), "", none, "Image64", "Image79", {16, 327}, "ip8", "Edit12", "Image100",
     addressAt(176, 329), field::CallOfDuty2v10, Cod2, 28971, 28971, GetStatus},
    {"COD2 v1.0 RENT", "Label28", {41, 355}, "Image49", "Image51", {177, 353}, "Panel12",
     joining(184, 357), "Edit4", password(144, 352, 30), "Image65", "Image80", {16, 352}, "ip9",
     "Edit13", "Image103", addressAt(176, 354), field::CallOfDuty2v10, Cod2, 28981, 28981, GetStatus},
    {"CoD2 1.3 No fog", "Label30", {41, 401}, "Image38", "Image42", {184, 402}, "Panel8",
     joining(192, 405), "", none, "Image66", "Image81", {16, 401}, "ip10", "Edit14", "Image106",
     addressAt(183, 403), field::CallOfDuty2v13, Cod2, 28970, 28970, GetStatus},
    {"COD2 v1.3 RENT", "Label31", {41, 430}, "Image39", "Image43", {184, 429}, "Panel9",
     joining(192, 433), "Edit2", password(143, 426, 35), "Image67", "Image82", {16, 426}, "ip11",
     "Edit15", "Image109", addressAt(183, 430, 20), field::CallOfDuty2v13, Cod2, 28980, 28980,
     GetStatus},
    {"AVP2", "Label43", {41, 475}, "Image118", "Image119", {130, 473}, "Panel10", joining(136, 476),
     "", none, "Image120", "Image121", {16, 473}, "ipavp", "Edit16", "Image124", addressAt(129, 472),
     field::AliensVsPredator2, Avp, 27888, 27888, GameSpy},
    {"UT", "Label48", {42, 530}, "Image146", "Image148", {130, 525}, "Panel13", joining(136, 529),
     "", none, "Image136", "Image129", {17, 527}, "iput", "Edit17", "Image142", addressAt(129, 525),
     field::UnrealTournament, Unreal, 7777, 7778, GameSpy},
    {"UT2004", "Label49", {41, 576}, "Image147", "Image149", {130, 576}, "Panel14", joining(136, 579),
     "", none, "Image138", "Image139", {16, 573}, "iput2004", "Edit18", "Image145",
     addressAt(129, 576), field::UnrealTournament2004, Unreal, 8778, 8779, Ut2004},
};

// Voice tools have no host, port or query data: a name, two stacked images with their resources,
// and the path field of the program.
const VoiceTool Tools[] = {
    {"Ventrilo", "Image132", "Image131", {520, 63, 33, 27}, ":/pictures/main/headset.svg",
     ":/pictures/main/headset_hl.svg", field::Ventrilo},
    {"TeamSpeak", "Image134", "Image135", {491, 65, 27, 24}, ":/pictures/main/teamspeak.svg",
     ":/pictures/main/teamspeak_hl.svg", field::TeamSpeak},
};
// clang-format on

QString formTemplate(games::ParameterForm form) {
    using enum games::ParameterForm;
    // Without a default case, a compiler that checks enum switches can point here when a form is
    // added. None leaves the switch and yields the empty string below, in which the later
    // replacements find nothing to fill.
    switch (form) {
    case None:
        break;
    case CounterStrike:
        return QStringLiteral("-game cstrike +connect {host}:{port}");
    case Connect:
        return QStringLiteral("+connect {host}:{port}");
    case Avp2:
        return QStringLiteral("+gsa_gamespy 1 -cmdfile avp2cmds.txt +gsa 1 +gsa_ip {host} "
                              "+gsa_port {port}");
    case HostPort:
        return QStringLiteral("{host}:{port}");
    }
    return {};
}

} // namespace

// The one place where a Host becomes a name. Command line, address box and status query all come
// through here, so a changed configuration reaches the three alike.
QString hostName(const SiteConfig &site, Host host) {
    switch (host) {
    case CsA:
        return site.csHostA;
    case CsB:
        return site.csHostB;
    case Cod:
        return site.codHost;
    case Cod2:
        return site.cod2Host;
    case Avp:
        return site.avpHost;
    case Unreal:
        return site.unrealHost;
    }
    return {};
}

// The spans point into static arrays, so they and pointers to their elements stay valid for the
// whole run.
std::span<const GroupHeading> groups() {
    return Groups;
}

std::span<const ServerRow> rows() {
    return Rows;
}

// The comparison is case-sensitive, and the captions mix "CoD" and "COD2": "CoD2 v1.0 RENT" finds
// nothing, while "COD2 v1.0 RENT" finds its row. Callers have to handle null.
const ServerRow *rowCalled(const QString &caption) {
    for (const ServerRow &row : Rows)
        if (QString::fromUtf8(row.caption) == caption)
            return &row;
    return nullptr;
}

std::span<const VoiceTool> voiceTools() {
    return Tools;
}

// For the Connect form and port 28965, "+connect {host}:{port}" becomes "+connect {host}:28965",
// and then the host name takes the remaining placeholder.
QString parameterString(const ServerRow &row, const SiteConfig &site, const QString &password) {
    // The port goes in first: a host name is configuration and must not be able
    // to smuggle in a placeholder.
    QString parameters = formTemplate(games::pathField(row.field).game.form)
                             .replace(QStringLiteral("{port}"), QString::number(row.port))
                             .replace(QStringLiteral("{host}"), hostName(site, row.host));
    // Appended after both replacements, so a password containing "{host}" or "{port}" is passed on
    // as typed. An empty password still adds the option, with nothing after it.
    if (hasPassword(row))
        parameters += QStringLiteral(" +password ") + password;
    return parameters;
}

// Shows the game port, which a player connects to, and not the query port: the UT row reads 7777
// here although its status is asked on 7778.
QString address(const ServerRow &row, const SiteConfig &site) {
    return hostName(site, row.host) + QLatin1Char(':') + QString::number(row.port);
}

query::Target queryTarget(const ServerRow &row, const SiteConfig &site) {
    return {hostName(site, row.host), row.queryPort, row.protocol};
}

// A target is built from host, port and protocol alone, without the caption. Its index is
// therefore the way back to its row: target i belongs to rows()[i], and skipping a row here would
// shift all that follow.
QList<query::Target> queryTargets(const SiteConfig &site) {
    QList<query::Target> targets;
    for (const ServerRow &row : Rows)
        targets << queryTarget(row, site);
    return targets;
}

// Found through the row's field, so rows of the same game share a cue: the five Counter-Strike
// rows give the same one.
const char *cue(const ServerRow &row) {
    return games::pathField(row.field).game.cue;
}

} // namespace vorbix::catalogue
