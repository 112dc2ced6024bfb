/*
 * Tells the match's mode by comparing GameMode with the names in save::records, and keeps a
 * bounded combat log with the newest entry last.
 */
#include "combat/seam/match.h"

#include "engine/core/time.h"
#include "save/records.h"

namespace combat {

namespace rec = save::records;

bool Match::IsBombMode() const {
    return GameMode == rec::kModeBomb;
}

bool Match::IsPistolMode() const {
    return GameMode == rec::kModePistol;
}

bool Match::IsKnifeMode() const {
    return GameMode == rec::kModeKnife;
}

void Match::Record(CombatEntry entry) {
    // Replaces any time the caller had set.
    entry.time = engine::Time::time;
    combatLog_.push_back(std::move(entry));
    if (combatLog_.size() > kCombatLogSize) combatLog_.pop_front();
}

}  // namespace combat
