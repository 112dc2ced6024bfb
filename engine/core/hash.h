#pragma once
// SHA-256 (OpenSSL's libcrypto underneath). Bytes are added in any number of pieces; Finish
// gives the digest of everything added since construction. Should libcrypto fail (it only does
// when it cannot allocate), the failure is logged and the digest is all zeros.
#include <array>
#include <cstddef>
#include <string_view>
#include <type_traits>

struct evp_md_ctx_st;

namespace engine {

using Sha256Digest = std::array<unsigned char, 32>;

class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Add(const void* bytes, std::size_t n);
    void Add(std::string_view bytes) { Add(bytes.data(), bytes.size()); }
    // The value's bytes as they lie in memory.
    template <typename T>
    void AddValue(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        Add(&v, sizeof(T));
    }
    // Once only: the context is spent afterwards.
    Sha256Digest Finish();

  private:
    evp_md_ctx_st* ctx_;
    bool ok_;
};

Sha256Digest Sha256Of(std::string_view bytes);

}  // namespace engine
