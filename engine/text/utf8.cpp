/*
 * Converts between UTF-8 and code points, replacing bad input instead of failing. DecodeNext and
 * AppendUtf8 each handle one code point, and the whole-string functions loop over them.
 */
#include "engine/text/utf8.h"

namespace text {

namespace {

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

// Needs pos below s.size(), as it reads the lead byte unchecked. The lead gives the length and top
// bits, and each later byte adds six: E4 BD A0 starts at 4, becomes 0x13D and ends as U+4F60.
char32_t DecodeNext(std::string_view s, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int length = 0;
    char32_t cp = 0;
    // Bounds of the second byte rule out overlong forms, surrogates and values above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        // Stray continuation bytes and leads that can start no valid sequence are replaced one
        // byte at a time.
        ++pos;
        return kReplacementChar;
    }
    size_t i = pos + 1;
    for (int k = 1; k < length; ++k, ++i) {
        if (i >= s.size()) {
            // A sequence cut off by the end of the text gives a single replacement for all its
            // bytes.
            pos = i;
            return kReplacementChar;
        }
        const unsigned char c = byte(i);
        const bool ok = (k == 1) ? (c >= lo && c <= hi) : IsContinuation(c);
        if (!ok) {
            // So E4 followed by 'A' decodes to U+FFFD and then 'A'; the letter is not swallowed.
            pos = i;  // the offending byte starts the next sequence
            return kReplacementChar;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    pos = i;
    return cp;
}

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    // Enough for any input, since each code point uses up at least one byte.
    out.reserve(s.size());
    size_t pos = 0;
    while (pos < s.size()) out.push_back(DecodeNext(s, pos));
    return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacementChar;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string EncodeUtf8(std::u32string_view s) {
    std::string out;
    // Only a lower bound: a code point takes one to four bytes, so the string may still grow.
    out.reserve(s.size());
    for (char32_t cp : s) AppendUtf8(out, cp);
    return out;
}

}  // namespace text
