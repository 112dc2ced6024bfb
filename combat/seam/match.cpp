#include "combat/seam/match.h"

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

}  // namespace combat
