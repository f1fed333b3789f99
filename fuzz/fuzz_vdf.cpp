// The KeyValues reader on any text: it never crashes or hangs, a text it accepts is read
// the same from a file, and what it read, written back quoted, reads back the same tree.
#include "common/games/vdf.h"
#include "fuzz/fuzz_support.h"

#include <algorithm>

namespace {

using vorbix::fuzz::require;
using vorbix::games::VdfNode;

QString quoted(QString text) {
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString written(const VdfNode &block) {
    QString text;
    for (const VdfNode &pair : block.children)
        text += quoted(pair.key) +
                (pair.block ? QLatin1String(" {\n") + written(pair) + QLatin1String("}\n")
                            : QLatin1Char(' ') + quoted(pair.value) + QLatin1Char('\n'));
    return text;
}

int depthOf(const VdfNode &node) {
    int deepest = 0;
    for (const VdfNode &child : node.children)
        if (child.block)
            deepest = std::max(deepest, 1 + depthOf(child));
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = vorbix::fuzz::bytesOf(data, size);
    const std::optional<VdfNode> parsed = vorbix::games::parseVdf(bytes);
    require(vorbix::games::readVdfFile(vorbix::fuzz::scratchFile(bytes)) == parsed,
            "a file reads as its bytes parse");
    if (!parsed)
        return 0;
    require(depthOf(*parsed) <= vorbix::games::MaxVdfDepth, "blocks nest at most MaxVdfDepth");
    const QByteArray again = written(*parsed).toUtf8();
    if (again.size() <= vorbix::games::MaxVdfBytes)
        require(vorbix::games::parseVdf(again) == parsed,
                "what was read, written back, reads the same");
    return 0;
}
