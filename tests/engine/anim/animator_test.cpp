/*
 * Tests the Animator on a small skeleton with three layers, where each state holds a bone still at
 * its own place. A bone's position therefore shows which states and layer weights are at work
 * without any thought to clip time. The upper bone is posed by layers 0 and 1 and the lower bone
 * by layer 2, so tests can look at the layers apart. Changes to states and weights show on the
 * bones after the next frame, which is why Frames comes before the pose checks.
 */
#include <memory>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "tests/engine/anim/anim_fixture.h"

using namespace engine;
using namespace engine::anim;
using anim_test::AnimTest;
using anim_test::EventProbe;

namespace {

const char* kUpper = "Scene Root/M-bone/上半身BOX";

// A clip that holds one bone at a position and angle.
ClipPtr Hold(const std::string& name, const std::string& path, Vector3 position, Vector3 euler = {},
             float length = 1.0f, WrapMode wrap = WrapMode::Loop) {
    // A single key at time 0 gives the same pose over the whole clip; the length then matters only
    // for normalized time, looping and the end.
    auto clip = std::make_shared<AnimationClip>(name, length, wrap);
    clip->AddPositionKey(path, 0.0f, position);
    clip->AddEulerKey(path, 0.0f, euler);
    clip->set_length(length);
    return clip;
}

// Three layers like the soldier's hit-box skeleton: base, upper body, gameplay states.
std::shared_ptr<AnimatorController> SoldierController() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Soldier";
    auto& base = c->AddLayer("Base Layer", 1.0f);
    // The first state added to a layer is the one it starts in. Woman_Idle and Woman_Run_Down
    // exist on this layer and on Game too, which the look-up without a layer depends on.
    base.AddState("Woman_Idle", Hold("Base_Idle", kUpper, {0, 0, 0}));
    base.AddState("Dead_Head", Hold("Dead_Head", kUpper, {0, -5, 0}, {270, 90, 0}, 1.0f, WrapMode::Once));
    base.AddState("Woman_Run_Down", Hold("Base_Run_Down", kUpper, {0, 0, -1}));
    auto& upper = c->AddLayer("Upper", 1.0f);
    upper.AddState("AK47_Idle", Hold("AK47_Idle", kUpper, {10, 0, 0}, {0, 90, 0}));
    auto& game = c->AddLayer("Game", 1.0f);
    game.AddState("Woman_Idle", Hold("Woman_Idle", "Scene Root/M-bone/下半身BOX", {0, 0, 0}));
    // Speed 1.5 over 0.8 s differs from both defaults, so a mix-up of state speed, clip length and
    // real time shows in the normalized time.
    game.AddState("Woman_Run_Up", Hold("Woman_Run_Up", "Scene Root/M-bone/下半身BOX", {0, 0, 1}, {}, 0.8f))
        .speed = 1.5f;
    game.AddState("Woman_Run_Down",
                  Hold("Woman_Run_Down", "Scene Root/M-bone/下半身BOX", {0, 0, -1}, {}, 0.8f));
    game.AddState("Bot_Jump",
                  Hold("Bot_Jump", "Scene Root/M-bone/下半身BOX", {0, 2, 0}, {}, 0.5f, WrapMode::Once));
    return c;
}

