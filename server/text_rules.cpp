/*
 * Cuts texts into views of the caller's buffer without copying, so the results hold only while
 * that buffer lives.
 */
#include "server/text_rules.h"

namespace server {

namespace {

// Gives one piece more than there are separators: "a,,b" gives "a", "" and "b", and an empty text
// gives one empty piece.
std::vector<std::string_view> SplitAt(std::string_view text, char sep) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(sep, start);
        if (at == std::string_view::npos) {
            out.push_back(text.substr(start));
            return out;
        }
        out.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace

// A fixed set that does not depend on the locale, so bytes of UTF-8 letters never count as space.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    return SplitAt(text, '\n');
}

std::vector<std::string_view> SplitFields(std::string_view line) {
    return SplitAt(line, ',');
}

// Leading whitespace is not skipped: " a" gives an empty word.
std::string_view FirstWord(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && !IsSpace(text[i])) ++i;
    return text.substr(0, i);
}

std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view Trim(std::string_view text) {
    text = TrimRight(text);
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    return text;
}

}  // namespace server
