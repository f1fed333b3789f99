// The readers of Lutris's YAML files, of a bottle.yml and of Bottles' placeholder.yml on
// any bytes: they never throw or crash, and the same bytes always read the same.
#include "common/games/launcher_yaml.h"
#include "fuzz/fuzz_support.h"

using vorbix::fuzz::require;
using namespace vorbix::games;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = vorbix::fuzz::bytesOf(data, size);
    require(parseLutrisConfig(bytes) == parseLutrisConfig(bytes),
            "a Lutris YAML reads the same twice");
    require(parseBottleConfig(bytes) == parseBottleConfig(bytes),
            "a bottle.yml reads the same twice");
    require(parseBottlePlaceholder(bytes) == parseBottlePlaceholder(bytes),
            "a placeholder.yml reads the same twice");
    return 0;
}
