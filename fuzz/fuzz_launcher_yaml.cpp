// The readers of a Lutris game's YAML, of a bottle.yml and of Bottles' placeholder.yml on
// any bytes: they never throw or crash, and the same bytes always read the same.
#include "common/games/launcher_yaml.h"
#include "fuzz/fuzz_support.h"

namespace {

using vorbix::fuzz::require;
using namespace vorbix::games;

bool sameLutris(const std::optional<LutrisGameConfig> &a,
                const std::optional<LutrisGameConfig> &b) {
    if (!a || !b)
        return !a && !b;
    return a->exe == b->exe && a->prefix == b->prefix && a->wineVersion == b->wineVersion;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = vorbix::fuzz::bytesOf(data, size);
    require(sameLutris(parseLutrisGameConfig(bytes), parseLutrisGameConfig(bytes)),
            "a Lutris game YAML reads the same twice");
    require(parseBottleConfig(bytes) == parseBottleConfig(bytes),
            "a bottle.yml reads the same twice");
    require(parseBottlePlaceholder(bytes) == parseBottlePlaceholder(bytes),
            "a placeholder.yml reads the same twice");
    return 0;
}