class AnimatorTest : public AnimTest {
  protected:
    void SetUp() override {
        AnimTest::SetUp();
        skeleton = Model("HitBoxAnimation", {"Scene Root", "M-bone", "上半身BOX"});
        // Model builds one chain only, so the second bone is added beside the upper one by hand.
        scene().CreateGameObject("下半身BOX", skeleton->transform()->Find("Scene Root/M-bone"));
        upper = skeleton->transform()->Find(kUpper);
        lower = skeleton->transform()->Find("Scene Root/M-bone/下半身BOX");
        animator = skeleton->AddComponent<Animator>();
        // The bones exist before the controller is set, under the same paths that its clips use.
        animator->set_controller(SoldierController());
    }
    GameObject* skeleton = nullptr;
    Transform* upper = nullptr;
    Transform* lower = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, LayerWeightsBlendABone) {
    struct Case {
        float base, upperLayer;
        float x, yaw;
    };
    // Base holds x 0 / yaw 0, the upper layer x 10 / yaw 90 (override).
    const Case cases[] = {
        {1, 0, 0, 0}, {1, 1, 10, 90}, {1, 0.5f, 5, 45}, {0, 1, 10, 90}, {0, 0.25f, 2.5f, 22.5f}};
    // A layer above replaces the pose below in proportion to its weight: at 0.5 x goes from 0 to
    // 5. In the last case the bone still stands at 10 from the frame before, and the result of 2.5
    // shows that this old pose is not blended in.
    for (const Case& c : cases) {
        animator->SetLayerWeight(0, c.base);
        animator->SetLayerWeight(1, c.upperLayer);
        EXPECT_EQ(animator->GetLayerWeight(1), c.upperLayer);
        Frames(1, 0.02f);
        EXPECT_NEAR(upper->localPosition().x, c.x, 1e-4f) << c.base << "/" << c.upperLayer;
        EXPECT_NEAR(upper->localEulerAngles().y, c.yaw, 0.01f) << c.base << "/" << c.upperLayer;
    }
    // No layer with weight: the bone keeps whatever pose it was given.
    animator->SetLayerWeight(0, 0);
    animator->SetLayerWeight(1, 0);
    upper->set_localPosition({42, 0, 0});
    Frames(2, 0.02f);
    // An exact comparison is right here, because no layer may write the bone at all.
    EXPECT_EQ(upper->localPosition().x, 42.0f);
}

TEST_F(AnimatorTest, StateInfoReportsNormalizedTimeAndName) {
    animator->Play("Woman_Run_Up", 2);
    Frames(10, 0.1f);  // 1 s at state speed 1.5 over a 0.8 s loop
    AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(2);
    EXPECT_TRUE(info.IsName("Woman_Run_Up"));
    // A name may carry its layer in front, and then the layer has to match too: the same state
    // under Upper is refused below.
    EXPECT_TRUE(info.IsName("Game.Woman_Run_Up"));
    EXPECT_FALSE(info.IsName("Woman_Idle"));
    EXPECT_FALSE(info.IsName("Upper.Woman_Run_Up"));
    // One second at speed 1.5 is 1.5 s of clip, and 1.5 / 0.8 = 1.875. The whole part counts the
    // finished loops, so the value does not go back to 0 at each cycle.
    EXPECT_NEAR(info.normalizedTime, 1.5f / 0.8f, 1e-4f);
    EXPECT_FLOAT_EQ(info.length, 0.8f);
    EXPECT_FLOAT_EQ(info.speed, 1.5f);
    EXPECT_TRUE(info.loop);

    // Playing the same state every frame (as the movement code does) does not restart it.
    animator->Play("Woman_Run_Up", 2);
    Frames(1, 0.1f);
    // Another 0.1 s adds 0.1875 and gives about 2.06. Had Play restarted the state, the value
    // would be 0.1875.
    EXPECT_GT(animator->GetCurrentAnimatorStateInfo(2).normalizedTime, 1.9f);
    // An explicit time restarts it there.
    animator->Play("Woman_Run_Up", 2, 0.25f);
    // No frame runs in between, so the new time can be read straight after the call.
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(2).normalizedTime, 0.25f, 1e-5f);
}

TEST_F(AnimatorTest, MissingStateOrLayerIsLoggedAndChangesNothing) {
    animator->Play("Woman_Run_Up", 2);
    Frames(2, 0.1f);
    const float before = animator->GetCurrentAnimatorStateInfo(2).normalizedTime;
    LogCapture log;
    animator->Play("Woman_Swim", 2);
    animator->CrossFade("Woman_Swim", 0.2f, 2);
    // The controller has layers 0 to 2, so 7 is out of range for Play and for SetLayerWeight.
    animator->Play("Woman_Run_Up", 7);
    animator->SetLayerWeight(7, 1.0f);
    EXPECT_TRUE(log.Contains("Woman_Swim"));
    EXPECT_TRUE(log.Contains("layer 7"));
    AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(2);
    EXPECT_TRUE(info.IsName("Woman_Run_Up"));
    // No frame has run since the value was taken, so it must be exactly the same.
    EXPECT_EQ(info.normalizedTime, before);
    EXPECT_FALSE(animator->IsInTransition(2));
}

