// A development run of a real map with the real soldier template and in-match interface:
// the scene source builds the match, it runs headless, and the run report carries the match.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "combat/catalogue/weapon_templates.h"
#include "combat/pool/pool_templates.h"
#include "engine/app/app.h"
#include "engine/config/paths.h"
#include "engine/config/settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "engine/ui/sprite.h"
#include "match/hud/hud_resource.h"
#include "match/player/player_move.h"
#include "match/scenes/match_install.h"
#include "match/session/game_stay.h"
#include "match/soldier/soldier_templates.h"
#include "save/playerprefs_md5.h"
#include "tests/engine/config/temp_dir.h"

namespace {

class DevelopmentRun : public ::testing::Test {
  protected:
    void SetUp() override {
        auto shipped = engine::config::Settings::LoadFiles(engine::config::ContentDir() / "settings.toml",
                                                           std::nullopt, false);
        ASSERT_TRUE(shipped.ok());
        engine::config::SetCurrent(std::move(shipped.settings));
        ASSERT_TRUE(engine::config::SetDataDir(dir.path()));
        ASSERT_TRUE(engine::Prefs::Open(dir.path()));
        save::PlayerPrefs_MD5::Key.clear();
        engine::Engine::Reset();
        engine::Physics::ResetSettings();
        match::Install();
        combat::RegisterPoolTemplates();
        soldier::RegisterSoldierTemplates();
        // The interface's own pictures and the content's, as the game resolves them.
        hud::RegisterHudResource();
    }
    void TearDown() override {
        engine::ui::SpriteLibrary::SetResolver(nullptr);
        engine::Engine::Reset();
        engine::Prefs::Close();
        engine::config::SetDataDir({});
    }
    testing_support::TempDir dir;
};

TEST_F(DevelopmentRun, AMapSceneOnAnEmptyStoreStartsAMatchAndReportsIt) {
    engine::app::Options options;
    options.headless = true;
    options.scene = "竞技场";
    options.frames = 240;
    options.dt = 1.0f / 60.0f;
    options.seed = 7;
    options.report = (dir.path() / "report.json").string();
    ASSERT_EQ(engine::app::Run(options), 0);

    std::ifstream in(options.report);
    nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(report.contains("match")) << report.dump(2);
    const nlohmann::json& m = report["match"];
    EXPECT_EQ(m["mode"], "团队模式");
    EXPECT_EQ(m["target"], "杀敌100");
    EXPECT_EQ(m["clock"]["minutes"], "30");
    EXPECT_EQ(m["GRKillNumber"], 0);
    EXPECT_EQ(m["isEnd"], false);
    ASSERT_EQ(m["soldiers"].size(), 10u) << "the user and 4 + 5 bots";
    int users = 0;
    for (const auto& s : m["soldiers"]) {
        EXPECT_EQ(s["HP"], 100);
        EXPECT_FALSE(s["model"].get<std::string>().empty());
        if (s["isPlayer"]) {
            ++users;
            EXPECT_EQ(s["tag"], "Player");
            EXPECT_EQ(s["team"], "GR");
            EXPECT_EQ(s["is3P"], false);
            EXPECT_EQ(s["model"], "新斯沃特");
        } else {
            EXPECT_EQ(s["tag"], s["team"] == "GR" ? "AITeam" : "AIEnemy");
            EXPECT_EQ(s["difficulty"], "简单");
            EXPECT_TRUE(s["phase"] == "held" || s["phase"] == "moving") << s["phase"];
            EXPECT_TRUE(s["target"]["kind"] == "roam" || s["target"]["kind"] == "enemy");
            EXPECT_FALSE(s["target"]["name"].get<std::string>().empty());
            EXPECT_FALSE(s["layer2"].get<std::string>().empty());
            EXPECT_EQ(s["iswd"], false) << "bots have no spawn protection";
        }
        EXPECT_EQ(s["dead"], false);
        // Everybody stands on the arena's floor, not below it.
        EXPECT_GT(s["position"][1].get<float>(), -0.5f);
    }
    EXPECT_EQ(users, 1);
    // Every soldier's track, one entry each even where bot names repeat, sampled from the first frame.
    ASSERT_EQ(m["tracks"].size(), m["soldiers"].size());
    for (const auto& t : m["tracks"]) {
        ASSERT_FALSE(t["samples"].empty()) << t["name"];
        EXPECT_EQ(t["samples"][0].size(), 5u) << "time, x, y, z, alive";
    }

    // The template's parts are where the controller looks for them.
    match::PlayerMove* user = match::PlayerMove::_this.get();
    ASSERT_TRUE(user);
    EXPECT_TRUE(user->fpCam && user->MainCamera && user->PlayerModelAnimation && user->PlayerModelUp);
    EXPECT_EQ(user->MainPlayer.get(), user) << "through the hit box on the main camera";
    EXPECT_EQ(user->Hit.size(), 11u);
    EXPECT_TRUE(user->MoveJoystck) << "the interface's joystick";
    EXPECT_TRUE(user->PlayerHPImage && user->PlayerHPText && user->EcsUI && user->BackUI);
    for (match::PlayerMove* s : match::GameStay::_this->Soldiers()) {
        if (s->isPlayer) continue;
        ASSERT_EQ(s->sprite.size(), 4u);
        ASSERT_TRUE(s->sprite[1]);
        auto* marker =
            s->MinMapPointSpr ? s->MinMapPointSpr->GetComponent<engine::render::SpriteRenderer>() : nullptr;
        ASSERT_TRUE(marker);
        EXPECT_EQ(marker->sprite, s->sprite[1]->texture) << "the alive picture";
    }
}

}  // namespace

