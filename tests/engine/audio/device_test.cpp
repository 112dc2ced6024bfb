/*
 * Exercises the playback device directly, without engine or components. The null device moves on
 * just when Update is given time, so clip lengths and play positions can be checked in simulated
 * seconds, to within one step. The distance formula is tested as plain functions first and then
 * through a source's effective gain. The last tests open whatever device the machine offers and
 * let a source outlive its device.
 */
#include "engine/audio/device.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/log.h"

namespace engine::audio {
namespace {

constexpr float kFrame = 0.02f;

// Zero-filled samples are enough here, since length alone matters: 0.5 s at 10000 Hz makes 5000
// samples.
ClipPtr SilentClip(const char* name, float seconds, int frequency = 10000) {
    return MakeClip(name, std::vector<int16_t>(static_cast<size_t>(seconds * frequency)), frequency);
}

// Steps the device until `done` holds or `limit` seconds pass; returns the seconds stepped.
template <typename Done>
float StepUntil(Device& device, Done done, float limit = 10.0f) {
    float t = 0.0f;
    // The condition is tested before the first step, so something already finished returns 0. The
    // limit turns a sound that never ends into a failed check instead of a hang.
    while (!done() && t < limit) {
        device.Update(kFrame);
        t += kFrame;
    }
    return t;
}

class NullDeviceTest : public ::testing::Test {
  protected:
    // gtest builds a new fixture for each test, so voice counts start from a fresh device.
    std::unique_ptr<Device> device = Device::Open(DeviceKind::Null);
};

TEST_F(NullDeviceTest, ClipPlaysForItsLengthInSimulatedTime) {
    ASSERT_TRUE(device->IsNull());
    Source source = device->CreateSource();
    source.SetClip(SilentClip("beep", 0.5f));
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    const float played = StepUntil(*device, [&] { return !source.IsPlaying(); });
    // Steps are whole frames, so the measured length may be off by up to one of them; the extra
    // 1e-4 absorbs summed float error.
    EXPECT_NEAR(played, 0.5f, kFrame + 1e-4f);
    // Running out rewinds the source to the start.
    EXPECT_EQ(source.Time(), 0.0f);
}

TEST_F(NullDeviceTest, TimeFollowsPitchAndPauseHoldsIt) {
    Source source = device->CreateSource();
    source.SetClip(SilentClip("tone", 2.0f));
    source.SetPitch(2.0f);
    source.Play();
    // Ten steps of 0.02 s at pitch 2 move the position by 0.4 s. The ten paused steps add nothing,
    // and one more after UnPause adds 0.04.
    for (int i = 0; i < 10; ++i) device->Update(kFrame);
    EXPECT_NEAR(source.Time(), 0.4f, 1e-4f);

    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    for (int i = 0; i < 10; ++i) device->Update(kFrame);
    EXPECT_NEAR(source.Time(), 0.4f, 1e-4f);

    source.UnPause();
    EXPECT_TRUE(source.IsPlaying());
    device->Update(kFrame);
    EXPECT_NEAR(source.Time(), 0.44f, 1e-4f);
}

TEST_F(NullDeviceTest, LoopWrapsAndStopEnds) {
    Source source = device->CreateSource();
    source.SetClip(SilentClip("loop", 0.1f));
    source.SetLoop(true);
    source.Play();
    // 26 steps make 0.52 s, which is five rounds of the 0.1 s clip plus 0.02 s into the sixth.
    for (int i = 0; i < 26; ++i) device->Update(kFrame);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.Time(), 0.02f, 1e-3f);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(NullDeviceTest, SetTimeWhileStoppedStartsThere) {
    Source source = device->CreateSource();
    source.SetClip(SilentClip("clip", 1.0f));
    // A position set before Play must survive it, which leaves 0.25 s of the 1 s clip to run.
    source.SetTime(0.75f);
    source.Play();
    EXPECT_NEAR(source.Time(), 0.75f, 1e-4f);
    const float played = StepUntil(*device, [&] { return !source.IsPlaying(); });
    EXPECT_NEAR(played, 0.25f, kFrame + 1e-4f);
    // A time past the end is held at the end instead of wrapping.
    source.SetTime(5.0f);
    EXPECT_NEAR(source.Time(), 1.0f, 1e-4f);
}

TEST_F(NullDeviceTest, NothingToPlayStaysSilent) {
    Source source = device->CreateSource();
    source.Play();  // no clip
    EXPECT_FALSE(source.IsPlaying());
    // A clip with no samples has no length to play, so it must count as nothing rather than as a
    // voice that starts.
    source.SetClip(MakeClip("empty", {}, 22050));
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    source.PlayOneShot(nullptr);
    EXPECT_FALSE(source.IsPlaying());
    // Moving hands the voice over and leaves the old object invalid but still callable.
    Source moved = std::move(source);
    EXPECT_FALSE(source.Valid());
    source.Play();  // a moved-from source ignores calls
    EXPECT_EQ(device->PlayingVoices(), 0);
}

TEST_F(NullDeviceTest, OneShotsOverlapTheSourceClipAndAreFreed) {
    Source voice = device->CreateSource();
    voice.SetClip(SilentClip("long", 1.0f));
    voice.Play();
    voice.PlayOneShot(SilentClip("short", 0.2f));
    voice.PlayOneShot(SilentClip("short", 0.2f), 0.5f);
    // The source's own clip and each one-shot count as separate voices.
    EXPECT_EQ(device->PlayingVoices(), 3);
    EXPECT_EQ(voice.Clip()->Name(), "long");  // one-shots leave the source's clip alone

    // 11 steps make 0.22 s, past both 0.2 s one-shots, while the 1 s clip is still running.
    for (int i = 0; i < 11; ++i) device->Update(kFrame);
    EXPECT_EQ(device->PlayingVoices(), 1);

    voice.Stop();
    voice.PlayOneShot(SilentClip("call", 0.3f));
    EXPECT_TRUE(voice.IsPlaying());  // a one-shot alone keeps the source playing
    const float played = StepUntil(*device, [&] { return !voice.IsPlaying(); });
    EXPECT_NEAR(played, 0.3f, kFrame + 1e-4f);
}

TEST_F(NullDeviceTest, DestroyedSourceStopsItsSounds) {
    {
        Source source = device->CreateSource();
        source.SetClip(SilentClip("a", 1.0f));
        source.Play();
        source.PlayOneShot(SilentClip("b", 1.0f));
        EXPECT_EQ(device->PlayingVoices(), 2);
    }
    // Both 1 s clips had most of their length left, so the source's destructor must have ended
    // them, the one-shot included.
    EXPECT_EQ(device->PlayingVoices(), 0);
}

TEST_F(NullDeviceTest, ClipAtPointPlaysOnceAndFrees) {
    device->PlayClipAtPoint(SilentClip("bang", 0.4f), {10.0f, 0.0f, 0.0f});
    EXPECT_EQ(device->PlayingVoices(), 1);
    // The call hands back no source, so the voice count is the way to see when the sound ends.
    const float played = StepUntil(*device, [&] { return device->PlayingVoices() == 0; });
    EXPECT_NEAR(played, 0.4f, kFrame + 1e-4f);
}

TEST(DistanceAttenuationTest, InverseDistanceClampedToRange) {
    struct Case {
        float distance, minD, maxD, expected;
    };
    // Expected gain is the near radius over the distance, with the distance held between the two
    // radii: 900 in [10, 50] counts as 50 and gives 0.2. A near radius of zero is treated as 1e-4,
    // which avoids a gain of exactly zero.
    const Case cases[] = {
        {0.0f, 1.0f, 500.0f, 1.0f},                                       // inside the near radius: full
        {1.0f, 1.0f, 500.0f, 1.0f},         {4.0f, 1.0f, 500.0f, 0.25f},  // min / distance
        {30.0f, 10.0f, 50.0f, 1.0f / 3.0f}, {50.0f, 10.0f, 50.0f, 0.2f},
        {900.0f, 10.0f, 50.0f, 0.2f},  // past the far radius: held
        {5.0f, 10.0f, 2.0f, 1.0f},     // far radius below near radius acts as near
        {5.0f, 0.0f, 500.0f, 1e-4f / 5.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(DistanceAttenuation(c.distance, c.minD, c.maxD), c.expected, 1e-5f)
            << "distance " << c.distance << " in [" << c.minD << ", " << c.maxD << "]";
    }
    // The blend mixes flat and attenuated gain: at 0.5 with attenuation 0.2 the factor is 0.5 +
    // 0.5 * 0.2 = 0.6.
    EXPECT_FLOAT_EQ(SpatialGain(0.8f, 0.0f, 0.1f), 0.8f);
    EXPECT_FLOAT_EQ(SpatialGain(0.8f, 1.0f, 0.1f), 0.08f);
    EXPECT_FLOAT_EQ(SpatialGain(1.0f, 0.5f, 0.2f), 0.6f);
}

TEST_F(NullDeviceTest, SourceGainFollowsListenerDistance) {
    Source source = device->CreateSource();
    source.SetSpatialBlend(1.0f);
    source.SetMinDistance(2.0f);
    source.SetMaxDistance(40.0f);
    source.SetGain(0.5f);
    source.SetPosition({0.0f, 0.0f, 8.0f});
    // From the listener at the origin the distance is 8, so attenuation is 2/8. At z = 6 the
    // distance is 2, giving full gain, and from z = -100 it is 108, held at 40. No Update is
    // needed for a move to count.
    EXPECT_FLOAT_EQ(source.EffectiveGain(), 0.5f * 0.25f);

    device->SetListenerPosition({0.0f, 0.0f, 6.0f});
    EXPECT_FLOAT_EQ(source.EffectiveGain(), 0.5f);
    device->SetListenerPosition({0.0f, 0.0f, -100.0f});
    EXPECT_FLOAT_EQ(source.EffectiveGain(), 0.5f * 2.0f / 40.0f);

    source.SetSpatialBlend(0.0f);  // 2D: distance no longer matters
    EXPECT_FLOAT_EQ(source.EffectiveGain(), 0.5f);
}

TEST(DeviceOpenTest, AutoAlwaysGivesAWorkingDevice) {
    LogCapture log;
    auto device = Device::Open(DeviceKind::Auto);
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(log.Contains("audio: device "));
    // Which kind opens depends on the machine, so the silent-running message is required just for
    // the null device.
    if (device->IsNull()) {
        EXPECT_TRUE(log.Contains("running silent"));
    }
    Source source = device->CreateSource();
    source.SetClip(SilentClip("x", 0.05f));
    source.Play();
    device->Update(kFrame);
}

TEST(DeviceLifetimeTest, SourceOutlivingItsDeviceIsHarmless) {
    Source source;
    {
        auto device = Device::Open(DeviceKind::Null);
        source = device->CreateSource();
        source.SetClip(SilentClip("x", 1.0f));
        source.Play();
    }
    // The device died with the inner scope while this source still refers to it; calls must do
    // nothing and report not playing.
    EXPECT_FALSE(source.IsPlaying());
    source.Play();
    source.PlayOneShot(SilentClip("y", 1.0f));
    EXPECT_FALSE(source.IsPlaying());
}

}  // namespace
}  // namespace engine::audio
