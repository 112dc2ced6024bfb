#include "combat/frame/weapon_bag.h"

#include "engine/prefs/prefs.h"
#include "save/records.h"

namespace combat {

namespace rec = save::records;

void WeaponBAG::Load(bool isPlayer) {
    Bag defaults;
    for (size_t s = 0; s < rec::kBagSlots.size(); ++s)
        defaults[s + 1] = std::string(rec::kBagSlotDefaults[s]);
    if (!isPlayer) {
        BAG_1 = defaults;
        FrontBAG = 1;
        return;
    }
    FrontBAG = engine::Prefs::GetInt(rec::kFrontBag);
    Bag* bags[] = {&BAG_1, &BAG_2, &BAG_3};
    for (int n = 1; n <= rec::kBagCount; ++n) {
        Bag& bag = *bags[n - 1];
        for (size_t s = 0; s < rec::kBagSlots.size(); ++s) {
            std::string key = rec::BagSlotRecord(n, rec::kBagSlots[s]);
            bag[s + 1] = engine::Prefs::HasKey(key) ? engine::Prefs::GetString(key) : defaults[s + 1];
        }
    }
}

const WeaponBAG::Bag* WeaponBAG::BagAt(int n) const {
    switch (n) {
        case 1:
            return &BAG_1;
        case 2:
            return &BAG_2;
        case 3:
            return &BAG_3;
        default:
            return nullptr;
    }
}

}  // namespace combat
