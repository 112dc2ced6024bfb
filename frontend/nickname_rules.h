#pragma once
// What a nickname may not be. The lobby's dialog takes a name only when NicknameRefusal finds
// nothing; every refusal is the message the dialog shows. The rules look at the text alone: a
// name that another player uses is fine unless it holds one of the first three ranking places.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frontend {

struct NicknameContext {
    // The daily ranking text: lines of "name,kills,level".
    std::string_view dailyRankings;
    // The author's handles (setting "lobby.reserved_names").
    std::vector<std::string> reservedWords;
    // The most characters a nickname may have (the input field's limit); 0 for no limit.
    std::size_t longest = 0;
};

std::optional<std::string_view> NicknameRefusal(std::string_view name, const NicknameContext& context);

// The reserved words of the settings.
std::vector<std::string> ReservedNicknameWords();

}  // namespace frontend
