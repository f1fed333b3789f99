/*
 * Computes SHA-256 piece by piece with OpenSSL. ok_ keeps the first failure, so later add calls do
 * nothing until finish reports it by returning nothing. finish also starts anew, so one object can
 * hash several messages in turn.
 */
#include "common/signature.h"

#include <openssl/evp.h>

namespace vorbix::signature {

struct Sha256::State {
    EVP_MD_CTX *context = EVP_MD_CTX_new();
};

void Sha256::StateFree::operator()(State *state) const {
    // EVP_MD_CTX_free accepts null, so a failed allocation needs no check.
    EVP_MD_CTX_free(state->context);
    delete state;
}

Sha256::Sha256()
    : state_(new State) {
    start();
}

Sha256::~Sha256() = default;

void Sha256::start() {
    ok_ = state_->context && EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) == 1;
}

void Sha256::add(const char *bytes, qint64 size) {
    ok_ = ok_ && EVP_DigestUpdate(state_->context, bytes, static_cast<std::size_t>(size)) == 1;
}

std::optional<Digest> Sha256::finish() {
    Digest digest{};
    unsigned int written = 0;
    const bool done = ok_ && EVP_DigestFinal_ex(state_->context, digest.data(), &written) == 1 &&
                      written == DigestBytes;
    start();
    if (!done)
        return std::nullopt;
    return digest;
}

} // namespace vorbix::signature
