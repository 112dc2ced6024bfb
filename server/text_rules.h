#pragma once
// How the game splits server texts: lines at "\n" (a "\r" before it stays), fields at ",", words at
// any whitespace with empty pieces kept.
#include <string>
#include <string_view>
#include <vector>

namespace server {

std::vector<std::string_view> SplitLines(std::string_view text);
std::vector<std::string_view> SplitFields(std::string_view line);
// The text up to its first whitespace character.
std::string_view FirstWord(std::string_view text);
std::string_view TrimRight(std::string_view text);
std::string_view Trim(std::string_view text);
bool IsSpace(char c);

}  // namespace server