TEST_F(AnimatorTest, PlayWithoutALayerUsesTheFirstLayerThatHasTheState) {
    animator->SetLayerWeight(0, 0.0f);
    animator->Play("Woman_Run_Down");  // on the base layer, which the soldier keeps at weight 0
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Woman_Run_Down"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(2).IsName("Woman_Idle"));
    Frames(1, 0.1f);
    // The Game layer has a state of the same name that would move this bone to z -1. It stays at
    // 0, because the search ended at the base layer.
    EXPECT_NEAR(lower->localPosition().z, 0.0f, 1e-5f);
}

TEST_F(AnimatorTest, CrossFadeBlendsBetweenStatesOverTime) {
    // The duration is in seconds here, so each frame of 0.125 s moves the blend by a quarter.
    animator->CrossFadeInFixedTime("Woman_Run_Up", 0.5f, 2);
    EXPECT_TRUE(animator->IsInTransition(2));
    const float expectedZ[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        // Repeating the call while heading there does not restart the blend.
        animator->CrossFadeInFixedTime("Woman_Run_Up", 0.5f, 2);
        Frames(1, 0.125f);
        EXPECT_NEAR(lower->localPosition().z, expectedZ[i], 1e-4f) << i;
        // The fourth frame completes the blend and makes the target the current state, so the pair
        // of names holds for the first three only.
        if (i < 3) {
            EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(2).IsName("Woman_Idle"));
            EXPECT_TRUE(animator->GetNextAnimatorStateInfo(2).IsName("Woman_Run_Up"));
        }
    }
    EXPECT_FALSE(animator->IsInTransition(2));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(2).IsName("Woman_Run_Up"));
    // Normalized duration: a quarter of the current state's 0.8 s.
    animator->CrossFade("Woman_Run_Down", 0.25f, 2);
    Frames(1, 0.1f);
    EXPECT_NEAR(lower->localPosition().z, 0.0f, 1e-4f);  // half-way from +1 to -1
    Frames(1, 0.1f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(2).IsName("Woman_Run_Down"));
}

TEST_F(AnimatorTest, DeathAndRevivalSwitchTheDrivingLayer) {
    // Alive: weights 0, 1, 1; the gameplay layer moves the lower body.
    animator->SetLayerWeight(0, 0);
    animator->Play("Woman_Run_Up", 2);
    Frames(2, 0.1f);
    EXPECT_NEAR(lower->localPosition().z, 1.0f, 1e-5f);
    EXPECT_NEAR(upper->localPosition().x, 10.0f, 1e-5f);
    // Dead: weights 1, 0, 0 and the death state on layer 0.
    animator->SetLayerWeight(0, 1);
    animator->SetLayerWeight(1, 0);
    animator->SetLayerWeight(2, 0);
    animator->Play("Dead_Head", 0);
    // Three seconds of a clip that lasts one: the state stays in its last pose, and its normalized
    // time reaches 3.
    Frames(30, 0.1f);
    EXPECT_NEAR(upper->localPosition().y, -5.0f, 1e-5f);
    EXPECT_NEAR(upper->localPosition().x, 0.0f, 1e-5f);
    EXPECT_NEAR(lower->localPosition().z, 1.0f, 1e-5f);  // no layer moves it now: it stays
    AnimatorStateInfo dead = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_FALSE(dead.loop);
    EXPECT_NEAR(dead.normalizedTime, 3.0f, 1e-4f);  // keeps counting past the end
    // Restarting the model object starts over from the controller's defaults.
    skeleton->SetActive(false);
    skeleton->SetActive(true);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Woman_Idle"));
    EXPECT_EQ(animator->GetLayerWeight(1), 1.0f);
    // With this set, the same switch off and on leaves the layer in the state it was in.
    animator->keepAnimatorStateOnDisable = true;
    animator->Play("Bot_Jump", 2);
    skeleton->SetActive(false);
    skeleton->SetActive(true);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(2).IsName("Bot_Jump"));
}

