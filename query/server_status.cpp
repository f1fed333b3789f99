/*
 * Turns protocols and outcomes into the fixed words that the text and JSON reports print.
 */
#include "query/server_status.h"

namespace vorbix::query {

QString protocolName(Protocol protocol) {
    switch (protocol) {
    case Protocol::A2s:
        return QStringLiteral("a2s");
    case Protocol::GetStatus:
        return QStringLiteral("getstatus");
    case Protocol::GameSpy:
        return QStringLiteral("gamespy");
    case Protocol::Ut2004:
        return QStringLiteral("ut2004");
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new protocol lacks a name.
    return {};
}

QString outcomeText(Outcome outcome) {
    switch (outcome) {
    case Outcome::Answered:
        return QStringLiteral("answered");
    case Outcome::NoAnswer:
        return QStringLiteral("no answer");
    case Outcome::BadReply:
        return QStringLiteral("bad reply");
    case Outcome::UnknownHost:
        return QStringLiteral("unknown host");
    }
    return {};
}

} // namespace vorbix::query
