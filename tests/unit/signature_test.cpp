/*
 * Tests the hashing, key parsing and signing functions from three sides. SHA-256 is compared with
 * known digests, and then with itself: a file and a stream fed in pieces must give the digest of
 * the same bytes hashed at once. Parsers of key and signature text are run over tables of labelled
 * cases that ask only whether a value comes back. Ed25519 signing is checked against published
 * vectors first, then with freshly generated keys, where a signature that verifies is spoiled in
 * one place at a time.
 */
#include "common/signature.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace vorbix::signature {
namespace {

// QByteArray::fromHex skips characters that are not hex digits instead of failing, so a typo in a
// test string shows up only as a wrong length or a wrong value.
QByteArray fromHex(const char *hex) {
    return QByteArray::fromHex(hex);
}

// Gives the hex text as an array of exactly N bytes. A wrong length is reported with EXPECT,
// because ASSERT can't be used in a function that returns a value. The copy therefore takes the
// smaller of both sizes, and bytes not filled stay zero.
template <std::size_t N> std::array<unsigned char, N> bytesOf(const char *hex) {
    const QByteArray bytes = fromHex(hex);
    std::array<unsigned char, N> out{};
    EXPECT_EQ(static_cast<std::size_t>(bytes.size()), N);
    std::copy_n(bytes.begin(), std::min<std::size_t>(N, bytes.size()), out.begin());
    return out;
}

// GoogleTest builds the test's name from this, so labels must be unique within a suite and hold
// only letters, digits and underscores.
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case> &tested) {
    return tested.param.label;
}

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(toHex(sha256("")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(toHex(sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// A file longer than one read piece, with an odd tail, hashes as its bytes do.
TEST(Sha256, FileIsHashedWholeAcrossPieces) {
    QTemporaryDir dir;
    QByteArray content;
    // 3 MiB and 7 bytes. The pattern repeats every 251 bytes, which doesn't divide a power of two,
    // so pieces read twice or in the wrong order would change the digest.
    for (int i = 0; i < 3 * (1 << 20) + 7; ++i)
        content.append(static_cast<char>((i * 131) % 251));
    QFile file(dir.filePath("big.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing writes out what QFile still buffers; the hash below opens the file by name and must
    // find all of it.
    file.close();

    const auto digest = sha256OfFile(file.fileName());
    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(*digest, sha256(content));
    // A file that can't be opened gives no digest at all, not the digest of empty content.
    EXPECT_FALSE(sha256OfFile(dir.filePath("missing.bin")).has_value());
}

// Bytes that arrive in pieces of any size hash as the whole does, and a finished hash
// starts over for the next file.
TEST(Sha256, PiecesOfAnySizeHashAsTheWhole) {
    QByteArray content;
    for (int i = 0; i < 200 * 1024 + 7; ++i)
        content.append(static_cast<char>((i * 7) % 253));
    const Digest whole = sha256(content);
    // SHA-256 works on blocks of 64 bytes, so 63, 64 and 65 end just before, on and just after a
    // block. The last size hands over everything in one call.
    for (const qint64 piece : {qint64{1}, qint64{63}, qint64{64}, qint64{65}, qint64{4096},
                               qint64{100 * 1024}, qint64{content.size()}}) {
        SCOPED_TRACE(piece);
        Sha256 hash;
        for (qint64 at = 0; at < content.size(); at += piece)
            hash.add(content.constData() + at, std::min<qint64>(piece, content.size() - at));
        EXPECT_EQ(hash.finish(), whole);
        // The same object is used again without a reset: finish() must leave nothing behind from
        // the content above. The second finish() in a row has had no bytes added, so it gives the
        // digest of empty input.
        hash.add("abc", 3);
        EXPECT_EQ(hash.finish(), sha256("abc"));
        EXPECT_EQ(hash.finish(), sha256(""));
    }
}

struct KeyCase {
    const char *label;
    QString text;
    bool valid;
};

class PublicKeyText : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PublicKeyText, OnlySixtyFourHexDigitsAreAKey) {
    EXPECT_EQ(parsePublicKey(GetParam().text).has_value(), GetParam().valid);
}

// A valid key of 64 digits, from which the cases below are cut. "blank_inside" puts a blank in
// place of one digit (32 + 1 + 31 = 64 characters), so the length alone can't refuse it.
const QString key64 = "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a";

INSTANTIATE_TEST_SUITE_P(
    Cases, PublicKeyText,
    ::testing::Values(KeyCase{"lowercase", key64, true},
                      KeyCase{"uppercase", key64.toUpper(), true}, KeyCase{"empty", "", false},
                      KeyCase{"short", key64.left(63), false}, KeyCase{"long", key64 + "0", false},
                      KeyCase{"not_hex", key64.left(63) + "g", false},
                      KeyCase{"blank_inside", key64.left(32) + " " + key64.mid(33), false},
                      KeyCase{"line_break", key64 + "\n", false}),
    caseName<KeyCase>);

struct SignatureCase {
    const char *label;
    QByteArray text;
    bool valid;
};

class SignatureText : public ::testing::TestWithParam<SignatureCase> {};

// Unlike a key, the text of a signature may end in one line break, "\n" or "\r\n", as a file
// written by a text tool does. A second one is refused, and so is a blank in front.
TEST_P(SignatureText, HexDigitsWithAtMostOneLineBreak) {
    EXPECT_EQ(parseSignature(GetParam().text).has_value(), GetParam().valid);
}

// Right in form only: 128 hex digits stand for 64 bytes. Parsing doesn't check whether they sign
// anything.
const QByteArray sig128 = QByteArray(128, 'a');

INSTANTIATE_TEST_SUITE_P(Cases, SignatureText,
                         ::testing::Values(SignatureCase{"bare", sig128, true},
                                           SignatureCase{"line_break", sig128 + "\n", true},
                                           SignatureCase{"windows_line_break", sig128 + "\r\n",
                                                         true},
                                           SignatureCase{"two_line_breaks", sig128 + "\n\n", false},
                                           SignatureCase{"leading_blank", " " + sig128, false},
                                           SignatureCase{"short", sig128.left(127), false},
                                           SignatureCase{"long", sig128 + "a", false},
                                           SignatureCase{"not_hex", sig128.left(127) + "x", false},
                                           SignatureCase{"empty", "", false}),
                         caseName<SignatureCase>);

const QByteArray digestA = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const QByteArray digestB = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// RFC 8032, section 7.1, tests 1 and 2.
struct Rfc8032Vector {
    const char *seed;
    const char *publicKey;
    // Hex like the other fields, so "72" is a message of one byte, 0x72, and not two characters.
    const char *message;
    const char *signature;
};

const Rfc8032Vector rfcVectors[] = {
    {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b"
     "46bd25bf5f0595bbe24655141438e7a100b"},
    {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11"
     "d8c387b2eaeb4302aeeb00d291612bb0c00"},
};

TEST(Ed25519, Rfc8032Vectors) {
    for (const auto &vector : rfcVectors) {
        SCOPED_TRACE(vector.publicKey);
        const auto key = SigningKey::fromSeedHex(vector.seed);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(toHex(key->publicKey()), vector.publicKey);
        const QByteArray message = fromHex(vector.message);
        // Ed25519 signatures are deterministic: the same seed and message give the same bytes, so
        // the result can be compared with the published one and not just verified.
        EXPECT_EQ(toHex(key->sign(message)), vector.signature);
        EXPECT_TRUE(verify(message, bytesOf<SignatureBytes>(vector.signature),
                           bytesOf<PublicKeyBytes>(vector.publicKey)));
    }
}

TEST(Ed25519, AnyChangeBreaksTheSignature) {
    const auto key = SigningKey::generate();
    const auto other = SigningKey::generate();
    // One line as sha256sum writes it: digest, two blanks, file name, line break.
    const QByteArray message = digestA + "  a.txt\n";
    const Signature signature = key.sign(message);
    // The unchanged signature has to verify first; otherwise the four refusals below would prove
    // nothing.
    ASSERT_TRUE(verify(message, signature, key.publicKey()));

    QByteArray changedMessage = message;
    // Swaps one digit for another, so that the message differs whatever stood there. Here the
    // character at index 10 is '0' and becomes '1'.
    changedMessage[10] = changedMessage[10] == '0' ? '1' : '0';
    Signature changedSignature = signature;
    // Flips a single bit, the smallest change there can be.
    changedSignature[5] ^= 0x01;

    EXPECT_FALSE(verify(changedMessage, signature, key.publicKey()));
    EXPECT_FALSE(verify(message + "\n", signature, key.publicKey()));
    EXPECT_FALSE(verify(message, changedSignature, key.publicKey()));
    EXPECT_FALSE(verify(message, signature, other.publicKey()));
}

TEST(SigningKeyFile, SeedRoundTripsAndMalformedSeedsAreRefused) {
    const auto key = SigningKey::generate();
    const QByteArray seed = key.seedHex();
    EXPECT_EQ(seed.size(), 64);
    // A line break after the seed is accepted, so a seed can be read straight from a text file.
    // The public key follows from the seed, so equal public keys show that the same key came back.
    const auto again = SigningKey::fromSeedHex(seed + "\n");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->publicKey(), key.publicKey());

    // Nothing, one digit short, one byte too long, and the right length with a character that is
    // not hex.
    for (const QByteArray &bad : {QByteArray(), seed.left(63), seed + "00", seed.left(63) + "z"}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(SigningKey::fromSeedHex(bad).has_value());
    }
}

} // namespace
} // namespace vorbix::signature
