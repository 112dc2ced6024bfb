#pragma once
// How many bots a team gets: the lobby offers 0 to 7 a side (with the user, eight soldiers fill a
// team's eight spawn points and the bomb panel's eight slots). A store edited by hand may say
// anything; the match makes no more than the lobby could have asked for.
#include <string_view>

namespace match {

inline constexpr int kMaxBotsPerTeam = 7;

// The stored "GRNumber" or "BLNumber" held to 0..kMaxBotsPerTeam; a value outside is logged.
int StoredBotCount(std::string_view record);

}  // namespace match
