/*
 * Checks how a weapon's name becomes a skin and how that skin becomes a texture. SkinFor turns the
 * name into a theme, pattern and tier, and SkinTexture paints an image from the result. A table of
 * names pins the first step, and every catalogue weapon is painted to test the second, with
 * EdgeDifference measuring the seams.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "content/art/items.h"
#include "content/art/skins.h"

namespace {

TEST(Skins, ThemeComesFromTheWordsInTheName) {
    struct Case {
        const char* weapon;
        const char* theme;
        art::Pattern pattern;
    };
    // Some rows pin which word wins when a name could match several. "M4A1-雷神" gives thunder, but
    // "源-雷神" gives origin although it contains the same word. Theme and pattern are also separate:
    // jade shares the Crystal pattern.
    const Case cases[] = {
        {"黄金M4A1", "gold", art::Pattern::Gold},
        {"M4A1-纯金", "gold", art::Pattern::Gold},
        {"AK47-G", "gold", art::Pattern::Gold},
        {"M4A1-蓝水晶", "crystal", art::Pattern::Crystal},
        {"尼泊尔红水晶", "crystal", art::Pattern::Crystal},
        {"尼泊尔军刀-翡翠", "jade", art::Pattern::Crystal},
        {"MP5-圣诞", "christmas", art::Pattern::Candy},
        {"M4A1-黑龙", "dragon", art::Pattern::Scales},
        {"屠龙", "dragon", art::Pattern::Scales},
        {"破天狂龙", "dragon", art::Pattern::Scales},
        {"M4A1-死神", "reaper", art::Pattern::Flames},
        {"王者之怒", "king", art::Pattern::Royal},
        {"修罗", "asura", art::Pattern::Flames},
        {"AK47-火麒麟", "qilin", art::Pattern::Flames},
        {"M4A1-雷神", "thunder", art::Pattern::Lightning},
        {"源-雷神", "origin", art::Pattern::Circuit},
        {"M4A1-樱", "sakura", art::Pattern::Petals},
        {"万圣节军刀", "halloween", art::Pattern::Stripes},
        {"M4A1-A", "camouflage", art::Pattern::Camouflage},
        {"军用铁锹-H", "camouflage", art::Pattern::Camouflage},
        {"AK47", "standard", art::Pattern::Wood},
        {"M4A1", "standard", art::Pattern::Gunmetal},
    };
    for (const Case& c : cases) {
        const art::Skin skin = art::SkinFor(c.weapon);
        EXPECT_EQ(skin.theme, c.theme) << c.weapon;
        EXPECT_EQ(skin.pattern, c.pattern) << c.weapon;
        EXPECT_EQ(skin.weapon, c.weapon);
    }
    EXPECT_GT(art::SkinFor("M4A1-黑龙").tier, art::SkinFor("M4A1").tier);
}

// Mean colour difference between two columns (or rows) of a texture.
float EdgeDifference(const engine::Image& t, bool columns, int a, int b) {
    long sum = 0;
    const int n = columns ? t.height : t.width;
    for (int i = 0; i < n; ++i) {
        const uint8_t* p = columns ? t.At(a, i) : t.At(i, a);
        const uint8_t* q = columns ? t.At(b, i) : t.At(i, b);
        // Only the first three channels count; a fourth would not affect the result.
        for (int k = 0; k < 3; ++k) sum += std::abs(p[k] - q[k]);
    }
    // Gives the mean difference per channel on the 0 to 255 scale, whatever the texture's size.
    return static_cast<float>(sum) / static_cast<float>(n * 3);
}

TEST(Skins, TexturesTileAndDependOnlyOnTheName) {
    for (const art::WeaponEntry& w : art::WeaponCatalogue()) {
        const art::Skin skin = art::SkinFor(w.name);
        const engine::Image t = art::SkinTexture(skin, 64);
        ASSERT_EQ(t.width, 64);
        // Across the wrap the texture changes no more than between neighbours inside it.
        const float wrapX = EdgeDifference(t, true, 0, 63), insideX = EdgeDifference(t, true, 31, 32);
        const float wrapY = EdgeDifference(t, false, 0, 63), insideY = EdgeDifference(t, false, 31, 32);
        // The allowance follows the pattern's own contrast: an inside difference of 4 permits up
        // to 4 * 2.5 + 12 = 22 across the wrap. The constant keeps a flat centre from demanding a
        // perfect seam.
        EXPECT_LE(wrapX, insideX * 2.5f + 12) << w.name;
        EXPECT_LE(wrapY, insideY * 2.5f + 12) << w.name;
        // Skin and texture are both made again from the name and compared byte for byte, so
        // randomness that is not fixed by the name would fail.
        EXPECT_EQ(art::SkinTexture(art::SkinFor(w.name), 64).pixels, t.pixels) << w.name;
    }
}

}  // namespace
