/*
 * Checks that decoding UTF-8 never fails but puts replacement characters in place of malformed
 * input, and that encoding does the same for values that are not Unicode scalars.
 */
#include "engine/text/utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8, DecodesWellFormedTextAndReplacesEveryBadPiece) {
    struct Case {
        std::string bytes;
        std::u32string expected;
    };
    const std::u32string R(1, text::kReplacementChar);
    // A valid but unfinished prefix such as \xE8\xBF yields one replacement, while bytes that can
    // never form a sequence yield one each, so \xC0\x80 gives two.
    const Case cases[] = {
        {"", U""},
        {"AK47", U"AK47"},
        {"运输船", U"运输船"},
        {"哲♂学枪", U"哲♂学枪"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a\x80"
         "b",
         U"a" + R + U"b"},  // lone continuation byte
        {"\xE8\xBF", R},    // sequence cut short at the end
        {"\xE8\xBF"
         "A",
         R + U"A"},                           // cut short, next byte survives
        {"\xC0\x80", R + R},                  // overlong NUL
        {"\xED\xA0\x80", R + R + R},          // surrogate half
        {"\xF5\x80\x80\x80", R + R + R + R},  // above U+10FFFF
        {"\xFF\xFE"
         "x",
         R + R + U"x"},
    };
    for (const Case& c : cases) {
        // Prints only the length, as the bytes may not be printable.
        EXPECT_EQ(text::DecodeUtf8(c.bytes), c.expected) << "input of " << c.bytes.size() << " bytes";
    }
}

TEST(Utf8, EncodingRoundTripsAndRefusesNonScalars) {
    const std::u32string s = U"M4A1-黑龙 \U0001F600";
    EXPECT_EQ(text::DecodeUtf8(text::EncodeUtf8(s)), s);
    EXPECT_EQ(text::EncodeUtf8(std::u32string(1, char32_t{0xD800})), "\xEF\xBF\xBD");
    EXPECT_EQ(text::EncodeUtf8(std::u32string(1, char32_t{0x110000})), "\xEF\xBF\xBD");
}

}  // namespace
