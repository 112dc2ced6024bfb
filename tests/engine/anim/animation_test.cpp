/*
 * Tests the Animation component with small clips built in code, so the expected times, weights and
 * event counts can be worked out by hand. Most clips move a single bone called Bolt, whose
 * position shows which clip drives the model and how strongly. Events are counted by the probe on
 * the same object. A test adds clips, starts one and steps frames of a chosen length, then
 * compares the state with the time that has passed.
 */
#include <cmath>
#include <memory>

#include "engine/anim/animation.h"
#include "engine/core/log.h"
#include "tests/engine/anim/anim_fixture.h"

using namespace engine;
using namespace engine::anim;
using anim_test::AnimTest;
using anim_test::EventProbe;

namespace {

// A weapon-style reload: one second, events at the very start, the middle and the very end.
ClipPtr ReloadClip(WrapMode wrap = WrapMode::Once) {
    auto clip = std::make_shared<AnimationClip>("Reload", 1.0f, wrap);
    clip->AddPositionKey("Bolt", 0.0f, {0, 0, 0});
    clip->AddPositionKey("Bolt", 1.0f, {0, 0, 1});
    clip->AddEvent(0.0f, "AtStart");
    clip->AddEvent(0.5f, "Middle");
    clip->AddEvent(1.0f, "AtEnd");
    return clip;
}

// Both keys hold the same position, so the bone does not depend on the clip's time. Where it
// stands shows just the weight of the clip.
ClipPtr HoldClip(const std::string& name, Vector3 at, WrapMode wrap = WrapMode::Loop) {
    auto clip = std::make_shared<AnimationClip>(name, 1.0f, wrap);
    clip->AddPositionKey("Bolt", 0.0f, at);
    clip->AddPositionKey("Bolt", 1.0f, at);
    return clip;
}

class AnimationTest : public AnimTest {
  protected:
    void SetUp() override {
        AnimTest::SetUp();
        model = Model("AK47", {"Bolt"});
        bolt = model->transform()->Find("Bolt");
        probe = model->AddComponent<EventProbe>();
        anim = model->AddComponent<Animation>();
        // Keeps the component from starting anything by itself; the test of the default clip
        // switches this back on.
        anim->playAutomatically = false;
    }
    GameObject* model = nullptr;
    Transform* bolt = nullptr;
    EventProbe* probe = nullptr;
    Animation* anim = nullptr;
};

struct EventCase {
    float speed;
    float frameTime;
};

class AnimationEventTest : public AnimationTest, public ::testing::WithParamInterface<EventCase> {};

// The frame length must not matter: however many events a frame passes, each has to fire once. The
// second round shows that a finished clip can be played again with all its events.
TEST_P(AnimationEventTest, EachEventFiresOncePerPlay) {
    const EventCase c = GetParam();
    anim->AddClip(ReloadClip());
    anim->GetState("Reload")->set_speed(c.speed);
    for (int play = 1; play <= 2; ++play) {
        ASSERT_TRUE(anim->Play("Reload"));
        int frames = 0;
        while (anim->IsPlaying("Reload") && frames++ < 10000) Frames(1, c.frameTime);
        EXPECT_FALSE(anim->IsPlaying("Reload"));
        EXPECT_EQ(probe->Count("AtStart"), play);
        EXPECT_EQ(probe->Count("Middle"), play);
        EXPECT_EQ(probe->Count("AtEnd"), play);
        EXPECT_FLOAT_EQ(bolt->localPosition().z, 1.0f);  // the last frame stays posed
        // A few more frames after the end change nothing.
        Frames(3, c.frameTime);
        EXPECT_EQ(probe->Count("AtEnd"), play);
    }
    // Checks the order as well as the counts, which matters when one frame passes several events.
    EXPECT_EQ(probe->calls.front(), "AtStart");
    EXPECT_EQ(probe->calls[1], "Middle");
}

INSTANTIATE_TEST_SUITE_P(SpeedsAndFrameTimes, AnimationEventTest,
                         ::testing::Values(EventCase{0.5f, 1.0f / 60}, EventCase{1.0f, 1.0f / 60},
                                           EventCase{3.0f, 1.0f / 60}, EventCase{0.5f, 1.0f / 7},
                                           EventCase{1.0f, 1.0f / 7}, EventCase{3.0f, 1.0f / 7},
                                           EventCase{0.5f, 2.5f}, EventCase{1.0f, 2.5f},
                                           EventCase{3.0f, 2.5f}));

TEST_F(AnimationTest, LoopingEventsFireOncePerCycle) {
    struct Case {
        float speed, frameTime;
        int frames;
    };
    // 3.5 cycles each: the start (counted at the first step) and the middle pass 4 times, the end 3.
    const Case cases[] = {{1.0f, 0.25f, 14}, {1.0f, 1.75f, 2}, {2.0f, 0.125f, 14}, {0.5f, 0.5f, 14}};
    for (const Case& c : cases) {
        probe->calls.clear();
        // Stopping rewinds, so each case counts its cycles from zero.
        anim->Stop();
        anim->AddClip(ReloadClip(WrapMode::Loop));
        anim->GetState("Reload")->set_speed(c.speed);
        anim->Play("Reload");
        // Speed times frame time times frames is 3.5 in each case, as in 2 x 0.125 x 14. In the
        // second case a single frame covers 1.75 cycles, so it passes the end and fires the events
        // of the next cycle too.
        Frames(c.frames, c.frameTime);
        EXPECT_EQ(probe->Count("AtStart"), 4) << c.speed << " " << c.frameTime;
        EXPECT_EQ(probe->Count("Middle"), 4) << c.speed << " " << c.frameTime;
        EXPECT_EQ(probe->Count("AtEnd"), 3) << c.speed << " " << c.frameTime;
        EXPECT_TRUE(anim->IsPlaying("Reload"));
        EXPECT_NEAR(anim->GetState("Reload")->normalizedTime(), 3.5f, 1e-4f);
    }
}

TEST_F(AnimationTest, PlayWhilePlayingCarriesOnAndRestartAfterTheEndFiresAgain) {
    anim->AddClip(ReloadClip());
    anim->Play("Reload");
    // Reaches 0.6 s. The four frames below bring the clip to its end at 1 s, which it could not
    // reach if Play went back to the start each time.
    Frames(6, 0.1f);
    // The weapon routine calls Play every frame while its button is held; the clip must not rewind.
    for (int i = 0; i < 4; ++i) {
        anim->Play("Reload");
        Frames(1, 0.1f);
    }
    EXPECT_FALSE(anim->IsPlaying("Reload"));
    EXPECT_EQ(probe->Count("AtStart"), 1);
    EXPECT_EQ(probe->Count("AtEnd"), 1);
    // The clip has ended, so this Play does start from the beginning, unlike the calls in the
    // loop.
    anim->Play("Reload");
    Frames(1, 0.1f);
    EXPECT_EQ(probe->Count("AtStart"), 2);
    // Rewind jumps back: the start fires again on the next step.
    anim->Rewind("Reload");
    Frames(1, 0.1f);
    EXPECT_EQ(probe->Count("AtStart"), 3);
}

// Idle enters the fade at 0.1 s and passes its middle event at 0.5 s while its weight is going
// down. The event must stay silent, or a weapon could act on a clip it has already left.
TEST_F(AnimationTest, CrossFadeMovesWeightsOverTimeAndSilencesTheOldClip) {
    auto idle = std::make_shared<AnimationClip>(*ReloadClip(WrapMode::Loop));
    idle->set_name("Idle");
    anim->AddClip(idle);
    anim->AddClip(HoldClip("Run", {0, 10, 0}));
    anim->Play("Idle");
    Frames(1, 0.1f);  // Idle at 0.1 s: Middle not reached yet
    anim->CrossFade("Run", 0.5f);
    struct Step {
        float idleWeight, runWeight;
        bool idlePlays;
    };
    // A fade of 0.5 s in frames of 0.1 s moves each weight by 0.2, and the two add up to 1 at
    // every step. Idle stops when its weight reaches 0.
    const Step steps[] = {
        {0.8f, 0.2f, true}, {0.6f, 0.4f, true}, {0.4f, 0.6f, true}, {0.2f, 0.8f, true}, {0.0f, 1.0f, false}};
    for (const Step& s : steps) {
        // Repeated calls every frame (as the weapon routines make them) do not stall the fade.
        anim->CrossFade("Run", 0.5f);
        Frames(1, 0.1f);
        EXPECT_NEAR(anim->GetState("Run")->weight(), s.runWeight, 1e-4f);
        EXPECT_NEAR(anim->GetState("Idle")->weight(), s.idleWeight, 1e-4f);
        EXPECT_EQ(anim->IsPlaying("Idle"), s.idlePlays);
        // Idle holds the bone at y 0 and Run at y 10, so the height is ten times Run's weight: 0.4
        // gives 4.
        EXPECT_NEAR(bolt->localPosition().y, 10.0f * s.runWeight, 1e-3f);
    }
    // Idle passed its middle and end while fading out, silently.
    EXPECT_EQ(probe->Count("Middle"), 0);
    EXPECT_EQ(probe->Count("AtEnd"), 0);
    EXPECT_TRUE(anim->IsPlaying("Run"));
}

TEST_F(AnimationTest, WrapModesDecideWhatHappensAtTheEnd) {
    anim->AddClip(HoldClip("Once", {}, WrapMode::Once));
    anim->AddClip(HoldClip("Clamp", {}, WrapMode::ClampForever));
    anim->Play("Once");
    anim->Play("Clamp", Animation::PlayMode::StopAll);  // stops "Once"
    EXPECT_FALSE(anim->IsPlaying("Once"));
    // These 1.5 s take the clip past its length of 1 s. ClampForever still counts as playing,
    // where Once stops.
    Frames(3, 0.5f);
    EXPECT_TRUE(anim->IsPlaying("Clamp"));
    EXPECT_TRUE(anim->isPlaying());
    // Play stops other clips on its own layer by default, so Once needs another layer to leave
    // Clamp running.
    anim->GetState("Once")->set_layer(1);
    anim->Play("Once");  // another layer: "Clamp" keeps playing
    Frames(3, 0.5f);
    EXPECT_FALSE(anim->IsPlaying("Once"));
    EXPECT_TRUE(anim->IsPlaying("Clamp"));
    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(anim->GetState("Clamp")->time(), 0.0f);  // stopping rewinds
}

TEST_F(AnimationTest, MissingClipIsLoggedAndChangesNothing) {
    anim->AddClip(HoldClip("Idle", {0, 3, 0}));
    anim->Play("Idle");
    LogCapture log;
    EXPECT_FALSE(anim->Play("Reload_9"));
    anim->CrossFade("Reload_9", 0.2f);
    EXPECT_TRUE(log.Contains("Reload_9"));
    EXPECT_TRUE(anim->IsPlaying("Idle"));
    // A full weight shows that the failed CrossFade did not begin to fade the running clip out.
    EXPECT_EQ(anim->GetState("Idle")->weight(), 1.0f);
    EXPECT_EQ(anim->GetState("Reload_9"), nullptr);
}

TEST_F(AnimationTest, DefaultClipPlaysWheneverTheObjectIsShown) {
    // A weapon model draws ("Select") each time it is switched in.
    auto select = std::make_shared<AnimationClip>(*ReloadClip());
    // The copy is renamed because states are looked up by clip name; it keeps the events of the
    // reload.
    select->set_name("Select");
    anim->set_clip(select);
    anim->playAutomatically = true;
    anim->AddClip(HoldClip("Idle", {}));
    // The component was added while the object was already active, so it takes a switch off and on
    // to start the default clip.
    model->SetActive(false);
    model->SetActive(true);
    EXPECT_TRUE(anim->IsPlaying("Select"));
    Frames(3, 0.1f);
    model->SetActive(false);  // switched away half-way through the draw
    EXPECT_FALSE(anim->isPlaying());
    model->SetActive(true);
    Frames(20, 0.1f);
    // Two starts but one middle and one end: the first draw was cut off at 0.3 s, and the second
    // began again instead of going on from there.
    EXPECT_EQ(probe->Count("AtStart"), 2);
    EXPECT_EQ(probe->Count("Middle"), 1);
    EXPECT_EQ(probe->Count("AtEnd"), 1);
}

TEST_F(AnimationTest, EventArgumentsReachTheReceiverAndUnreceivedEventsAreReported) {
    auto clip = std::make_shared<AnimationClip>("Fire", 0.2f);
    clip->AddEvent(0.05f, "WithInt", 7);
    clip->AddEvent(0.1f, "WithFloat", 2.5f);
    clip->AddEvent(0.15f, "WithText", std::string("shell"));
    clip->AddEvent(0.2f, "Nobody");
    anim->AddClip(clip);
    LogCapture log;
    anim->Play("Fire");
    // One step of 0.5 s passes all four events of the 0.2 s clip, so the order of the calls comes
    // from the event times and not from the frames.
    Frames(1, 0.5f);
    ASSERT_EQ(probe->calls, (std::vector<std::string>{"WithInt", "WithFloat", "WithText"}));
    // std::get throws if the argument holds another type, so this checks the type along with the
    // value.
    EXPECT_EQ(std::get<int>(probe->args[0]), 7);
    EXPECT_EQ(std::get<float>(probe->args[1]), 2.5f);
    EXPECT_EQ(std::get<std::string>(probe->args[2]), "shell");
    EXPECT_TRUE(log.Contains("Nobody"));
}

TEST_F(AnimationTest, AReceiverThatHidesTheModelStopsTheRemainingEvents) {
    // Receives the same event as the probe, on the same object, and switches that object off from
    // inside the call.
    class Hider : public ComponentT<Hider> {
      public:
        void Middle() { gameObject()->SetActive(false); }
    };
    ComponentRegistry::Get().Register<Hider>("Hider");
    ComponentRegistry::Get().RegisterMethod<Hider>("Middle", &Hider::Middle);
    model->AddComponent<Hider>();
    anim->AddClip(ReloadClip());
    anim->Play("Reload");
    Frames(1, 2.0f);  // one step passes all three events; the second one hides the model
    // The step had already passed the end of the clip, but AtEnd must not reach an object that was
    // hidden part of the way through it.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"AtStart", "Middle"}));
    EXPECT_FALSE(anim->isPlaying());
}

}  // namespace