namespace {

TEST_F(DevelopmentRun, ABombModeRoundEndsByTheClockAndTheReportShowsTheNextRound) {
    engine::Prefs::SetString("GameMode", "爆破模式");
    engine::Prefs::SetInt("GRNumber", 2);
    engine::Prefs::SetInt("BLNumber", 3);
    // Teams without a difficulty never move or aim, so nobody falls and the clock ends the round.
    engine::Prefs::SetString("GRDifficulty", "");
    engine::Prefs::SetString("BLDifficulty", "");
    engine::app::Options options;
    options.headless = true;
    options.scene = "竞技场";
    options.dt = 0.1f;
    options.seconds = 190.0;  // a round of 179 clock ticks, five seconds of result, the next round
    options.seed = 3;
    options.report = (dir.path() / "report.json").string();
    ASSERT_EQ(engine::app::Run(options), 0);

    std::ifstream in(options.report);
    nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(report.contains("match")) << report.dump(2);
    const nlohmann::json& m = report["match"];
    ASSERT_TRUE(m.contains("bomb"));
    EXPECT_EQ(m["bomb"]["round"], 2);
    EXPECT_EQ(m["bomb"]["GRNumber"], 3) << "the user and two bots";
    EXPECT_EQ(m["bomb"]["BLNumber"], 3);
    EXPECT_EQ(m["GRKillNumber"], 1) << "the clock gives the round to the user's team";
    EXPECT_EQ(m["BLKillNumber"], 0);
    EXPECT_EQ(m["isEnd"], false);
    for (const auto& s : m["soldiers"]) EXPECT_EQ(s["dead"], false);
}

}  // namespace

