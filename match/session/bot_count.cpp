/*
 * Reads a stored bot count and forces it into the permitted range, with a warning only if that
 * changed it: 12 gives 7 and a log line, 5 passes silently.
 */
#include "match/session/bot_count.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

namespace match {

int StoredBotCount(std::string_view record) {
    const int stored = engine::Prefs::GetInt(record);
    const int count = std::clamp(stored, 0, kMaxBotsPerTeam);
    if (count != stored)
        engine::LogWarning(std::string(record) + " " + std::to_string(stored) +
                           " is not a number of bots the lobby offers; the team gets " +
                           std::to_string(count));
    return count;
}

}  // namespace match
