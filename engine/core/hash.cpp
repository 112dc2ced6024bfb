/*
 * Feeds bytes to an OpenSSL digest context and carries one success flag from construction through
 * Add to Finish, so after a first failure later Adds do nothing and Finish logs an error and
 * returns zeros.
 */
#include "engine/core/hash.h"

#include <openssl/evp.h>

#include "engine/core/log.h"

namespace engine {

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
    ok_ = ctx_ && EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) == 1;
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(ctx_);
}

void Sha256::Add(const void* bytes, std::size_t n) {
    if (ok_) ok_ = EVP_DigestUpdate(ctx_, bytes, n) == 1;
}

Sha256Digest Sha256::Finish() {
    Sha256Digest d{};
    unsigned int n = 0;
    if (ok_ && EVP_DigestFinal_ex(ctx_, d.data(), &n) == 1 && n == d.size()) return d;
    LogError("sha-256: libcrypto failed; the digest is all zeros");
    ok_ = false;
    return Sha256Digest{};
}

Sha256Digest Sha256Of(std::string_view bytes) {
    Sha256 h;
    h.Add(bytes);
    return h.Finish();
}

}  // namespace engine
