#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

namespace vorbix::signature {

inline constexpr std::size_t DigestBytes = 32;
inline constexpr std::size_t PublicKeyBytes = 32;
inline constexpr std::size_t SignatureBytes = 64;
inline constexpr std::size_t SeedBytes = 32;

using Digest = std::array<unsigned char, DigestBytes>;
using PublicKey = std::array<unsigned char, PublicKeyBytes>;
using Signature = std::array<unsigned char, SignatureBytes>;

// Starts libsodium once; false when it cannot run (nothing can then be verified).
bool initialise();

// SHA-256 of a file, read in pieces; nothing when the file cannot be read.
std::optional<Digest> sha256OfFile(const QString &path);
// Throws std::runtime_error only when the hash library itself fails.
Digest sha256(const QByteArray &bytes);

// SHA-256 of bytes that arrive in pieces.
class Sha256 {
public:
    Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;
    ~Sha256();

    void add(const char *bytes, qint64 size);
    // The digest of everything added, or nothing when the hash library failed on the
    // way; the object then starts over.
    std::optional<Digest> finish();

private:
    // The platform's hash: OpenSSL's libcrypto on Linux, CNG on Windows; both use the
    // CPU's SHA instructions where they exist.
    struct State;
    struct StateFree {
        void operator()(State *state) const;
    };
    void start();

    std::unique_ptr<State, StateFree> state_;
    bool ok_ = false;
};

// Lowercase hex form, as the published files write it.
QByteArray toHex(const unsigned char *bytes, std::size_t size);
template <std::size_t N> QByteArray toHex(const std::array<unsigned char, N> &bytes) {
    return toHex(bytes.data(), N);
}

// Exactly 64 hex digits; empty or anything else is no key.
std::optional<PublicKey> parsePublicKey(const QString &hex);
// Exactly 128 hex digits, optionally followed by one line break.
std::optional<Signature> parseSignature(const QByteArray &text);

// Ed25519 (RFC 8032) over the exact bytes.
bool verify(const QByteArray &message, const Signature &signature, const PublicKey &key);

// The publisher's side. The secret key lives only in this object and is wiped
// when it goes.
class SigningKey {
public:
    static SigningKey generate();
    // From the 32-byte seed in hex (the form of a secret key file); nothing when malformed.
    static std::optional<SigningKey> fromSeedHex(const QByteArray &hex);

    SigningKey(const SigningKey &) = delete;
    SigningKey &operator=(const SigningKey &) = delete;
    SigningKey(SigningKey &&other) noexcept;
    SigningKey &operator=(SigningKey &&) = delete;
    ~SigningKey();

    const PublicKey &publicKey() const { return publicKey_; }
    Signature sign(const QByteArray &message) const;
    // The seed in hex, for the secret key file only.
    QByteArray seedHex() const;

private:
    SigningKey() = default;
    void deriveFromSeed();

    std::array<unsigned char, SeedBytes> seed_{};
    std::array<unsigned char, 64> secretKey_{};
    PublicKey publicKey_{};
};

} // namespace vorbix::signature
