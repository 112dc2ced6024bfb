// The user's view and controls: the menu at the start, look scaling, the health display, spawn
// protection, the third-person camera, the bag key and the spray.
#include <cmath>

#include "combat/frame/weapon_frame.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "match/player/zones.h"
#include "tests/match/runtime/match_fixture.h"

namespace matchtest {
namespace {

using match::PlayerMove;

// Brings a yaw reported as 0 to 360 into the range -180 to 180, so 350 becomes -10 and exactly 180
// stays. A small left turn then compares as a small negative number instead of jumping to nearly
// 360.
float SignedYaw(const PlayerMove* user) {
    float y = user->transform()->localEulerAngles().y;
    return y > 180.0f ? y - 360.0f : y;
}

class ViewTest : public MatchTest {};

TEST_F(ViewTest, MatchStartsWithTheMenuOpenAndEscapeClosesIt) {
    StartMatch();
    Frames(1);
    PlayerMove* user = User();
    ASSERT_TRUE(user->EcsUI);
    EXPECT_TRUE(user->EcsUI->activeSelf());
    EXPECT_TRUE(user->isBanMouse);
    SetAxis("Horizontal", 1.0f);
    // The yaw is read after the axis is set but before a frame runs, so the two frames that follow
    // must leave it exactly as it was.
    const float yaw = SignedYaw(user);
    Frames(2);
    EXPECT_EQ(SignedYaw(user), yaw) << "look input is dropped while the menu is open";
    Key(engine::KeyCode::Escape, true);
    Frames(1);
    Key(engine::KeyCode::Escape, false);
    EXPECT_FALSE(user->EcsUI->activeSelf());
    EXPECT_FALSE(user->isBanMouse);
    EXPECT_TRUE(engine::Input::cursorLocked());
    // The axis still holds the 1.0 set above, so this frame turns the view without any new input.
    // That shows the menu was what held the input back.
    Frames(1);
    EXPECT_NE(SignedYaw(user), yaw);
}

TEST_F(ViewTest, ScopedLookTurnsHalfAsFarAndBothAreasAdd) {
    StartMatch();
    Frames(1);
    CloseMenu();
    PlayerMove* user = User();
    user->mouseSense = 30.0f;
    user->mouseSense_1 = 30.0f;
    // Each call starts from zero rotation, feeds both axes for a single frame and then clears
    // them, so no turn carries over into the next call. The yaw returned is therefore that one
    // frame's turn.
    auto turn = [&](float pad, float fire, bool scoped) {
        user->transform()->set_localEulerAngles({0, 0, 0});
        user->WeaponFrameOf()->Sniper = scoped ? 1 : 0;
        SetAxis("Horizontal", pad);
        SetAxis("Horizontal_Shot", fire);
        Frames(1);
        SetAxis("Horizontal", 0);
        SetAxis("Horizontal_Shot", 0);
        return SignedYaw(user);
    };
    // With both sensitivities at 30 this is 30 / 5 * 2, or 12 degrees, times kStep. Both fields
    // get the same value above so that one expected figure fits either look area, scoped or not.
    const float plain = 1.0f * 30.0f / 5.0f * kStep * 2.0f;
    EXPECT_NEAR(turn(1, 0, false), plain, 1e-3f);
    EXPECT_NEAR(turn(0, 1, false), plain, 1e-3f);
    EXPECT_NEAR(turn(1, 0, true), plain / 2, 1e-3f);
    EXPECT_NEAR(turn(1, 1, false), 2 * plain, 1e-3f);
    // Opposite inputs cancel out. SignedYaw matters here, because a rounding error just below zero
    // would otherwise read as almost 360.
    EXPECT_NEAR(turn(-1, 1, false), 0.0f, 1e-3f);
}

TEST_F(ViewTest, HealthBarShowsColourFillAndFlash) {
    StartMatch();
    // During the protection the health is put back to 100 on the next frame, which would undo the
    // values set in the loop.
    Frames(kPastProtection);  // past the spawn protection
    PlayerMove* user = User();
    ASSERT_FALSE(user->iswd);
    struct Case {
        int hp;
        engine::Color colour;
        bool flashes;
    };
    // The values sit on both sides of each threshold: 50 is still green and 49 is not, 30 is still
    // amber and 29 is red. The animator runs for the last case only.
    for (Case c :
         {Case{100, {55 / 255.0f, 167 / 255.0f, 92 / 255.0f}, false},
          Case{50, {55 / 255.0f, 167 / 255.0f, 92 / 255.0f}, false},
          Case{49, {171 / 255.0f, 138 / 255.0f, 0}, false}, Case{30, {171 / 255.0f, 138 / 255.0f, 0}, false},
          Case{29, {163 / 255.0f, 48 / 255.0f, 48 / 255.0f}, true}}) {
        SCOPED_TRACE(c.hp);
        user->HP = c.hp;
        Frames(1);
        EXPECT_EQ(user->PlayerHPText->text, std::to_string(c.hp));
        EXPECT_FLOAT_EQ(user->PlayerHPImage->fillAmount, c.hp * 0.01f);
        EXPECT_EQ(user->PlayerHPImage->color, c.colour);
        EXPECT_EQ(user->PlayerHPImageAnimator->enabled(), c.flashes);
    }
    user->HP = 180;
    Frames(1);
    EXPECT_EQ(user->HP, 100) << "capped";
}

TEST_F(ViewTest, SpawnProtectionHoldsFullHealthForFourSecondsWithPulsingHands) {
    StartMatch();
    Frames(1);
    PlayerMove* user = User();
    EXPECT_TRUE(user->iswd);
    EXPECT_EQ(user->Hand->color, engine::Color(1, 200 / 255.0f, 200 / 255.0f, 1));
    bool sawRed = false;
    // The hands are sampled after each frame and the result is accumulated, since full red may
    // show for only part of the pulse.
    for (int i = 0; i < 50; ++i) {
        Frames(1);
        sawRed |= user->Hand->color == engine::Color(1, 0, 0, 1);
    }
    EXPECT_TRUE(sawRed) << "the pulse reaches full red";
    user->HP = 10;  // a hit during the protection
    Frames(1);
    EXPECT_EQ(user->HP, 100);
    // The frames so far are 1 + 50 + 1 + 140 = 192, and at 0.02 s each they make 3.84 s, just
    // short of the four seconds.
    Frames(140);  // 3.84 s in
    EXPECT_TRUE(user->iswd);
    // Forty waits of 0.1 s, each ending on the first frame at or past its time.
    Frames(60);  // 5.04 s in
    // A wait of 0.1 s takes five frames of 0.02 s, or six if rounding pushes it past. Forty waits
    // of 0.12 s make 4.8 s at worst, still inside the 5.04 s run here.
    EXPECT_FALSE(user->iswd);
    EXPECT_EQ(user->Hand->color, engine::Color::white()) << "the last step is 255";
    EXPECT_EQ(user->Arm->color, engine::Color::white());
    // The same hit as before, now after the protection: the lowered value has to survive the
    // frame.
    user->HP = 10;
    Frames(1);
    EXPECT_EQ(user->HP, 10);
}

TEST_F(ViewTest, ThirdPersonCameraComesInFrontOfAWallBehindTheHead) {
    // This is set before StartMatch, so the choice is already stored when the match begins.
    engine::Prefs::SetString("第三人称", "是");
    StartMatch();
    Frames(2);
    PlayerMove* user = User();
    ASSERT_TRUE(user->is3P);
    EXPECT_EQ(user->MainCamera->localPosition(), engine::Vector3(0, 0, -6));
    const engine::Vector3 head = user->fpCam->position();
    const engine::Vector3 back = -user->fpCam->forward();
    engine::GameObject* wall = Box("Wall", head + back * 3.0f, {8, 4, 8});
    // The wall turns with the user so that its local z runs along the line from the head to the
    // camera. The collider is then 0.2 thick on that axis, and its near face lies 3.0 - 0.1 = 2.9
    // from the head, the distance expected below.
    wall->transform()->set_rotation(user->transform()->rotation());
    wall->GetComponent<engine::BoxCollider>()->set_size({8, 4, 0.2f});
    Frames(2);
    EXPECT_NEAR(engine::Vector3::Distance(user->MainCamera->position(), head), 2.9f, 0.02f);
    // With the wall gone the camera has to return to its full six units, so the shortened distance
    // must not be kept.
    engine::Destroy(wall);
    Frames(2);
    EXPECT_EQ(user->MainCamera->localPosition(), engine::Vector3(0, 0, -6));
    EXPECT_EQ(user->PlayerModel->gameObject()->layer(), combat::kModelLayer);
}

TEST_F(ViewTest, BagOpensInTheTeamZoneAndEscapeMovesOnToTheMenu) {
    StartMatch();
    Frames(2);
    CloseMenu();
    PlayerMove* user = User();
    ASSERT_TRUE(user->BAGTesting);
    ASSERT_TRUE(user->BAGTesting->isPlayer) << "the user spawns in its bag zone";
    Key(engine::KeyCode::B, true);
    Frames(1);
    Key(engine::KeyCode::B, false);
    EXPECT_TRUE(user->BagUI->activeSelf());
    EXPECT_TRUE(user->isBanMouse);
    // A single press, held for one frame, has to close the bag and open the menu together.
    Key(engine::KeyCode::Escape, true);
    Frames(1);
    Key(engine::KeyCode::Escape, false);
    EXPECT_FALSE(user->BagUI->activeSelf());
    EXPECT_TRUE(user->EcsUI->activeSelf()) << "the same Escape opens the menu";
    CloseMenu();

    user->transform()->set_position({0, 0, 40});  // out of the zone
    Frames(2);
    EXPECT_FALSE(user->BAGTesting->isPlayer);
    user->b();
    EXPECT_FALSE(user->BagUI->activeSelf());
}

TEST_F(ViewTest, SprayTwiceLeavesOneSprayAtTheSecondPlace) {
    StartMatch();
    Frames(1);
    PlayerMove* user = User();
    user->Point_T();
    user->transform()->set_position({3, 0, 4});
    user->Point_T();
    int sprays = 0;
    // No frame runs between the second call and this count, so the first spray must already be
    // gone from the scene's roots. Only root objects are searched.
    for (engine::GameObject* root : engine::ActiveScene().GetRootGameObjects())
        if (root->name() == "Spray(Clone)") ++sprays;
    EXPECT_EQ(sprays, 1);
    ASSERT_TRUE(user->T_Texture);
    EXPECT_EQ(user->T_Texture->transform()->position(), user->fpCam->position());
}

}  // namespace
}  // namespace matchtest
