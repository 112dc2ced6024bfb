/*
 * Compares SHA-256 results with published digests, then checks that feeding the hasher in pieces
 * gives the same digest as hashing the whole text at once.
 */
#include "engine/core/hash.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

std::string Hex(const engine::Sha256Digest& d) {
    // Each byte gives two digits, high half first: 0xba becomes "b" and then "a".
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : d) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

TEST(Sha256Test, KnownDigests) {
    struct Case {
        std::string text, digest;
    };
    // The last text is 56 bytes long. Padding needs at least 9 more, and 65 exceeds the 64-byte
    // block, so it spills into a second block.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(engine::Sha256Of(c.text)), c.digest) << '"' << c.text << '"';
}

TEST(Sha256Test, PiecesGiveTheDigestOfTheWhole) {
    const std::string text = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    engine::Sha256 h;
    h.Add(text.substr(0, 5));
    // An empty piece between two others must not change the digest.
    h.Add(text.data() + 5, 0);
    h.Add(text.substr(5));
    EXPECT_EQ(h.Finish(), engine::Sha256Of(text));

    engine::Sha256 v;
    // The array is exactly three bytes with no padding, so its value hashes like the text "abc".
    v.AddValue(std::array<char, 3>{'a', 'b', 'c'});
    EXPECT_EQ(v.Finish(), engine::Sha256Of("abc"));
}

}  // namespace
