/*
 * Runs sources against an OpenAL device in real time, so the tests must wait for sound to finish
 * instead of just stepping a simulated clock. The fixture opens the device and skips the test if
 * the silent fallback comes back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/device.h"

namespace engine::audio {
namespace {

// OpenAL Soft's "null" backend mixes in real time without a sound card, so the real
// code path runs everywhere and never makes a noise.
class OpenALTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        // OpenAL Soft reads the driver choice from the environment as it starts up, so the
        // variable has to be set before this call.
        device = Device::Open(DeviceKind::OpenAL);
        if (device->IsNull()) GTEST_SKIP() << "no OpenAL device could be opened";
    }
    std::unique_ptr<Device> device;
};

TEST_F(OpenALTest, PlaysAClipToItsEnd) {
    EXPECT_NE(device->Name().find("openal"), std::string::npos);
    // 2205 samples at 22050 Hz last 0.1 s.
    std::vector<int16_t> samples(2205);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i % 50) * 400 - 10000);
    Source source = device->CreateSource();
    source.SetClip(MakeClip("buzz", samples, 22050));
    source.SetSpatialBlend(1.0f);
    // A distance of 5 from the origin gives the gain of 0.2 expected below.
    source.SetPosition({3.0f, 0.0f, 4.0f});
    device->SetListenerOrientation({0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
    source.Play();
    source.PlayOneShot(MakeClip("tick", std::vector<int16_t>(441, 1000), 22050));
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FLOAT_EQ(source.EffectiveGain(), 0.2f);

    // The deadline keeps a stuck voice from hanging the run.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (source.IsPlaying() && std::chrono::steady_clock::now() < giveUp) {
        device->Update(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(source.IsPlaying());
    device->Update(0.01f);
    EXPECT_EQ(device->PlayingVoices(), 0);
}

TEST_F(OpenALTest, PauseHoldsAndStopEnds) {
    Source source = device->CreateSource();
    source.SetClip(MakeClip("long", std::vector<int16_t>(44100, 500), 22050));
    // Looping keeps the clip from running out between the checks.
    source.SetLoop(true);
    source.Play();
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    source.UnPause();
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    device->PlayClipAtPoint(MakeClip("p", std::vector<int16_t>(100, 10), 22050), {1.0f, 2.0f, 3.0f});
}

}  // namespace
}  // namespace engine::audio
