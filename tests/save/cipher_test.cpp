/*
 * Checks the DES-CBC and Base64 functions by themselves, with no preference store involved.
 * Ciphertext is compared as hex with a published vector and then fed back to DesCbcDecrypt. Both
 * decoders give a result that tests false on bad input, so one call can be compared with a string
 * or checked for failure.
 */
#include "save/des_cipher.h"

#include <gtest/gtest.h>

using namespace save::cipher;

namespace {

// Bytes not given stay zero. Nothing checks the count, so pass at most eight.
DesBlock Block(std::initializer_list<int> bytes) {
    DesBlock b{};
    int i = 0;
    for (int v : bytes) b[i++] = static_cast<std::uint8_t>(v);
    return b;
}

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Read as unsigned, since a negative char would index before the digits. 0xe5 gives 'e' (14)
    // and '5'.
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// The CBC example of FIPS 81, followed by the padding block of 8 x 0x08.
TEST(DesCipher, MatchesTheStandardCbcExample) {
    DesBlock key = Block({0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef});
    DesBlock iv = Block({0x12, 0x34, 0x56, 0x78, 0x90, 0xab, 0xcd, 0xef});
    std::string out = DesCbcEncrypt("Now is the time for all ", key, iv);
    EXPECT_EQ(Hex(out), "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f662c16a27e4fcf277");
    EXPECT_EQ(DesCbcDecrypt(out, key, iv), "Now is the time for all ");
}

TEST(DesCipher, DecryptRejectsBadLengthAndPadding) {
    DesBlock key = Block({1, 2, 3, 4, 5, 6, 7, 8});
    DesBlock iv{};
    // Three bytes are padded to one block of 8, so the 7-byte cut below is not a whole block.
    std::string good = DesCbcEncrypt("abc", key, iv);
    EXPECT_FALSE(DesCbcDecrypt("", key, iv));
    EXPECT_FALSE(DesCbcDecrypt(good.substr(0, 7), key, iv));
    DesBlock other = Block({9, 9, 9, 9, 9, 9, 9, 9});
    // A wrong key almost surely leaves bad padding; this pair is known to.
    EXPECT_FALSE(DesCbcDecrypt(good, other, iv));
}

TEST(Base64, StandardVectorsAndStrictDecoding) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe", "//4="}};
    for (auto [plain, encoded] : vectors) {
        EXPECT_EQ(Base64Encode(plain), encoded);
        EXPECT_EQ(Base64Decode(encoded), plain);
    }
    // Covers short or surplus padding, white space and the URL alphabet ("-" and "_"). "14994"
    // fails because five characters are no whole group of four.
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v\n", "Zm 9", "Zm9v====", "=Zm9", "Zm-_", "14994"}) {
        EXPECT_FALSE(Base64Decode(bad)) << bad;
    }
}

}  // namespace
