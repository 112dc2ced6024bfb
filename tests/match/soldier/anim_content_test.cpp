// The soldier controller of content/anim/soldier.json and what its clips do to the rig.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/match/soldier/soldier_fixture.h"

using namespace soldier;
using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;
using engine::anim::Animator;
using soldier_test::SoldierTest;

namespace {

// Ticks in fixed steps until the time is used up. The slack of 1e-4 keeps rounding in the running
// sum from adding one more step: 0.2 s at 1/30 gives six ticks, not seven.
void Animate(Animator* a, float seconds, float dt = 1.0f / 30) {
    for (float t = 0; t < seconds - 1e-4f; t += dt) a->Tick(dt);
}

// Sets all three layers at once, in index order. The death test passes 1, 0, 0 for a dead body and
// 0, 1, 1 for a living one, so the fall and the living poses do not mix.
void Weights(Animator* a, float w0, float w1, float w2) {
    a->SetLayerWeight(0, w0);
    a->SetLayerWeight(1, w1);
    a->SetLayerWeight(2, w2);
}

// As under a camera that sees everything: the visible models only pose while seen.
class SeenModelTest : public SoldierTest {
  protected:
    // The probe is installed after the base set-up and applies to the whole animation system, not
    // to one model, so models made later in the test count as seen too.
    void SetUp() override {
        SoldierTest::SetUp();
        engine::anim::SetVisibilityProbe([](const GameObject*) { return true; });
    }
    void TearDown() override {
        // Clears the shared probe, or tests that rely on unseen models would inherit it.
        engine::anim::SetVisibilityProbe(nullptr);
        SoldierTest::TearDown();
    }
};

}  // namespace

TEST_F(SoldierTest, ControllerHasEveryStateOnItsLayer) {
    auto controller = engine::anim::AnimationLibrary::Get().FindController(kController);
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->layers.size(), 3u);
    EXPECT_FLOAT_EQ(controller->layers[kDeathLayer].defaultWeight, 0.0f);
    EXPECT_FLOAT_EQ(controller->layers[kUpperLayer].defaultWeight, 1.0f);
    EXPECT_FLOAT_EQ(controller->layers[kLowerLayer].defaultWeight, 1.0f);
    struct Layer {
        int index;
        std::vector<const char*> states;
        bool loops;
    };
    // Each row gives a layer, the states expected on it and whether they loop. A layer appears
    // twice when it holds both looping poses and one-shot actions.
    const std::vector<Layer> layers = {
        {kDeathLayer, {kDeathStates.begin(), kDeathStates.end()}, false},
        {kUpperLayer, {"Rifle_Idle", "Pistol_Idle", "Knife_Idle", "Grenade_Idle"}, true},
        {kUpperLayer,
         {"Rifle_Shot", "Rifle_Reload", "Pistol_Shot", "Pistol_Reload", "Knife_Attack", "Knife_Slash",
          "Knife_Stab", "Grenade_Throw"},
         false},
        {kLowerLayer,
         {"Woman_Idle", "Woman_Run_Up", "Woman_Run_Down", "Woman_Run_Left", "Woman_Run_Right",
          "Woman_Ctrl_Idle", "Woman_Ctrl_Up", "Woman_Ctrl_Down", "Woman_Ctrl_Left", "Woman_Ctrl_Right"},
         true},
        {kLowerLayer, {"Woman_Jump", "Bot_Jump"}, false},
    };
    GameObject* m = Make("夜玫瑰GRModel");
    Animator* a = AnimatorOf(m);
    ASSERT_NE(a, nullptr);
    for (const Layer& layer : layers) {
        for (const char* state : layer.states) {
            ASSERT_TRUE(a->HasState(layer.index, state)) << state;
            // A state must exist on its own layer only. A name found on a second layer would let a
            // Play call with the wrong index go unnoticed.
            for (int other = 0; other < 3; ++other) {
                if (other == layer.index) continue;
                EXPECT_FALSE(a->HasState(other, state)) << state << " on " << other;
            }
            // Starting at time 0 and ticking by 0 puts the state into effect without moving the
            // clock, so the clip and loop flag read below belong to this state and not to the one
            // before it.
            a->Play(state, layer.index, 0.0f);
            a->Tick(0.0f);
            // The visible model plays the state named after the skeleton's clip.
            auto clips = a->GetCurrentAnimatorClipInfo(layer.index);
            ASSERT_FALSE(clips.empty()) << state;
            EXPECT_EQ(clips[0].clip->name(), state);
            EXPECT_EQ(a->GetCurrentAnimatorStateInfo(layer.index).loop, layer.loops) << state;
        }
    }
}

