// Match assists: the minimap arrow of a far teammate, the aim assist, big heads, the visible
// model following its skeleton, the clip library and area names.
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/physics/collider.h"
#include "match/assists/aim_assist.h"
#include "match/assists/markers.h"
#include "match/assists/player_sound.h"
#include "tests/match/runtime/match_fixture.h"

namespace matchtest {
namespace {

using engine::Vector3;
using match::PlayerMove;

// Brings a yaw from 0 to 360 into the range above -180 up to 180, so that a small left turn from
// zero reads -1 and not 359. Differences between two yaws near zero can then be taken directly.
float SignedYaw(const PlayerMove* user) {
    float y = user->transform()->eulerAngles().y;
    return y > 180.0f ? y - 360.0f : y;
}

class AssistTest : public MatchTest {
  protected:
    // Stands the bot `ahead` metres in front of the user's eyes and `aside` to the right.
    static void PlaceAhead(PlayerMove* bot, float ahead, float aside) {
        // Built from the way the user faces at the time of the call, so a later turn of the user
        // changes the angle to the bot but does not move the bot.
        PlayerMove* user = User();
        Vector3 p = user->transform()->position() + user->transform()->forward() * ahead +
                    user->transform()->right() * aside;
        bot->transform()->set_position(p);
    }
};

TEST_F(AssistTest, FarTeammateShowsAsAnArrowAtFiftyThreeUnits) {
    StartMatch({.gr = 1});
    Frames(2);
    PlayerMove* user = User();
    PlayerMove* mate = Bots().at(0);
    ASSERT_TRUE(mate->Minmappoint);
    EXPECT_EQ(mate->Minmappoint->gameObject()->name(), mate->gameObject()->name());
    EXPECT_EQ(mate->Minmappoint->transform()->parent()->gameObject()->name(), "Minmap");

    // 53 here and 52 below bracket the distance at which the arrow takes over from the plain
    // point; exactly one of the two is shown at a time.
    mate->transform()->set_position(user->transform()->position() + Vector3(0, 0, 53));
    Frames(1);
    EXPECT_TRUE(mate->Minmappoint->gameObject()->activeSelf());
    EXPECT_FALSE(mate->MinMapPointSpr->activeSelf());
    EXPECT_EQ(mate->Minmappoint->This.get(), user->MinanLookat.get());
    EXPECT_EQ(mate->Minmappoint->Enemy.get(), mate->transform());
    Frames(1);
    const float pivotYaw = mate->Minmappoint->This->localEulerAngles().y;
    const float arrow = mate->Minmappoint->transform()->localEulerAngles().z;
    // Both angles are read as positive, so opposite turns add up to a full circle: a pivot at 90
    // and an arrow at 270 give 360, which fmod brings back to 0.
    EXPECT_NEAR(std::fmod(arrow + pivotYaw, 360.0f), 0.0f, 0.01f)
        << "the arrow turns by minus the pivot's yaw";

    mate->transform()->set_position(user->transform()->position() + Vector3(0, 0, 52));
    Frames(1);
    EXPECT_FALSE(mate->Minmappoint->gameObject()->activeSelf());
    EXPECT_TRUE(mate->MinMapPointSpr->activeSelf());
}

TEST_F(AssistTest, EnemiesNeverShowOnTheMinimap) {
    StartMatch({.bl = 1});
    Frames(2);
    PlayerMove* enemy = Bots().at(0);
    // At 60 units a teammate would have the arrow, so it is the team and not the distance that
    // hides it here.
    enemy->transform()->set_position(User()->transform()->position() + Vector3(0, 0, 60));
    Frames(2);
    EXPECT_FALSE(enemy->MinMapPointSpr->activeSelf());
    EXPECT_FALSE(enemy->Minmappoint->gameObject()->activeSelf());
    EXPECT_TRUE(enemy->AimAssist->activeSelf()) << "its aim target shows once it lives";
}

TEST_F(AssistTest, AimAssistTurnsTowardAnEnemyUnlessTheUserIsTurning) {
    StartMatch({.bl = 1});
    Frames(2);
    CloseMenu();
    PlayerMove* user = User();
    PlaceAhead(Bots().at(0), 10.0f, 0.2f);
    const float start = SignedYaw(user);
    // atan2(0.2, 10) is about 0.02 radians, or 1.15 degrees to the right.
    const float wanted = std::atan2(0.2f, 10.0f) * engine::Mathf::Rad2Deg;

    // The stick points away from the enemy, so any assist would show as a smaller left turn than
    // the stick alone gives.
    SetAxis("Horizontal", -1.0f);  // the user turns left this frame
    Frames(1);
    // The unscoped look scale, 30 / 5, times the stick, the step time and the factor of 2 that
    // turns a look value into degrees.
    const float look = -1.0f * 30.0f / 5.0f * kStep * 2.0f;
    EXPECT_NEAR(SignedYaw(user) - start, look, 1e-3f) << "no help while the user looks";
    SetAxis("Horizontal", 0.0f);
    // Undoes the turn just made, so that the next difference holds the assist's part alone.
    user->transform()->set_rotation(engine::Quaternion::Euler(0, start, 0));

    Frames(1);
    const float step = SignedYaw(user) - start;
    EXPECT_GT(step, 0.0f);
    // The limit is in radians, hence Rad2Deg; the small addition allows for rounding in the
    // angles.
    EXPECT_LE(step, 2.0f * kStep * engine::Mathf::Rad2Deg + 1e-3f) << "at most 2 x slider x dt radians";
    // The direction to the target rises to the target's height, so each frame closes only part of
    // the remaining yaw.
    Frames(30);
    EXPECT_NEAR(SignedYaw(user) - start, wanted, 0.01f);
}

TEST_F(AssistTest, AimAssistIsOffAgainstAHardEnemyTeam) {
    StartMatch({.bl = 1, .blDifficulty = "困难"});
    Frames(2);
    CloseMenu();
    PlayerMove* user = User();
    EXPECT_FALSE(user->GetComponent<match::AimAssist>()->isupdate);
    // The same placing that makes the assist turn in the test above, so a yaw that stays put comes
    // from the difficulty.
    PlaceAhead(Bots().at(0), 10.0f, 0.2f);
    const float start = SignedYaw(user);
    Frames(10);
    // Compared exactly, because without input or assist nothing should write a new rotation at
    // all.
    EXPECT_EQ(SignedYaw(user), start);
}

TEST_F(AssistTest, BigHeadsOnlyInTheBigHeadMode) {
    for (const char* mode : {"大头模式", "团队模式"}) {
        SCOPED_TRACE(mode);
        // The fixture has already set itself up before the body runs, so each pass first tears
        // that match down and then builds a new one for its mode.
        TearDown();
        SetUp();
        StartMatch({.mode = mode, .bl = 1});
        Frames(3);
        engine::Transform* head = Bots().at(0)->PlayerModel_Up->Find("Head");
        ASSERT_TRUE(head);
        EXPECT_EQ(head->localScale(), std::string(mode) == "大头模式" ? Vector3(4, 4, 4) : Vector3(1, 1, 1));
    }
}

TEST_F(AssistTest, VisibleModelFollowsItsSkeletonTenTimesASecond) {
    StartMatch({.bl = 1, .blDifficulty = ""});  // no difficulty: the bot never aims (which turns it)
    Frames(2);
    PlayerMove* bot = Bots().at(0);
    // The animation is played on the skeleton and read back below from the visible model, so the
    // state can only match if it was carried over.
    bot->PlayerModelAnimation->Play("Woman_Run_Up", 2);
    bot->PlayerModelUp->set_localEulerAngles({-90, 120, 0});
    Frames(7);
    EXPECT_TRUE(bot->PlayerModel_Ani->GetCurrentAnimatorStateInfo(2).IsName("Woman_Run_Up"));
    const engine::Quaternion a = bot->PlayerModel_Up->rotation(), b = bot->PlayerModelUp->rotation();
    // The absolute value is needed because a quaternion and its negative describe the same
    // rotation; a dot product of -1 is as good a match as 1.
    EXPECT_NEAR(std::fabs(engine::Quaternion::Dot(a, b)), 1.0f, 1e-4f);
}

TEST_F(AssistTest, ClipLibraryComposesGenderLineAndTeam) {
    engine::GameObject* go = engine::ActiveScene().CreateGameObject("Voices");
    auto* sound = go->AddComponent<match::PlayerSound>();
    // The library is searched by the three parts joined together: "Man", "Round_End_Win_" and "GR"
    // form the first name.
    sound->ALLClip = {engine::audio::MakeClip("ManRound_End_Win_GR", {0, 0}, 22050),
                      engine::audio::MakeClip("WomanDie_HighDamage_BL", {0, 0}, 22050)};
    ASSERT_TRUE(sound->FindPlayerClip("Man", "Round_End_Win_", "GR"));
    EXPECT_EQ(sound->FindPlayerClip("Woman", "Die_HighDamage_", "BL")->Name(), "WomanDie_HighDamage_BL");
    // The line exists for the man only, and the search does not fall back to the other gender.
    EXPECT_FALSE(sound->FindPlayerClip("Woman", "Round_End_Win_", "GR"));
}

TEST_F(AssistTest, EnteringAnAreaShowsItsName) {
    StartMatch();
    engine::GameObject* area = engine::ActiveScene().CreateGameObject("甲板");
    area->set_layer(2);
    area->transform()->set_position({20, 1.5f, 0});
    auto* zone = area->AddComponent<engine::BoxCollider>();
    // Centred at x = 20 and 1.5 up, the box spans x 17 to 23, heights 0 to 3 and z -10 to 10.
    zone->set_size({6, 3, 20});
    zone->set_isTrigger(true);
    area->AddComponent<match::MapPointName>();
    Frames(3);
    engine::Transform* name = Game()->UI->Find("Minmap/MapName");
    // The text shown is the name of the area's own object, so renaming the object changes what the
    // player reads.
    EXPECT_EQ(name->gameObject()->GetComponent<engine::ui::Text>()->text, "甲板");
}

}  // namespace
}  // namespace matchtest