namespace {

// The soldiers of a run report: where each stands and how the match went.
nlohmann::json MatchOutcome(const std::string& reportFile) {
    std::ifstream in(reportFile);
    nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
    if (!report.contains("match")) return report;
    const nlohmann::json& m = report["match"];
    nlohmann::json outcome = {{"GR", m["GRKillNumber"]}, {"BL", m["BLKillNumber"]}};
    for (const auto& s : m["soldiers"]) outcome["soldiers"].push_back({s["position"], s["HP"], s["dead"]});
    return outcome;
}

// A second match in one run of the game plays as the first: nothing of the first outlives its
// scene, and nothing depends on where the second one's objects happen to lie in memory. Eight
// bots a side on the arena's spawns: soldiers are revived on one spot and have to part.
TEST_F(DevelopmentRun, ASecondMatchWithTheSameSeedPlaysAsTheFirst) {
    engine::Prefs::SetInt("GRNumber", 8);
    engine::Prefs::SetInt("BLNumber", 8);
    engine::Prefs::SetString("GRDifficulty", "中等");
    engine::Prefs::SetString("BLDifficulty", "困难");
    // The installation's key is drawn once, before any match, as the start-up scene does.
    save::PlayerPrefs_MD5::Init();
    std::vector<nlohmann::json> outcomes;
    for (int run = 0; run < 2; ++run) {
        engine::app::Options options;
        options.headless = true;
        options.scene = "竞技场";
        options.dt = 0.02f;
        options.seconds = 12.0;
        options.seed = 5;
        options.report = (dir.path() / ("report" + std::to_string(run) + ".json")).string();
        ASSERT_EQ(engine::app::Run(options), 0);
        outcomes.push_back(MatchOutcome(options.report));
    }
    ASSERT_TRUE(outcomes[0].contains("soldiers")) << outcomes[0].dump(2);
    EXPECT_EQ(outcomes[0], outcomes[1]);
}

}  // namespace

namespace {

TEST_F(DevelopmentRun, OnTheFiringRangeTheUserFacesAStandingBotThatARifleBurstKillsOnce) {
    combat::RegisterWeaponTemplates();
    engine::Prefs::SetString("GameTarget", "10 分钟");
    engine::Prefs::SetInt("GRNumber", 0);
    engine::Prefs::SetInt("BLNumber", 1);
    engine::Prefs::SetString("BLDifficulty", "待命");  // none of the three: the bot stands and never fires
    const std::filesystem::path script = dir.path() / "burst.txt";
    std::ofstream(script) << "at 0.5s key down Escape\nat +0.1s key up Escape\n"
                             "at 2.0s button down FireButton\nat 2.35s button up FireButton\n";
    engine::app::Options options;
    options.headless = true;
    options.scene = match::kFiringRange;
    options.frames = 180;
    options.dt = 1.0f / 60.0f;
    options.seed = 5;
    options.inputScript = script.string();
    options.report = (dir.path() / "report.json").string();
    ASSERT_EQ(engine::app::Run(options), 0);

    std::ifstream in(options.report);
    const nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(report.contains("match")) << report.dump(2);
    const nlohmann::json& m = report["match"];
    ASSERT_EQ(m["soldiers"].size(), 2u);
    for (const auto& s : m["soldiers"]) {
        const float z = s["isPlayer"] ? 0.0f : 1.8f;
        EXPECT_NEAR(s["position"][2].get<float>(), z, 0.05f) << s["name"];
    }
    // M16: 27 a bullet, and the chest the level eye meets adds its bonus; three bullets kill.
    int hits = 0, kills = 0;
    for (const auto& e : m["combat"]) {
        EXPECT_EQ(e["weapon"], "M16");
        EXPECT_EQ(e["shooter"], "保卫者");
        if (e["kind"] == "hit") {
            ++hits;
            EXPECT_EQ(e["damage"], 27 + 15) << e["part"];
            EXPECT_EQ(e["HP"], 100 - hits * 42);
        }
        kills += e["kind"] == "kill";
    }
    EXPECT_EQ(hits, 3);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(m["GRKillNumber"], 1);
    ASSERT_EQ(m["killFeed"].size(), 1u);
    EXPECT_EQ(m["killFeed"][0]["killer"], "保卫者");
    EXPECT_EQ(m["statistics"]["FrontKill"], 1);
}

}  // namespace