TEST_F(SeenModelTest, DeathsFallOverAndRevivalStandsUp) {
    // Each death gets a newly made model, so a bone left out of place by one fall cannot affect
    // the next.
    for (const char* death : kDeathStates) {
        GameObject* m = Make("猎狐者BLModel");
        Animator* a = AnimatorOf(m);
        ASSERT_NE(a, nullptr);
        // The model first lives for half a second, so the fall starts from a running pose rather
        // than from the untouched rig.
        Animate(a, 0.5f);
        Weights(a, 1, 0, 0);
        a->Play(death, kDeathLayer);
        // Two seconds give the fall time to finish before the heights are measured. The lower
        // bound on the hips catches a body that sinks into the floor.
        Animate(a, 2.0f);
        EXPECT_LT(Find(m, kHead)->position().y, 0.45f) << death;
        EXPECT_LT(Find(m, kHips)->position().y, 0.4f) << death;
        EXPECT_GT(Find(m, kHips)->position().y, 0.05f) << death;
        // Revived: the living layers put every bone the fall moved back.
        Weights(a, 0, 1, 1);
        // Changing the weights alone is not enough: both living layers need a state playing to
        // write over the bones that the fall moved. The head above 1.5 and the foot below 0.15
        // show the body upright again.
        a->Play("Woman_Idle", kLowerLayer);
        a->Play("Rifle_Idle", kUpperLayer);
        Animate(a, 0.2f);
        EXPECT_GT(Find(m, kHead)->position().y, 1.5f) << death;
        EXPECT_LT(Find(m, kLeftFoot)->position().y, 0.15f) << death;
    }
}

TEST_F(SeenModelTest, CrouchFoldsTheLegsUnderTheHips) {
    GameObject* m = Make("新奥摩GRModel");
    Animator* a = AnimatorOf(m);
    ASSERT_NE(a, nullptr);
    // Hips and feet are measured before the first tick, so they describe the model as built,
    // standing with straight legs.
    const float hips = Find(m, kHips)->position().y;
    const float feet = Find(m, kLeftFoot)->position().y;
    // Crouched, the body sinks about half a metre; the feet rise by as much to stay on the floor.
    for (const char* state : {"Woman_Ctrl_Idle", "Woman_Ctrl_Up", "Woman_Ctrl_Down", "Woman_Ctrl_Left"}) {
        a->Play(state, kLowerLayer, 0.0f);
        // Starts above any foot height, so the first sample replaces it. The minimum covers both
        // feet over 30 ticks of 0.03 s, or 0.9 s, because in a crouched walk one foot may be
        // lifted while the other carries the weight.
        float lowest = 10;
        for (int i = 0; i < 30; ++i) {
            a->Tick(0.03f);
            lowest = std::min({lowest, Find(m, kLeftFoot)->position().y, Find(m, kRightFoot)->position().y});
        }
        // The clip must leave the hips where they were and only fold the legs. If it lowered the
        // hips as well, the body would sink twice.
        EXPECT_NEAR(Find(m, kHips)->position().y, hips, 0.05f) << state;
        EXPECT_GT(lowest - feet, 0.3f) << state;
        EXPECT_LT(lowest - feet, 0.6f) << state;
    }
}

TEST_F(SeenModelTest, LocomotionMovesTheLegsAndLoops) {
    GameObject* m = Make("新斯沃特GRModel");
    Animator* a = AnimatorOf(m);
    ASSERT_NE(a, nullptr);
    Transform* thigh = Find(m, "Scene Root/M-bone/下半身BOX/M-bone L Thigh");
    struct Case {
        const char* state;
        float period;
    };
    for (const Case& c :
         {Case{"Woman_Run_Up", 0.6f}, Case{"Woman_Run_Down", 0.7f}, Case{"Woman_Run_Left", 0.6f},
          Case{"Woman_Run_Right", 0.6f}, Case{"Woman_Ctrl_Up", 0.9f}}) {
        a->Play(c.state, kLowerLayer, 0.0f);
        a->Tick(0.0f);
        const Quaternion start = thigh->localRotation();
        float widest = 0;
        // Ten ticks of a tenth of the period, 0.06 s each for a 0.6 s run, make one full cycle.
        // The widest angle shows that the leg swings, and the final angle shows that it is back
        // where it began. A clip of another length would end out of phase and fail the last check.
        for (int i = 0; i < 10; ++i) {
            a->Tick(c.period / 10);
            widest = std::max(widest, Quaternion::Angle(start, thigh->localRotation()));
        }
        EXPECT_GT(widest, 15.0f) << c.state;
        EXPECT_LT(Quaternion::Angle(start, thigh->localRotation()), 1.0f) << c.state;  // one full cycle
    }
    // Sidesteps lead with the leg on the side of travel; the crouched step to the right is
    // "Woman_Ctrl_Left", as the stick table plays it.
    for (const char* right : {"Woman_Run_Right", "Woman_Ctrl_Left"}) {
        a->Play("Woman_Idle", kLowerLayer, 0.0f);
        a->Tick(0.0f);
        // The resting foot position is taken from the idle state before each sidestep, so the
        // second case does not measure against the pose left by the first.
        const float rest = Find(m, kRightFoot)->position().x;
        a->Play(right, kLowerLayer, 0.0f);
        // Only 0.01 s is played, so the check sees which foot leads at the very start of the step.
        a->Tick(0.01f);
        EXPECT_GT(Find(m, kRightFoot)->position().x, rest + 0.08f) << right;
    }
}

