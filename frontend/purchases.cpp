/*
 * Applies the shop's rules to the stored records and keeps no state of its own between calls.
 * CreateShopDefaults has to run first, so that the later reads find their records. OpenRefusal
 * then decides whether the dialog opens, and Buy tests the balance once more before it writes
 * anything. Buy hands back the balances it read just before the writes, and BalanceRose and
 * RzDropTooSmall compare those with what is stored later. GP is a plain integer record, while RZ
 * points are read and written through save::weapongm.
 */
#include "frontend/purchases.h"

#include "engine/core/random.h"
#include "engine/prefs/prefs.h"
#include "save/number_text.h"
#include "save/playerprefs_md5.h"
#include "save/records.h"
#include "save/weapongm.h"

namespace frontend {

namespace {

namespace rec = save::records;
using engine::Prefs;

// Compared with `>`: a record of 998 is still a number of uses, and 999 is the first value that
// counts as permanent.
constexpr std::int32_t kPermanentFrom = 998;  // an RZ record above this is owned for good
constexpr std::int32_t kLeastRzPrice = 1000;
constexpr int kNameNumberFrom = 1;
constexpr int kNameNumberTo = 999;  // excluded

// An absent gold record counts as 0, and GetGold is not called for it.
std::int32_t Gold() {
    return Prefs::HasKey(rec::kGold) ? save::weapongm::GetGold() : 0;
}

// Bags are numbered from 1 but slots from 0. One index reads both kBagSlots and kBagSlotDefaults,
// so the two lists must keep the same order.
void CreateBagDefaults() {
    for (int bag = 1; bag <= rec::kBagCount; ++bag)
        for (size_t s = 0; s < rec::kBagSlots.size(); ++s)
            rec::CreateString(rec::BagSlotRecord(bag, rec::kBagSlots[s]), rec::kBagSlotDefaults[s]);
}

// None would also reach the default branch and give kPermanent, so callers must rule it out first,
// as Buy does.
std::int32_t UsesOf(BuyChoice choice) {
    switch (choice) {
        case BuyChoice::Ten:
            return 10;
        case BuyChoice::TwentyFive:
            return 25;
        default:
            return rec::kPermanent;
    }
}

// Uses add up on an owned item: 7 left and a choice of Ten give 17. On an item that is not owned,
// the old record is replaced.
void GrantUses(std::string_view item, BuyChoice choice) {
    if (choice == BuyChoice::Permanent) {
        Prefs::SetInt(item, rec::kPermanent);
    } else if (rec::IsOwned(item)) {
        Prefs::SetInt(item, Prefs::GetInt(item) + UsesOf(choice));
    } else {
        Prefs::SetInt(item, UsesOf(choice));
    }
}

}  // namespace

void CreateShopDefaults() {
    // Stays open until the function returns, so it spans all the defaults below.
    engine::PrefsTransaction defaults;
    if (!save::PlayerPrefs_MD5::HasKey(rec::kUserName)) {
        int number = engine::Random::Range(kNameNumberFrom, kNameNumberTo);
        save::PlayerPrefs_MD5::SetString(rec::kUserName,
                                         std::string(rec::kShopNamePrefix) + save::IntText(number));
    }
    rec::CreateInt(rec::kUserKill, 0);
    rec::CreateInt(rec::kUserDeath, 0);
    rec::CreateInt(rec::kUserWin, 0);
    rec::CreateInt(rec::kUserLost, 0);
    // The shop screen shows this record as the level, so a new player begins at level 1.
    if (!save::PlayerPrefs_MD5::HasKey(rec::kUserExp)) save::PlayerPrefs_MD5::SetInt(rec::kUserExp, 1);
    rec::CreateInt(rec::kUserExpSpeed, 0);
    rec::CreateInt(rec::kUserGP, rec::kShopDefaultUserGP);
    rec::CreateInt(rec::kGoldCopy, rec::kInitialGold);
    if (!Prefs::HasKey(rec::kGold)) save::weapongm::SetGold(rec::kInitialGold);
    rec::CreateInt(rec::kFrontBag, rec::kDefaultFrontBag);
    CreateBagDefaults();
    // The items that fill the default bags are also given for good, so those bags hold nothing the
    // player lacks.
    for (std::string_view item : rec::kBagSlotDefaults) rec::CreateInt(item, rec::kPermanent);
    rec::CreateString(rec::kFrontPlayer, rec::kDefaultFrontPlayer);
    rec::CreateInt(rec::kDefaultFrontPlayer, rec::kPermanent);
}

// Ownership is tested before the balance, so an owner with few points is told of the ownership.
// For RZ only the price of ten uses is tested; the dearer choices are left to Buy.
std::optional<std::string_view> OpenRefusal(const ShopEntry& entry) {
    if (entry.isRZ && Prefs::HasKey(entry.name) && Prefs::GetInt(entry.name) > kPermanentFrom)
        return kOwnedForever;
    // For a GP item the mere presence of the record means owned, whatever its value.
    if (entry.isGP && Prefs::HasKey(entry.name)) return kOwnedForever;
    if (entry.isGP && Prefs::GetInt(rec::kUserGP) < entry.Mach_ALL) return kNotEnoughGP;
    if (entry.isRZ && Gold() < entry.Mach_10) return kNotEnoughRZ;
    return std::nullopt;
}

std::int32_t PriceOf(const ShopEntry& entry, BuyChoice choice) {
    switch (choice) {
        case BuyChoice::Ten:
            return entry.Mach_10;
        case BuyChoice::TwentyFive:
            return entry.Mach_25;
        case BuyChoice::Permanent:
            return entry.Mach_ALL;
        case BuyChoice::None:
            break;
    }
    return 0;
}

BuyResult Buy(const ShopEntry& entry, BuyChoice choice) {
    BuyResult result;
    // Holds for GP items too, though their price does not depend on the choice; the dialog turns
    // the permanent toggle on for them.
    if (choice == BuyChoice::None) {
        result.message = kChooseUses;
        return result;
    }
    std::int32_t price = entry.isGP ? entry.Mach_ALL : PriceOf(entry, choice);
    if (entry.isGP && Prefs::GetInt(rec::kUserGP) < price) {
        result.message = kNotEnoughGP;
        return result;
    }
    if (!entry.isGP && Gold() < price) {
        result.message = kNotEnoughRZ;
        return result;
    }
    // Read before any write: the new balance is computed from these values, and the later checks
    // need them. With 5000 GP and a price of 3000, gpBefore stays 5000 and 2000 is stored.
    result.gpBefore = Prefs::GetInt(rec::kUserGP);
    result.rzBefore = Gold();
    {
        engine::PrefsTransaction purchase;
        if (entry.isGP) {
            Prefs::SetInt(entry.name, kFullDurability);
            Prefs::SetInt(rec::kUserGP, result.gpBefore - price);
        } else {
            GrantUses(entry.name, choice);
            save::weapongm::SetGold(result.rzBefore - price);
        }
        save::PlayerPrefs_MD5::SetInt(rec::CompanionRecord(entry.name), rec::kCompanionValue);
    }
    result.bought = true;
    result.message = kBought;
    return result;
}

// An unchanged balance passes. Both currencies are tested, whichever one was spent.
bool BalanceRose(std::int32_t gpBefore, std::int32_t rzBefore) {
    return Prefs::GetInt(rec::kUserGP) > gpBefore || Gold() > rzBefore;
}

// From 5000 down to 4000 passes, down to 4001 does not. An RZ price below 1000 would therefore
// fail this check even after a correct purchase.
bool RzDropTooSmall(std::int32_t rzBefore) {
    return rzBefore - Gold() < kLeastRzPrice;
}

// The fraction is cut off first: 8.9 s counts as 8 and is too short, 9.0 s is enough, and 130 s
// passes by its 2 minutes.
bool VideoWatched(double secondsSinceStart) {
    auto whole = static_cast<long long>(secondsSinceStart);
    long long minutes = (whole / 60) % 60;
    long long seconds = whole % 60;
    return seconds > 8 || minutes > 1;
}

}  // namespace frontend
