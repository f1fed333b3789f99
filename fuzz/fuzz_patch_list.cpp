// A release's patch list as a mirror may serve it, and the same bytes as a patch. The list
// parser is strict: what it accepts is exactly what the publisher would write. Applying
// any bytes as a patch never writes past the result size it is given, and succeeds only
// with exactly that size.
#include "common/release_patch.h"
#include "fuzz/fuzz_support.h"

#include <QBuffer>

namespace {

using vorbix::fuzz::require;
namespace release_patch = vorbix::release_patch;

constexpr qint64 ResultSize = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray text = vorbix::fuzz::bytesOf(data, size);
    if (const auto list = release_patch::parse(text)) {
        require(release_patch::format(*list) == text, "only the one written form is accepted");
        require(release_patch::parse(release_patch::format(*list)) == list,
                "the written form parses to the same list");
        for (const auto &patch : list->patches)
            require(patch.baseSize <= release_patch::FileMaxBytes &&
                        patch.resultSize <= release_patch::FileMaxBytes && patch.patchSize > 0,
                    "the sizes lie within the limits");
    }

    static const QByteArray base(ResultSize, 'b');
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const bool applied = release_patch::apply(base, text, ResultSize, out);
    require(out.size() <= ResultSize, "a patch never writes past the result's size");
    require(!applied || out.size() == ResultSize, "an applied patch gives exactly the size");
    return 0;
}