TEST_F(AnimatorTest, ParametersDriveTransitionsAndTriggersAreConsumed) {
    // Works on a copy with parameters and transitions added; the other tests have neither.
    auto c = std::make_shared<AnimatorController>(*SoldierController());
    c->parameters.push_back({"Jump", ParameterType::Trigger, 0});
    c->parameters.push_back({"Speed", ParameterType::Float, 0});
    auto& game = c->layers[2];
    game.transitions.push_back(
        {"", "Bot_Jump", {{"Jump", AnimatorConditionDef::Mode::If, 0}}, false, 1, 0, 0});
    // Has no condition and leaves at normalized time 1, when the jump has played through once.
    game.transitions.push_back({"Bot_Jump", "Woman_Idle", {}, true, 1.0f, 0, 0});
    game.transitions.push_back({"Woman_Idle",
                                "Woman_Run_Up",
                                {{"Speed", AnimatorConditionDef::Mode::Greater, 0.1f}},
                                false,
                                1,
                                0,
                                0});
    animator->set_controller(c);

    animator->SetFloat("Speed", 1.0f);
    Frames(1, 0.1f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(2).IsName("Woman_Run_Up"));
    // The layer is in Woman_Run_Up at this point, which none of the transitions names as its
    // source, and the jump is still taken.
    animator->SetTrigger("Jump");
    Frames(1, 0.1f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(2).IsName("Bot_Jump"));
    // A trigger is cleared by the transition that uses it, or the jump would start again after it
    // ends.
    EXPECT_FALSE(animator->GetBool("Jump"));  // used up
    // Speed is still 1, so one more frame could take the layer from idle back into the run. The
    // check has to come right after the fifth frame.
    Frames(5, 0.1f);                          // 0.5 s: the jump ends and goes back to idle
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(2).IsName("Woman_Idle"));

    LogCapture log;
    animator->SetFloat("Nope", 1.0f);
    EXPECT_TRUE(log.Contains("Nope"));
}

TEST_F(AnimatorTest, StateClipEventsFireOncePerCycle) {
    auto c = std::make_shared<AnimatorController>();
    auto clip = std::make_shared<AnimationClip>("Step", 0.5f, WrapMode::Loop);
    clip->AddEvent(0.25f, "Middle");
    // Walk is added first, so it plays from the start without a call to Play.
    c->AddLayer("Base").AddState("Walk", clip);
    c->layers[0].AddState("Stand", Hold("Stand", kUpper, {}));
    animator->set_controller(c);
    auto* probe = skeleton->AddComponent<EventProbe>();
    // The event sits in the middle of a 0.5 s loop, so 2 s pass it four times.
    Frames(20, 0.1f);  // 2 s: four cycles
    EXPECT_EQ(probe->Count("Middle"), 4);
    // The fade takes 1 s, long enough for Walk to pass its event twice more, and the count must
    // not move.
    animator->CrossFadeInFixedTime("Stand", 1.0f, 0);
    Frames(20, 0.1f);  // the walk fades out without firing
    EXPECT_EQ(probe->Count("Middle"), 4);
}

TEST_F(AnimatorTest, ACopiedModelAnimatesItsOwnBones) {
    // Gives the original a weight that differs from the default, so that the check on the copy can
    // tell the two apart.
    animator->SetLayerWeight(1, 0.0f);
    Frames(1, 0.1f);  // binds the original's bones
    GameObject* copy = Instantiate(skeleton);
    auto* copied = copy->GetComponent<Animator>();
    ASSERT_NE(copied, animator);
    EXPECT_EQ(copied->GetLayerWeight(1), 1.0f);  // a copy starts from the defaults
    copied->Play("Woman_Run_Up", 2);
    Frames(1, 0.1f);
    // The copy has to look up its bones below its own root. If it kept the ones bound by the
    // original, the original's lower bone would move to 1 and this one would stay at 0.
    EXPECT_NEAR(copy->transform()->Find("Scene Root/M-bone/下半身BOX")->localPosition().z, 1.0f, 1e-5f);
    EXPECT_NEAR(copy->transform()->Find(kUpper)->localPosition().x, 10.0f, 1e-5f);
    EXPECT_NEAR(lower->localPosition().z, 0.0f, 1e-5f);
    EXPECT_NEAR(upper->localPosition().x, 0.0f, 1e-5f);
}

}  // namespace
