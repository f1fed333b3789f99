// The release manifest as a mirror may serve it. The parser is strict: what it accepts
// is exactly what the publisher would write for that manifest, the manifest fits the
// release it describes, and a name that the updater installs from it has one spelling.
#include "common/release_manifest.h"
#include "fuzz/fuzz_support.h"

namespace {

using vorbix::fuzz::require;
namespace release_manifest = vorbix::release_manifest;
namespace update_files = vorbix::update_files;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray text = vorbix::fuzz::bytesOf(data, size);
    const std::optional<release_manifest::Manifest> manifest = release_manifest::parse(text);
    if (!manifest)
        return 0;
    require(release_manifest::format(*manifest) == text, "only the one written form is accepted");
    require(release_manifest::parse(release_manifest::format(*manifest)) == manifest,
            "the written form parses to the same manifest");

    std::array<QString, update_files::ListSlots> names;
    for (int slot = 0; slot < update_files::ListSlots; ++slot) {
        const auto &entry = manifest->files[slot];
        names[slot] = entry ? entry->name : update_files::Vacant;
        vorbix::fuzz::requireInstallableIsCanonical(names[slot]);
        require(!entry || (entry->size >= 0 && entry->size <= release_manifest::FileMaxBytes),
                "a size lies within the limit");
    }
    const QDateTime now =
        manifest->expires ? manifest->expires->addSecs(-1) : QDateTime::currentDateTimeUtc();
    require(
        !release_manifest::checkRelease(*manifest, manifest->serial, now, manifest->version, names),
        "a manifest fits its own release");
    require(release_manifest::checkRelease(*manifest, manifest->serial + 1, now, manifest->version,
                                           names) == release_manifest::Mismatch::OlderSerial,
            "a lower serial than the installed one is refused");
    return 0;
}
