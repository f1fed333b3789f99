// libFuzzer target for the reply parsers: the first byte picks the protocol, then
// datagrams follow, each as two length bytes (little-endian) and its bytes.
#include "query/conversation.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace vorbix::query;
    if (size < 1)
        return 0;
    auto conversation = startConversation(static_cast<Protocol>(data[0] % 4));
    size_t pos = 1;
    QList<QByteArray> send;
    while (pos + 2 <= size) {
        const size_t length = data[pos] | (size_t(data[pos + 1]) << 8);
        pos += 2;
        const size_t take = length < size - pos ? length : size - pos;
        const auto step = conversation->take(
            QByteArrayView(reinterpret_cast<const char *>(data + pos), qsizetype(take)), send);
        pos += take;
        if (step != Conversation::Step::Waiting)
            break;
    }
    (void)conversation->requests();
    if (conversation->answered())
        (void)conversation->status();
    return 0;
}
