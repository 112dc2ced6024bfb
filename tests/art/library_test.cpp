/*
 * Tests the pictures, icons and meshes that the art library hands out by name. Most tests ask the
 * shared library for an image and judge its pixels through two helpers: a count of visible pixels,
 * and a hash that stands for the whole picture when duplicates are sought. Where the library
 * should return the very same object for two requests, the tests compare addresses instead. Log
 * capture shows whether a lookup complained about a name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "content/art/items.h"
#include "content/art/library.h"
#include "engine/core/log.h"

namespace {

art::Library& Lib() {
    return art::Library::Get();
}

// Pixels are four bytes each with alpha last, so the loop starts at 3 and steps by 4. Alpha of 24
// or less counts as invisible.
int Opaque(const engine::Image& image) {
    int n = 0;
    for (size_t i = 3; i < image.pixels.size(); i += 4) n += image.pixels[i] > 24 ? 1 : 0;
    return n;
}

// Width and height go into the starting value, so equal bytes in another shape give another hash.
// The shift binds tighter than ^, and width must be widened first because a 32-bit value cannot be
// shifted by 32. The multiplication wraps, as unsigned arithmetic may.
uint64_t Fingerprint(const engine::Image& image) {
    uint64_t h = 1469598103934665603ULL ^ static_cast<uint64_t>(image.width) << 32 ^
                 static_cast<uint64_t>(image.height);
    for (uint8_t b : image.pixels) h = (h ^ b) * 1099511628211ULL;
    return h;
}

// Pictures that are deliberately the same as another one.
const std::map<std::string, std::string>& Aliases() {
    static const std::map<std::string, std::string> aliases = [] {
        std::map<std::string, std::string> a = {
            {"CrosshairPreview_0", "Crosshair_0_2"}, {"CrosshairPreview_1", "Crosshair_1_2"},
            {"CrosshairPreview_2", "Crosshair_2_2"}, {"Kill_Headshot", "KillFeed_Headshot"},
            {"Kill_Melee", "Silhouette_KNIFE"},      {"Kill_Rifle", "Silhouette_AK47"},
            {"Kill_MachineGun", "Silhouette_M60"},   {"Kill_SubMachineGun", "Silhouette_MP5"},
            {"Kill_Shotgun", "Silhouette_XM1014"},   {"Kill_Sniper", "Silhouette_AWM"},
            {"Kill_Pistol", "Silhouette_沙漠之鹰"},  {"Kill_Knife", "Silhouette_KNIFE"},
            {"Kill_Axe", "Silhouette_轻型军用手斧"}, {"Kill_Shovel", "Silhouette_军用铁锹"},
            {"Kill_Grenade", "Silhouette_Grenade"},  {"Kill_SmokeGrenade", "Silhouette_烟雾弹"},
            {"Kill_Flashbang", "Silhouette_闪光弹"},
        };
        return a;
    }();
    return aliases;
}

TEST(ArtLibrary, EveryPictureIsDrawnAndNoTwoAreTheSame) {
    // Maps each hash to the first picture that had it, so a failure can name both pictures.
    std::map<uint64_t, std::string> seen;
    std::set<uint64_t> killKinds;
    const auto names = Lib().ImageNames();
    // Stops the test if the library lists too little, since the loop would otherwise pass with
    // hardly anything checked.
    ASSERT_GT(names.size(), 400u);
    for (const std::string& name : names) {
        const engine::Image* image = Lib().FindImage(name);
        ASSERT_NE(image, nullptr) << name;
        ASSERT_FALSE(image->empty()) << name;
        // This picture must be blank, so it has to leave the loop before the minimum of 40 visible
        // pixels is asked for.
        if (name == "KillIcon_0") {
            EXPECT_EQ(Opaque(*image), 0) << "the idle kill icon shows nothing";
            continue;
        }
        EXPECT_GT(Opaque(*image), 40) << name;
        const uint64_t f = Fingerprint(*image);
        // An alias must equal its partner exactly. It then skips the duplicate check, where that
        // same equality would count as an error.
        if (auto alias = Aliases().find(name); alias != Aliases().end()) {
            EXPECT_EQ(f, Fingerprint(Lib().GetImage(alias->second)))
                << name << " should equal " << alias->second;
            // The kill icons must also differ from each other. Kill_Melee is left out because it
            // shares Silhouette_KNIFE with Kill_Knife and would collide with it.
            if (name.rfind("Kill_", 0) == 0 && name != "Kill_Melee" && name != "Kill_Headshot") {
                EXPECT_TRUE(killKinds.insert(f).second) << name << " looks like another kind";
            }
            continue;
        }
        // Silhouettes are shapes: weapons of one build and theme share one.
        if (name.rfind("Silhouette_", 0) == 0) continue;
        auto [it, fresh] = seen.emplace(f, name);
        // Pictures of different weapons of one family and skin may only look alike, never be equal.
        EXPECT_TRUE(fresh) << name << " is identical to " << it->second;
    }
}

TEST(ArtLibrary, EveryItemHasAnIcon) {
    std::vector<std::string> items;
    for (const auto& w : art::WeaponCatalogue()) items.emplace_back(w.name);
    for (const auto& s : art::SoldierCatalogue()) items.emplace_back(s.name);
    // The exact total of weapons and soldiers; a change to either catalogue's size has to be
    // matched here.
    ASSERT_EQ(items.size(), 84u);
    // Must exist before the icons are requested, so that messages from those lookups are captured.
    engine::LogCapture log;
    std::set<uint64_t> distinct;
    for (const std::string& item : items) {
        const engine::Image& icon = Lib().GetItemIcon(item);
        EXPECT_GT(Opaque(icon), 300) << item;
        distinct.insert(Fingerprint(icon));
        EXPECT_NE(Lib().FindImage("ItemIcon_" + item), nullptr);
    }
    // As many hashes as items means that no two icons are the same.
    EXPECT_EQ(distinct.size(), items.size());
    EXPECT_FALSE(log.Contains("art:")) << log.Text();
    for (const auto& s : art::SoldierCatalogue()) {
        const std::string model(s.name);
        for (const std::string& name :
             std::vector<std::string>{model + "Up", model + "Down", model + "HandGR", model + "ArmBL"}) {
            EXPECT_NE(Lib().FindImage(name), nullptr) << name;
        }
    }
}

// The two lookups differ: FindImage answers an unknown name with null, while GetImage still
// returns an image, 32 pixels wide, and logs the name.
TEST(ArtLibrary, UnknownNamesAreReportedNotFatal) {
    engine::LogCapture log;
    EXPECT_EQ(Lib().FindImage("NoSuchPicture"), nullptr);
    const engine::Image& missing = Lib().GetImage("NoSuchPicture");
    EXPECT_EQ(missing.width, 32);
    EXPECT_TRUE(log.Contains("NoSuchPicture"));
    // A weapon outside the catalogue (a misspelt bag entry) still shows, drawn by the shape its name
    // suggests.
    const engine::Image& icon = Lib().GetItemIcon("AWM-测试");
    EXPECT_GT(Opaque(icon), 300);
    EXPECT_TRUE(log.Contains("AWM-测试"));
    // The name is in no catalogue, yet its AWM part is enough to give the sniper rifle shape.
    EXPECT_EQ(Lib().GetWeaponModel("AWM-测试").shape, art::WeaponShape::SniperRifle);
    EXPECT_EQ(Lib().FindMesh("刀锋XXModel"), nullptr);
    EXPECT_NE(Lib().FindMesh("刀锋GRModel"), nullptr);
    EXPECT_NE(Lib().FindMesh("猎狐者-XBLModel"), nullptr);
}

TEST(ArtLibrary, LevelBadgesCoverOneToHundred) {
    // Levels outside 1 to 100 return the badge of the nearest end. The addresses are compared, so
    // it must be the same object and not an equal copy.
    EXPECT_EQ(&Lib().GetLevelBadge(0), &Lib().GetLevelBadge(1));
    EXPECT_EQ(&Lib().GetLevelBadge(250), &Lib().GetLevelBadge(100));
    for (int level = 1; level <= 100; ++level) {
        EXPECT_EQ(&Lib().GetLevelBadge(level), Lib().FindImage("Level_" + std::to_string(level)));
    }
    // Each tier of ten has a colour of its own: compare the mean colour of levels 5 and 15, 15 and 25, ...
    const auto mean = [](const engine::Image& image) {
        // Each pixel is weighted by its alpha, so the colour stored in transparent pixels does not
        // shift the mean. At least one pixel must have some alpha, or n stays zero.
        double r = 0, g = 0, b = 0, n = 0;
        for (size_t i = 0; i < image.pixels.size(); i += 4) {
            const double a = image.pixels[i + 3] / 255.0;
            r += image.pixels[i] * a;
            g += image.pixels[i + 1] * a;
            b += image.pixels[i + 2] * a;
            n += a;
        }
        return std::array<double, 3>{r / n, g / n, b / n};
    };
    // Nine comparisons, from levels 5 and 15 up to 85 and 95. The distance is the sum of the three
    // channel differences on the 0 to 255 scale.
    for (int tier = 0; tier + 1 < 10; ++tier) {
        const auto a = mean(Lib().GetLevelBadge(tier * 10 + 5)),
                   b = mean(Lib().GetLevelBadge(tier * 10 + 15));
        EXPECT_GT(std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]), 20.0)
            << "tier " << tier;
    }
}

TEST(ArtLibrary, CrosshairsOpenFromNarrowToWide) {
    for (int shape = 0; shape < art::kCrosshairShapes; ++shape) {
        float last = 0;
        for (int spread = 0; spread < art::kCrosshairSpreads; ++spread) {
            const engine::Image& image = Lib().GetCrosshair(shape, spread);
            // mean distance of the strokes from the centre
            double sum = 0, n = 0;
            for (int y = 0; y < image.height; ++y) {
                for (int x = 0; x < image.width; ++x) {
                    const uint8_t* p = image.At(x, y);
                    // Keeps only pixels that are at least half opaque and have a strong red value,
                    // so faint or dark pixels do not pull on the mean.
                    if (p[3] < 128 || p[0] < 200) continue;
                    // Measures from the middle of the pixel: in an image 32 wide, columns 15 and
                    // 16 both lie 0.5 from the centre.
                    sum += std::hypot(x + 0.5 - image.width / 2.0, y + 0.5 - image.height / 2.0);
                    ++n;
                }
            }
            // If no pixel qualifies, 0 / 0 gives NaN, which is greater than nothing, so the
            // expectation below fails.
            const float reach = static_cast<float>(sum / n);
            EXPECT_GT(reach, last) << "shape " << shape << " spread " << spread;
            last = reach;
        }
    }
    // Indexes past the end still return a crosshair, here the same object as shape 2 at the widest
    // spread.
    EXPECT_EQ(&Lib().GetCrosshair(5, 99), &Lib().GetCrosshair(2, art::kCrosshairSpreads - 1));
}

TEST(ArtLibrary, PanelsAreNineSlices) {
    for (const char* name : {"UI_Panel", "UI_Button", "UI_BarBack"}) {
        const art::SliceBorder border = Lib().GetSliceBorder(name);
        const engine::Image& image = Lib().GetImage(name);
        EXPECT_FALSE(border.empty()) << name;
        // Strictly less, so at least one column, and below one row, is left between the borders.
        EXPECT_LT(border.left + border.right, image.width) << name;
        EXPECT_LT(border.top + border.bottom, image.height) << name;
    }
    // A picture that is no panel reports an empty border.
    EXPECT_TRUE(Lib().GetSliceBorder("Level_1").empty());
}

}  // namespace