TEST_F(SeenModelTest, RiflePoseHoldsTheHandLevelAndForward) {
    GameObject* m = Make("灵狐者GRModel");
    Animator* a = AnimatorOf(m);
    ASSERT_NE(a, nullptr);
    a->Play("Rifle_Idle", kUpperLayer, 0.0f);
    a->Tick(0.0f);
    Transform* hand = Find(m, kRightHand);
    // A z of 0.95 allows the hand to point about 18 degrees away from straight ahead.
    EXPECT_GT(hand->forward().z, 0.95f);
    EXPECT_GT(hand->position().z, 0.25f);
    EXPECT_GT(hand->position().y, 1.0f);
}

TEST_F(SoldierTest, UnseenModelsKeepTheirPoseWhileStatesRunAndTheHitBoxSkeletonAnimates) {
    GameObject* m = Make("新斯沃特GRModel");
    Animator* a = AnimatorOf(m);
    ASSERT_NE(a, nullptr);
    Transform* thigh = Find(m, "Scene Root/M-bone/下半身BOX/M-bone L Thigh");
    ASSERT_NE(thigh, nullptr);
    // Kept as the reference for both halves of the test: first the thigh must equal it exactly,
    // later it must swing away from it.
    const Quaternion rest = thigh->localRotation();
    a->Play("Woman_Run_Up", kLowerLayer, 0.0f);
    Animate(a, 0.3f);
    EXPECT_EQ(thigh->localRotation(), rest);  // nothing seen (no renderer): no pose
    // With a 0.6 s cycle, 0.3 s of ticking brings the clock to about 0.5, so 0.4 leaves room for
    // rounding.
    EXPECT_GT(a->GetCurrentAnimatorStateInfo(kLowerLayer).normalizedTime, 0.4f);  // the clock ran

    // This fixture installs no probe itself, so the test sets one and has to clear it again. Only
    // EXPECT checks stand in between; a failing ASSERT would return early and leave the probe in
    // place.
    engine::anim::SetVisibilityProbe([](const GameObject*) { return true; });
    float swing = 0;
    // Twenty ticks of 1/30 s last about 0.67 s, longer than one 0.6 s cycle, so the widest swing
    // is met wherever the clock stood.
    for (int i = 0; i < 20; ++i) {
        a->Tick(1.0f / 30);
        swing = std::max(swing, Quaternion::Angle(thigh->localRotation(), rest));
    }
    EXPECT_GT(swing, 10.0f);
    engine::anim::SetVisibilityProbe(nullptr);

    // The soldier's hit-box skeleton poses whether seen or not.
    GameObject* s = Make("Soldier");
    Transform* skeleton = Find(s, kSkeleton);
    ASSERT_NE(skeleton, nullptr);
    Animator* hit = skeleton->gameObject()->GetComponent<Animator>();
    ASSERT_NE(hit, nullptr);
    Transform* hitThigh = Find(skeleton->gameObject(), "Scene Root/M-bone/下半身BOX/M-bone L Thigh");
    ASSERT_NE(hitThigh, nullptr);
    const Quaternion hitRest = hitThigh->localRotation();
    // The probe has been cleared by now, so this runs the same clip under the same conditions that
    // kept the visible model still.
    hit->Play("Woman_Run_Up", kLowerLayer, 0.0f);
    float hitSwing = 0;
    for (int i = 0; i < 20; ++i) {
        hit->Tick(1.0f / 30);
        hitSwing = std::max(hitSwing, Quaternion::Angle(hitThigh->localRotation(), hitRest));
    }
    EXPECT_GT(hitSwing, 10.0f);
}
