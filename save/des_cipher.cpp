/*
 * Wraps OpenSSL's DES and Base64 routines in functions on whole strings. Encryption pads before
 * enciphering, and decryption checks the padding before removing it, so it returns either the full
 * plain text or nullopt. The Base64 pair does its own length and alphabet checks around the
 * library calls. No state is kept between calls.
 */
#include "save/des_cipher.h"

// Single DES is only reachable through OpenSSL 3's legacy provider by way of EVP;
// the low-level functions need no provider, at the price of deprecation notices.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/des.h>
#include <openssl/evp.h>

namespace save::cipher {

namespace {

void Schedule(const DesBlock& key, DES_key_schedule& schedule) {
    DES_cblock k;
    std::copy(key.begin(), key.end(), k);
    // Parity bits are ignored, as the cipher standard allows.
    DES_set_key_unchecked(&k, &schedule);
}

}  // namespace

std::string DesCbcEncrypt(std::string_view plain, const DesBlock& key, const DesBlock& iv) {
    // Between 1 and 8, never 0: 5 bytes get three bytes of value 3, and 8 bytes get a whole extra
    // block of value 8. So there is always a last byte that tells the padding's length.
    const size_t pad = 8 - plain.size() % 8;
    std::string padded(plain.size() + pad, static_cast<char>(pad));
    std::copy(plain.begin(), plain.end(), padded.begin());

    DES_key_schedule schedule;
    Schedule(key, schedule);
    DES_cblock ivec;
    // A copy is needed because DES_ncbc_encrypt overwrites the vector it is given with the last
    // cipher block.
    std::copy(iv.begin(), iv.end(), ivec);
    std::string out(padded.size(), '\0');
    DES_ncbc_encrypt(reinterpret_cast<const unsigned char*>(padded.data()),
                     reinterpret_cast<unsigned char*>(out.data()), static_cast<long>(padded.size()),
                     &schedule, &ivec, DES_ENCRYPT);
    return out;
}

std::optional<std::string> DesCbcDecrypt(std::string_view cipher, const DesBlock& key, const DesBlock& iv) {
    // Padding makes even an empty text one block long, so valid input has at least 8 bytes.
    if (cipher.empty() || cipher.size() % 8 != 0) return std::nullopt;
    DES_key_schedule schedule;
    Schedule(key, schedule);
    DES_cblock ivec;
    std::copy(iv.begin(), iv.end(), ivec);
    std::string out(cipher.size(), '\0');
    DES_ncbc_encrypt(reinterpret_cast<const unsigned char*>(cipher.data()),
                     reinterpret_cast<unsigned char*>(out.data()), static_cast<long>(cipher.size()),
                     &schedule, &ivec, DES_DECRYPT);

    const auto pad = static_cast<unsigned char>(out.back());
    // The range check also keeps the loop start and the erase below within the text. A wrong key
    // usually fails here, but not always: a last byte of 1 is enough to pass.
    if (pad < 1 || pad > 8) return std::nullopt;
    for (size_t i = out.size() - pad; i < out.size(); ++i) {
        if (static_cast<unsigned char>(out[i]) != pad) return std::nullopt;
    }
    out.erase(out.size() - pad);
    return out;
}

std::string Base64Encode(std::string_view bytes) {
    // Four characters for each started group of three: 5 bytes give 4 x (7 / 3) = 8.
    // EVP_EncodeBlock also writes a closing zero, which lands on the string's own terminator.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    // EVP_DecodeBlock tolerates surrounding whitespace, so strictness comes from this loop. It
    // also refuses '=' anywhere but in the last one or two places.
    for (size_t i = 0; i < text.size() - padding; ++i) {
        char c = text[i];
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                  c == '/';
        if (!ok) return std::nullopt;
    }
    if (text.empty()) return std::string();
    std::string out(3 * (text.size() / 4), '\0');
    int n =
        EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts padding as zero bytes: 8 characters ending in one '=' yield 6, of
    // which 5 are real.
    out.resize(static_cast<size_t>(n) - padding);
    return out;
}

}  // namespace save::cipher

#pragma GCC diagnostic pop
