/*
 * Hashes bytes and files with SHA-256, turns digests, keys and signatures into hex and back, and
 * signs and verifies messages with libsodium. A SigningKey grows from its seed: generate or
 * fromSeedHex fills the seed, then deriveFromSeed computes both keys, which sign needs.
 */
#include "common/signature.h"

#include <QFile>

#include <sodium.h>
#include <stdexcept>

namespace vorbix::signature {

namespace {

constexpr qint64 ReadPiece = 1 << 20;

// Decodes hex of exactly the array's length, either case; false on anything else.
template <std::size_t N> bool decodeHex(const QByteArray &hex, std::array<unsigned char, N> &out) {
    if (static_cast<std::size_t>(hex.size()) != 2 * N)
        return false;
    std::size_t written = 0;
    // Given neither characters to ignore nor an end pointer, sodium_hex2bin fails on a character
    // that is not hex instead of stopping quietly before it.
    const int status =
        sodium_hex2bin(out.data(), N, hex.constData(), hex.size(), nullptr, &written, nullptr);
    return status == 0 && written == N;
}

} // namespace

bool initialise() {
    // Runs once. sodium_init gives 1 when the library was set up already, which counts as ready.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

Digest sha256(const QByteArray &bytes) {
    Sha256 hash;
    hash.add(bytes.constData(), bytes.size());
    const auto digest = hash.finish();
    if (!digest)
        throw std::runtime_error("SHA-256 failed");
    return *digest;
}

std::optional<Digest> sha256OfFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    Sha256 hash;
    QByteArray piece(ReadPiece, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        // A read error gives nothing, never the digest of the part read so far.
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        hash.add(piece.constData(), got);
    }
    return hash.finish();
}

QByteArray toHex(const unsigned char *bytes, std::size_t size) {
    // sodium_bin2hex also writes a closing zero byte: 32 bytes need 65 characters, and the last is
    // cut off.
    QByteArray hex(static_cast<qsizetype>(2 * size + 1), '\0');
    sodium_bin2hex(hex.data(), static_cast<std::size_t>(hex.size()), bytes, size);
    hex.chop(1);
    return hex;
}

std::optional<PublicKey> parsePublicKey(const QString &hex) {
    PublicKey key{};
    if (!decodeHex(hex.toLatin1(), key))
        return std::nullopt;
    return key;
}

std::optional<Signature> parseSignature(const QByteArray &text) {
    // Takes off one line ending at most; other blanks make decodeHex fail.
    QByteArray hex = text;
    if (hex.endsWith("\r\n"))
        hex.chop(2);
    else if (hex.endsWith('\n'))
        hex.chop(1);
    Signature signature{};
    if (!decodeHex(hex, signature))
        return std::nullopt;
    return signature;
}

bool verify(const QByteArray &message, const Signature &signature, const PublicKey &key) {
    if (!initialise())
        return false;
    return crypto_sign_verify_detached(
               signature.data(), reinterpret_cast<const unsigned char *>(message.constData()),
               static_cast<unsigned long long>(message.size()), key.data()) == 0;
}

SigningKey SigningKey::generate() {
    initialise();
    SigningKey key;
    randombytes_buf(key.seed_.data(), key.seed_.size());
    key.deriveFromSeed();
    return key;
}

std::optional<SigningKey> SigningKey::fromSeedHex(const QByteArray &hex) {
    initialise();
    SigningKey key;
    // On failure the destructor of key still wipes whatever part of the seed was decoded.
    if (!decodeHex(hex.trimmed(), key.seed_))
        return std::nullopt;
    key.deriveFromSeed();
    return key;
}

// Moving arrays only copies them, so the source is wiped to leave one holder of the secret. The
// source must not sign afterwards.
SigningKey::SigningKey(SigningKey &&other) noexcept
    : seed_(other.seed_)
    , secretKey_(other.secretKey_)
    , publicKey_(other.publicKey_) {
    sodium_memzero(other.seed_.data(), other.seed_.size());
    sodium_memzero(other.secretKey_.data(), other.secretKey_.size());
}

SigningKey::~SigningKey() {
    // Unlike a plain memset, sodium_memzero is not optimised away before the memory is released.
    sodium_memzero(seed_.data(), seed_.size());
    sodium_memzero(secretKey_.data(), secretKey_.size());
}

void SigningKey::deriveFromSeed() {
    crypto_sign_seed_keypair(publicKey_.data(), secretKey_.data(), seed_.data());
}

Signature SigningKey::sign(const QByteArray &message) const {
    Signature signature{};
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         static_cast<unsigned long long>(message.size()), secretKey_.data());
    return signature;
}

// The text is as secret as the key itself: fromSeedHex rebuilds the whole key from it.
QByteArray SigningKey::seedHex() const {
    return toHex(seed_);
}

} // namespace vorbix::signature
