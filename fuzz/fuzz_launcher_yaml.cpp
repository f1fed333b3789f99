// The readers of Lutris's YAML files and of a bottle.yml on any bytes: they never
// throw or crash, and the same bytes always read the same.
#include "common/games/launcher_yaml.h"
#include "fuzz/fuzz_support.h"

namespace {

using vorbix::fuzz::require;
using namespace vorbix::games;

bool sameBottle(const std::optional<BottleConfig> &a, const std::optional<BottleConfig> &b) {
    if (!a || !b)
        return !a && !b;
    if (a->programs.size() != b->programs.size())
        return false;
    for (qsizetype i = 0; i < a->programs.size(); ++i)
        if (a->programs[i].name != b->programs[i].name ||
            a->programs[i].path != b->programs[i].path)
            return false;
    return a->name == b->name && a->path == b->path && a->customPath == b->customPath &&
           a->runner == b->runner;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray bytes = vorbix::fuzz::bytesOf(data, size);
    require(parseLutrisConfig(bytes) == parseLutrisConfig(bytes),
            "a Lutris YAML reads the same twice");
    require(sameBottle(parseBottleConfig(bytes), parseBottleConfig(bytes)),
            "a bottle.yml reads the same twice");
    return 0;
}
