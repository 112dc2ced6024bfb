#pragma once
// UTF-8 decoding that never fails: every byte sequence that is not well-formed UTF-8 turns into
// U+FFFD, one replacement per maximal ill-formed piece, and decoding carries on after it.
#include <string>
#include <string_view>

namespace text {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Decodes one code point starting at `pos` and moves `pos` past it (at least one byte).
char32_t DecodeNext(std::string_view s, size_t& pos);

std::u32string DecodeUtf8(std::string_view s);

// Appends the UTF-8 form of `cp`; values that are not scalar values are written as U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);
std::string EncodeUtf8(std::u32string_view s);

}  // namespace text
