#pragma once
// A headless match to test against: a fresh engine with the match installed, a preference store
// in a temporary folder, a small flat map, and stand-ins for the in-match interface "UI" and the
// soldier template "Soldier" that carry just the objects the match looks up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/scene.h"
#include "match/maploader/map_data.h"
#include "match/player/player_move.h"
#include "match/session/game_stay.h"
#include "tests/engine/config/temp_dir.h"

namespace matchtest {

inline constexpr float kStep = 0.02f;  // one physics step per frame
// Frames of kStep after which the spawn protection of the first frame is over (its 40 waits of
// 0.1 s each end on the first frame at or past their time).
inline constexpr int kPastProtection = 260;

struct Settings {
    std::string mode = "团队模式";
    std::string target = "杀敌100";
    std::string team = "GR";
    int gr = 0;
    int bl = 0;
    std::string grDifficulty = "简单";
    std::string blDifficulty = "简单";
    bool wall = false;  // a wall across the middle of the floor (x = 0), 100 m long
    int spawns = 8;     // spawn points a team
};

// Builders registered as the resources "UI", "Soldier" and the sixteen visible models.
engine::GameObject* BuildTestUI(engine::Scene& scene, engine::Transform* parent);
engine::GameObject* BuildTestSoldier(engine::Scene& scene, engine::Transform* parent);
void RegisterTestTemplates();

// A 120 x 120 m floor with eight spawns a side (GR at +x, BL at -x), roaming points and bag zones.
match::MapData TestMap(bool wall = false, int spawns = 8);

class MatchTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Stores the settings, then builds the map and the match into the active scene.
    match::GameStay* StartMatch(const Settings& settings = {});
    static void Frames(int n, float dt = kStep);
    static match::PlayerMove* User() { return match::PlayerMove::_this.get(); }
    static match::GameStay* Game() { return match::GameStay::_this.get(); }
    static std::vector<match::PlayerMove*> Bots();
    // Closes the menu the match starts with, so look input counts.
    static void CloseMenu();
    // Holds the movement stick at (x, y) from the next frame on.
    static void SetStick(float x, float y);
    static void SetAxis(const std::string& name, float value);
    static void Key(engine::KeyCode key, bool down);
    // A solid box of the level (layer 0).
    static engine::GameObject* Box(const std::string& name, const engine::Vector3& position,
                                   const engine::Vector3& size);
    // Puts a soldier at a point (its agent too, when it is on).
    static void Place(match::PlayerMove* soldier, const engine::Vector3& position);

    testing_support::TempDir dir;
};

}  // namespace matchtest
