#pragma once
// The shop's rules on the stored records: its defaults, why a purchase is refused, the purchase
// itself, the two checks that a purchase lowered the balances as it should, and when a rewarded
// video counts as watched. Plain functions: the shop's components call them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/inventory.h"

namespace frontend {

struct ShopEntry {
    std::string name;
    HouseItmeType type = HouseItmeType::Main;
    bool isGP = false;
    bool isRZ = false;
    bool isVVIP = false;
    std::int32_t Mach_10 = 0;
    std::int32_t Mach_25 = 0;
    std::int32_t Mach_ALL = 0;
};

// Every shop default that is absent (the nickname drawn from the shop's prefix); no companions.
void CreateShopDefaults();

// Why the purchase dialog does not open for `entry`, or nothing.
std::optional<std::string_view> OpenRefusal(const ShopEntry& entry);

enum class BuyChoice { None, Ten, TwentyFive, Permanent };
std::int32_t PriceOf(const ShopEntry& entry, BuyChoice choice);

struct BuyResult {
    bool bought = false;
    std::string_view message;
    // The balances just before the purchase, for the checks below.
    std::int32_t gpBefore = 0;
    std::int32_t rzBefore = 0;
};
// Buys `entry` as `choice`: the item record, the balance, the companion. Nothing changes when it
// is refused.
BuyResult Buy(const ShopEntry& entry, BuyChoice choice);

// A purchase must not leave a balance above what it was before.
bool BalanceRose(std::int32_t gpBefore, std::int32_t rzBefore);
// An RZ-point purchase must lower the balance by at least 1000.
bool RzDropTooSmall(std::int32_t rzBefore);

// The video counts as watched when the seconds part of the time since it started is above 8 or
// its minutes part above 1.
bool VideoWatched(double secondsSinceStart);

inline constexpr std::string_view kOwnedForever = "已结永久拥有此武器，无法购买！";
inline constexpr std::string_view kNotEnoughRZ = "RZ点 不足哦！";
inline constexpr std::string_view kChooseUses = "请选择次数！！";
inline constexpr std::string_view kBought = "购买成功 快去仓库装备吧！";
inline constexpr std::string_view kVideoNotReady = "冷却中，还没准备好，请稍后再试！";
inline constexpr std::int32_t kVideoGP = 6000;
inline constexpr std::int32_t kVideoRZ = 3000;

}  // namespace frontend
