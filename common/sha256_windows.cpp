/*
 * Computes SHA-256 piece by piece with Windows' CNG. The constructor opens the algorithm provider
 * once, and start makes a hash object from it for each message. ok_ keeps the first failure until
 * finish returns nothing for it and starts anew.
 */
#include "common/signature.h"

#include <algorithm>

// windows.h first: bcrypt.h needs its types.
// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

namespace vorbix::signature {

struct Sha256::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;

    void closeHash() {
        if (hash)
            BCryptDestroyHash(hash);
        hash = nullptr;
    }
};

void Sha256::StateFree::operator()(State *state) const {
    // The hash goes before the provider it was made from.
    state->closeHash();
    if (state->algorithm)
        BCryptCloseAlgorithmProvider(state->algorithm, 0);
    delete state;
}

Sha256::Sha256()
    : state_(new State) {
    if (BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) < 0)
        state_->algorithm = nullptr;
    start();
}

Sha256::~Sha256() = default;

void Sha256::start() {
    // A hash object made without the reusable flag is spent once finished, so each message gets a
    // new one.
    state_->closeHash();
    ok_ = state_->algorithm &&
          BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0) >= 0;
}

// CNG takes at most 4 GiB a call.
void Sha256::add(const char *bytes, qint64 size) {
    constexpr qint64 Piece = 1 << 30;
    // With pieces of 1 GiB, 2.5 GiB take three calls: 1, 1 and 0.5 GiB.
    for (qint64 done = 0; ok_ && done < size; done += Piece) {
        const ULONG piece = ULONG(std::min(Piece, size - done));
        auto *data = reinterpret_cast<PUCHAR>(const_cast<char *>(bytes + done));
        ok_ = BCryptHashData(state_->hash, data, piece, 0) >= 0;
    }
}

std::optional<Digest> Sha256::finish() {
    Digest digest{};
    const bool done =
        ok_ && BCryptFinishHash(state_->hash, digest.data(), ULONG(digest.size()), 0) >= 0;
    start();
    if (!done)
        return std::nullopt;
    return digest;
}

} // namespace vorbix::signature
