// The authored weapon records: the game's files load whole and sensible, and a broken file is
// refused with its file, weapon and field named.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "combat/catalogue/weapon_data.h"
#include "combat/catalogue/weapon_fields.h"

using combat::WeaponData;
using combat::WeaponKind;
using nlohmann::json;

namespace {

// The first half of these tests reads the real content folder and checks each record against the
// catalogue, then compares weapons with each other. The second half writes altered copies of the
// pistol file into a temporary folder and loads those. A load returns records and errors together,
// so a test can check both what was kept and what was complained about. Game() and W() serve the
// comparisons, while PistolFile() and TempDir supply the broken and mixed cases.
const std::string kWeaponsDir = std::string(SKIRMISH_SOURCE_DIR) + "/content/weapons";

const combat::WeaponDataSet& Game() {
    // Loaded on first use and kept until the program ends, so references into it stay valid across
    // tests. Only the records are passed on; the errors of the real folder are reported by the
    // first test, which loads it again.
    static const combat::WeaponLoadResult result = combat::LoadWeaponData(kWeaponsDir);
    return result.data;
}

// A missing name fails the test but does not stop it. The caller then gets one shared empty
// record, which is static so that the returned reference stays valid.
const WeaponData& W(const char* name) {
    const WeaponData* w = Game().Find(name);
    if (!w) ADD_FAILURE() << "no record for " << name;
    static const WeaponData none;
    return w ? *w : none;
}

// A folder of its own for files written by one test.
class TempDir {
  public:
    // The folder's name includes the running test's, which keeps tests apart and means this can
    // only be built inside a test. Leftovers of an interrupted run are removed first, because the
    // folder loader would read them too.
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("skirmish-weapons-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    // Runs on a failed assertion as well, since that returns from the test body in the usual way.
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string Write(const std::string& name, const json& doc) const {
        const std::string file = (path_ / name).string();
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before a loader opens the file. Writing the same name again replaces the old content.
        std::ofstream(file) << doc.dump(2);
        return file;
    }
    std::string path() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

// A pistol family with one weapon and one skin of it, all fields present.
json PistolFile() {
    json doc;
    // The real file supplies the family's settings and defaults, and only the list of weapons is
    // replaced. The two short records therefore still resolve to every field.
    std::ifstream(kWeaponsDir + "/pistols.json") >> doc;
    doc["weapons"] =
        json::array({json{{"name", "沙漠之鹰"}},
                     json{{"name", "黄金沙漠之鹰"}, {"like", "沙漠之鹰"}, {"add", {{"MainDamage", 2}}}}});
    return doc;
}

}  // namespace

TEST(WeaponData, GameFilesLoadEveryCatalogueWeaponInOrderWithAllFields) {
    const combat::WeaponLoadResult result = combat::LoadWeaponData(kWeaponsDir);
    for (const std::string& e : result.errors) ADD_FAILURE() << e;
    // Fatal, because the loop below indexes the records by catalogue position.
    ASSERT_EQ(result.data.weapons().size(), combat::kCatalogueSize);
    for (size_t i = 0; i < combat::kCatalogueSize; ++i) {
        const WeaponData& w = result.data.weapons()[i];
        EXPECT_EQ(w.name, combat::WeaponCatalogue()[i].name);
        EXPECT_EQ(w.kind, combat::WeaponCatalogue()[i].kind) << w.name;
        for (const combat::FieldDef& f : combat::kWeaponFields)
            EXPECT_TRUE(w.fields.contains(f.name)) << w.name << " " << f.name;
        // Together with the loop above this means exactly the known fields: none missing and none
        // extra.
        EXPECT_EQ(w.fields.size(), combat::kWeaponFields.size()) << w.name;
    }
}

TEST(WeaponData, MarksFollowTheCatalogue) {
    // The expected marks are written out here instead of being read from the content, so changing
    // a mark in the data has to be matched by a change in this list.
    const std::set<std::string> bots = {"黄金M4A1",
                                        "M4A1-A",
                                        "M4A1-Pink",
                                        "M4A1",
                                        "M4A1-S",
                                        "M4A1-战龙",
                                        "M4A1-樱",
                                        "M4A1-纯金",
                                        "M16",
                                        "AK47",
                                        "AK47-圣诞",
                                        "黄金AK47",
                                        "AK47-茉莉",
                                        "MP5",
                                        "MP5-圣诞",
                                        "M60",
                                        "M60-A",
                                        "XM1014",
                                        "Glock18",
                                        "黄金沙漠之鹰",
                                        "沙漠之鹰-QT",
                                        "KNIFE",
                                        "尼泊尔红水晶",
                                        "尼泊尔军刀",
                                        "万圣节军刀",
                                        "尼泊尔军刀-战龙",
                                        "尼泊尔军刀-翡翠",
                                        "尼泊尔军刀-烈焰",
                                        "圣诞手斧",
                                        "火鹰手斧",
                                        "翔龙手斧",
                                        "轻型军用手斧",
                                        "黄金手斧",
                                        "纯金军用铁锹",
                                        "军用铁锹",
                                        "军用铁锹-H",
                                        "军用铁锹-QT",
                                        "军用铁锹-圣诞",
                                        "Grenade",
                                        "烟雾弹",
                                        "闪光弹"};
    // One weapon of each kind.
    const std::set<std::string> defaults = {"M16", "Glock18", "KNIFE", "Grenade"};
    for (const WeaponData& w : Game().weapons()) {
        // Comparing the two flags catches both a missing mark and one too many.
        EXPECT_EQ(w.bot, bots.count(w.name) > 0) << w.name;
        EXPECT_EQ(w.isDefault, defaults.count(w.name) > 0) << w.name;
        // Only these three weapons have a scope number of their own. All others must have 0, the
        // plain AWM included.
        const int scope = w.name == "AWM-天龙"     ? 1
                          : w.name == "M82A1-毁灭" ? 2
                          : w.name == "王者之怒"   ? 3
                                                   : 0;
        EXPECT_EQ(w.scope, scope) << w.name;
    }
}

TEST(WeaponData, FamiliesPlayDifferently) {
    for (const WeaponData& w : Game().weapons()) {
        const auto* entry = combat::FindCatalogueEntry(w.name);
        ASSERT_NE(entry, nullptr);
        // An equality, so the flag without the firing routine fails just as the routine without
        // the flag does.
        EXPECT_EQ(w.Bool("isAWM"), entry->routine == combat::FiringRoutine::AWM) << w.name;
        if (w.kind == WeaponKind::Melee) {
            EXPECT_GT(w.Float("Attack_Distance"), 1.0f) << w.name;
            EXPECT_GT(w.Int("KinfeDamage"), w.Int("MainDamage")) << w.name;
        }
        if (w.kind == WeaponKind::Main || w.kind == WeaponKind::Minor) {
            EXPECT_GT(w.Int("MaimAmmo"), 0) << w.name;
            EXPECT_GT(w.Float("ShotTime"), 0.0f) << w.name;
            // A component of 0.06 is the sine of half the angle, so it allows a turn of about 6.9
            // degrees. A value entered in degrees, such as 2, would fail.
            EXPECT_LE(w.Float("Ballistic_X"), 0.06f) << w.name;  // quaternion components, not degrees
        }
    }
    // Heavier weapons slow the soldier; the knife is the fastest.
    EXPECT_GT(W("KNIFE").Float("MoveSpeed"), W("MP5").Float("MoveSpeed"));
    // Each comparison starts from the weapon the last one ended with, so together they fix a
    // strict order in which no two may be equal.
    EXPECT_GT(W("MP5").Float("MoveSpeed"), W("AK47").Float("MoveSpeed"));
    EXPECT_GT(W("AK47").Float("MoveSpeed"), W("AWM").Float("MoveSpeed"));
    EXPECT_GT(W("AWM").Float("MoveSpeed"), W("M60").Float("MoveSpeed"));
    EXPECT_GT(W("M60").Float("JumpHight"), W("加特林-炼狱").Float("JumpHight"));
    // A sniper shot hits hardest and comes slowest; the Gatling fires fastest.
    EXPECT_GT(W("AWM").Int("MainDamage"), 3 * W("AK47").Int("MainDamage"));
    // ShotTime is the wait between shots, so the larger number is the slower weapon.
    EXPECT_GT(W("AWM").Float("ShotTime"), 10 * W("AK47").Float("ShotTime"));
    // The small margin turns this into "not slower than": the two may share the same time.
    EXPECT_LT(W("加特林-炼狱").Float("ShotTime"), W("征服者").Float("ShotTime") + 1e-6f);
    EXPECT_GT(W("沙漠之鹰").Int("MainDamage"), W("Glock18").Int("MainDamage"));
    EXPECT_EQ(W("烟雾弹").String("GrenadeType"), "Smoke");
    EXPECT_EQ(W("闪光弹").String("GrenadeType"), "Flashbang");
    EXPECT_EQ(W("Grenade").String("GrenadeType"), "Grenade");
}

TEST(WeaponData, PremiumSkinsAreSlightlyBetterThanTheirBase) {
    for (const WeaponData& w : Game().weapons()) {
        // Only a weapon that is both derived from another and marked premium is held to this rule.
        if (w.like.empty() || !w.Bool("isVVIP")) continue;
        const WeaponData& base = W(w.like.c_str());
        EXPECT_GT(w.Int("MainDamage"), base.Int("MainDamage")) << w.name;
        // With a base damage of 27, for example, a premium skin may have 28 to 35.
        EXPECT_LE(w.Int("MainDamage"), base.Int("MainDamage") + 8) << w.name;
        EXPECT_GE(w.Int("MaimAmmo"), base.Int("MaimAmmo")) << w.name;
    }
    EXPECT_EQ(W("黄金AK47").Int("MainDamage"), W("AK47").Int("MainDamage") + 2);
    // A field the skin does not mention comes unchanged from its base.
    EXPECT_EQ(W("黄金AK47").String("ShotClip"), W("AK47").String("ShotClip"));
}

TEST(WeaponData, BrokenFileIsRefusedNamingFileWeaponAndField) {
    struct Case {
        const char* what;
        // Edits the document in place, which is why the loop below builds a new one for each case.
        std::function<void(json&)> breakIt;
        std::string expected;  // part of the error after "<file>: "
    };
    // In these edits weapons[0] is the base pistol and weapons[1] its skin. A fault put into the
    // shared defaults is expected under the base pistol's name, the first weapon that takes them
    // up.
    const std::vector<Case> cases = {
        {"missing", [](json& d) { d["defaults"].erase("MainDamage"); },
         "沙漠之鹰: field \"MainDamage\": missing"},
        {"mistyped", [](json& d) { d["weapons"][0]["ShotTime"] = "fast"; },
         "沙漠之鹰: field \"ShotTime\": expected a number, got string"},
        {"misspelt", [](json& d) { d["weapons"][1]["MainDamge"] = 40; },
         "黄金沙漠之鹰: field \"MainDamge\": unknown field"},
        {"negative", [](json& d) { d["weapons"][0]["MaimAmmo"] = -1; },
         "沙漠之鹰: field \"MaimAmmo\": must not be negative"},
        {"fraction", [](json& d) { d["weapons"][0]["MaimAmmo"] = 7.5; },
         "field \"MaimAmmo\": expected a whole number"},
        {"unknown sound", [](json& d) { d["weapons"][0]["ShotClip"] = "Shot_Laser"; },
         "no sound named \"Shot_Laser\""},
        {"unknown base", [](json& d) { d["weapons"][1]["like"] = "沙漠之鷹"; },
         "field \"like\": no weapon \"沙漠之鷹\""},
        {"text added", [](json& d) { d["weapons"][1]["add"]["MainDamage"] = "2"; },
         "field \"add.MainDamage\": expected a number"},
        {"flag added",
         [](json& d) {
             // This replaces the whole "add" object, so the flag is the only thing left in it to
             // complain about.
             d["weapons"][1]["add"] = {{"isVVIP", 1}};
         },
         "field \"add.isVVIP\": only numbers"},
        {"fov", [](json& d) { d["defaults"]["WeaponFov"] = 200; },
         "field \"WeaponFov\": must lie in 1 to 179"},
        {"grenade type", [](json& d) { d["defaults"]["GrenadeType"] = "Frag"; },
         "field \"GrenadeType\": expected"},
        {"kind", [](json& d) { d["kind"] = "side"; }, "field \"kind\": expected"},
        {"no list", [](json& d) { d.erase("weapons"); }, "field \"weapons\": missing"},
        {"twice",
         [](json& d) {
             // A second record of the same name is an error; it does not override the first.
             d["weapons"].push_back(json{{"name", "沙漠之鹰"}});
         },
         "沙漠之鹰: authored twice"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        json doc = PistolFile();
        c.breakIt(doc);
        const std::string file = dir.Write("pistols.json", doc);
        // Only this one file is loaded, so the rest of the catalogue is not reported as missing.
        const combat::WeaponLoadResult r = combat::LoadWeaponFile(file);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_TRUE(r.data.empty()) << c.what << ": a broken file gives no weapon at all";
        bool found = false;
        // An error counts if it begins with the file's path and contains the expected text
        // anywhere after it. One match is enough, so further errors caused by the same fault do no
        // harm.
        for (const std::string& e : r.errors)
            found |= e.rfind(file + ": ", 0) == 0 && e.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << c.what << ": " << ::testing::PrintToString(r.errors);
    }
}

TEST(WeaponData, IntactFileLoadsAndSkinsAddToTheirBase) {
    TempDir dir;
    // The counterpart of the broken cases: the same document without an edit must load, or their
    // refusals would prove nothing.
    const combat::WeaponLoadResult r = combat::LoadWeaponFile(dir.Write("pistols.json", PistolFile()));
    ASSERT_TRUE(r.ok()) << ::testing::PrintToString(r.errors);
    ASSERT_EQ(r.data.weapons().size(), 2u);
    EXPECT_EQ(r.data.Find("黄金沙漠之鹰")->Int("MainDamage"), r.data.Find("沙漠之鹰")->Int("MainDamage") + 2);
    // The name of the base is kept after its values have been merged in, and the premium skin test
    // relies on it.
    EXPECT_EQ(r.data.Find("黄金沙漠之鹰")->like, "沙漠之鹰");
}

TEST(WeaponData, FolderKeepsTheGoodFilesAndReportsTheBrokenOneAndTheGaps) {
    TempDir dir;
    json good = PistolFile();
    json bad;
    std::ifstream(kWeaponsDir + "/grenades.json") >> bad;
    // The second grenade is broken and the first is left intact, which lets the test show what
    // happens to a good record in a bad file.
    bad["weapons"][1]["MaimAmmo"] = "one";
    dir.Write("pistols.json", good);
    const std::string badFile = dir.Write("grenades.json", bad);
    // A skin whose base lies in a later file still finds it.
    dir.Write("a_skins.json", json{{"family", "Pistol"},
                                   {"kind", "minor"},
                                   {"prefab", "Pistol"},
                                   {"weapons", json::array({json{{"name", "修罗"}, {"like", "沙漠之鹰"}}})}});
    const combat::WeaponLoadResult r = combat::LoadWeaponData(dir.path());
    EXPECT_NE(r.data.Find("沙漠之鹰"), nullptr);
    EXPECT_NE(r.data.Find("修罗"), nullptr);
    // Its own record is sound, but a file is taken whole or not at all.
    EXPECT_EQ(r.data.Find("Grenade"), nullptr);
    auto has = [&](const std::string& part) {
        for (const std::string& e : r.errors)
            if (e.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has(badFile + ": 烟雾弹: field \"MaimAmmo\": expected a whole number"));
    // No file in this folder has an AK47, so the folder loader reports the gap against the
    // catalogue.
    EXPECT_TRUE(has("weapons: AK47: no record authored"));
    // A weapon that did load must not be listed as a gap.
    EXPECT_FALSE(has("沙漠之鹰: no record authored"));
}

TEST(WeaponData, WeaponOfTheWrongKindOrOutsideTheCatalogueIsReported) {
    TempDir dir;
    json doc = PistolFile();
    // Both added records consist of a name alone and take everything else from the family's
    // defaults, so only the name or the kind can be at fault. The AK47 is in the catalogue, but as
    // a main weapon.
    doc["weapons"].push_back(json{{"name", "AK47"}});
    doc["weapons"].push_back(json{{"name", "沙漠之鹰-金"}});
    dir.Write("pistols.json", doc);
    const combat::WeaponLoadResult r = combat::LoadWeaponData(dir.path());
    // The errors are searched as one text, because the folder also reports every catalogue weapon
    // it has no record for.
    const std::string all = ::testing::PrintToString(r.errors);
    EXPECT_NE(all.find("AK47: a main weapon in a minor family"), std::string::npos) << all;
    EXPECT_NE(all.find("沙漠之鹰-金: not a weapon of the catalogue"), std::string::npos) << all;
}
