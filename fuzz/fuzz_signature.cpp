// The signature file and the public key as text from the site and site.ini: what parses
// is exactly its hex form, and checking any message against it never fails unsafely.
#include "common/signature.h"
#include "fuzz/fuzz_support.h"

namespace {

using vorbix::fuzz::require;
namespace signature = vorbix::signature;

// A key that signs nothing of the input: a check against it must simply say no.
const signature::PublicKey &someKey() {
    static const signature::PublicKey key = *signature::parsePublicKey(
        QStringLiteral("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"));
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const bool ready = signature::initialise();
    require(ready, "the signature library starts");
    const QByteArray text = vorbix::fuzz::bytesOf(data, size);

    if (const auto parsed = signature::parseSignature(text)) {
        const QByteArray hex = signature::toHex(*parsed);
        const QByteArray lower = text.toLower();
        require(lower == hex || lower == hex + '\n' || lower == hex + "\r\n",
                "a signature is its 128 hex digits and at most a line break");
        require(signature::parseSignature(hex) == parsed, "the hex form parses back");
        signature::verify(text, *parsed, someKey());
    }
    if (const auto key = signature::parsePublicKey(QString::fromLatin1(text)))
        require(signature::toHex(*key) == text.toLower(), "a key is its 64 hex digits");
    return 0;
}
