/*
 * Creates a fresh conversation for the protocol and hands its ownership to the caller.
 */
#include "query/conversation.h"

#include "query/a2s.h"
#include "query/gamespy.h"
#include "query/getstatus.h"
#include "query/ut2004.h"

namespace vorbix::query {

std::unique_ptr<Conversation> startConversation(Protocol protocol) {
    switch (protocol) {
    case Protocol::A2s:
        return std::make_unique<A2sConversation>();
    case Protocol::GetStatus:
        return std::make_unique<GetStatusConversation>();
    case Protocol::GameSpy:
        return std::make_unique<GameSpyConversation>();
    case Protocol::Ut2004:
        return std::make_unique<Ut2004Conversation>();
    }
    // Reached only when the value matches none of the cases, for instance after a cast from an
    // integer.
    return nullptr;
}

} // namespace vorbix::query
