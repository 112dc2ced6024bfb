/*
 * Drives the audio components through whole engine frames on the silent null device, so playback
 * advances by simulated time and needs no sound card. The fixture resets the engine, installs the
 * null device, and resets again after the test. Tests put components on scene objects, step a
 * known number of frames, and then read the state of the component or the number of voices on the
 * device. Other tests cover what scene loading relies on: creation by name, clip lookup, and
 * fields that do not parse.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/audio/components.h"
#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/serialize.h"
#include "engine/core/transform.h"

namespace engine::audio {
namespace {

// Fifty frames make one simulated second, and the frame counts below follow from that: a 0.5 s
// clip lasts 25 frames.
constexpr float kFrame = 0.02f;

class AudioComponentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Reset();
        AudioSystem::Install(DeviceKind::Null);
    }
    void TearDown() override { Engine::Reset(); }

    // At 1000 samples a second the sample count equals milliseconds, so Clip(0.5f) holds 500 zero
    // samples.
    static ClipPtr Clip(float seconds) {
        return MakeClip("c", std::vector<int16_t>(static_cast<size_t>(seconds * 1000)), 1000);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Get().Frame(kFrame);
    }
};

TEST_F(AudioComponentTest, VoiceSourcePlaysForTheClipLengthInEngineFrames) {
    GameObject* soldier = ActiveScene().CreateGameObject("Soldier");
    auto* voice = soldier->AddComponent<AudioSource>();
    voice->PlayOneShot(Clip(0.5f));
    EXPECT_TRUE(voice->isPlaying());
    // 24 frames reach 0.48 s and two more reach 0.52 s. Frame 25 would land right on the clip's
    // end, where float rounding could decide the result.
    Frames(24);
    EXPECT_TRUE(voice->isPlaying());
    Frames(2);
    EXPECT_FALSE(voice->isPlaying());
}

TEST_F(AudioComponentTest, SourceFollowsItsObjectAndTheListenerItsCamera) {
    GameObject* camera = ActiveScene().CreateGameObject("Main Camera");
    camera->AddComponent<AudioListener>();
    GameObject* bomb = ActiveScene().CreateGameObject("Grenade");
    auto* source = bomb->AddComponent<AudioSource>();
    // Full blend makes the gain near radius over distance: 2/2 gives 1, 2/20 gives 0.1, and with
    // the camera moved to z = 12 the distance is 8, giving 0.25. A frame runs after each move,
    // before the gain is read.
    source->set_spatialBlend(1.0f);
    source->set_minDistance(2.0f);
    source->set_maxDistance(100.0f);
    source->set_clip(Clip(5.0f));
    bomb->transform()->set_position({0.0f, 0.0f, 2.0f});
    source->Play();
    Frames(1);
    EXPECT_FLOAT_EQ(source->effectiveGain(), 1.0f);

    bomb->transform()->set_position({0.0f, 0.0f, 20.0f});
    Frames(1);
    EXPECT_FLOAT_EQ(source->effectiveGain(), 0.1f);

    camera->transform()->set_position({0.0f, 0.0f, 12.0f});
    Frames(1);
    EXPECT_FLOAT_EQ(source->effectiveGain(), 0.25f);

    // The volume is static, so it belongs to no single listener object.
    AudioListener::set_volume(0.5f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.5f);
}

TEST_F(AudioComponentTest, DisabledSourcesStopAndRefuseToPlay) {
    GameObject* go = ActiveScene().CreateGameObject("Speaker");
    auto* source = go->AddComponent<AudioSource>();
    source->set_clip(Clip(3.0f));
    source->set_loop(true);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    // Deactivating the object stops its source at once, with no frame in between.
    go->SetActive(false);
    EXPECT_FALSE(source->isPlaying());

    LogCapture log;
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(log.Contains("Can not play a disabled audio source"));

    // Set while the object is still inactive, so that the activation on the next line is what
    // starts playback.
    source->set_playOnAwake(true);
    go->SetActive(true);  // plays on enable
    EXPECT_TRUE(source->isPlaying());

    ActiveScene().Destroy(go);
    // The clip loops and would not run out by itself, so a count of zero shows that destroying the
    // object released its voice.
    Frames(1);
    EXPECT_EQ(AudioSystem::Get().device().PlayingVoices(), 0);
}

TEST_F(AudioComponentTest, SceneFieldsNameClipsFromTheLibrary) {
    ComponentRegistry& registry = ComponentRegistry::Get();
    ASSERT_TRUE(registry.Has("AudioSource"));
    ASSERT_TRUE(registry.Has("AudioListener"));
    // Creates the component from its type name, with no owning object, and the cast proves that
    // the name maps to the right class.
    auto component = registry.Create("AudioSource");
    auto* source = dynamic_cast<AudioSource*>(component.get());
    ASSERT_NE(source, nullptr);

    SceneLoadContext ctx(ActiveScene());
    LogCapture log;
    source->Deserialize(nlohmann::json::parse(R"({"clip": "Smoke_Hiss", "loop": true, "volume": 0.4,
        "pitch": 1.5, "spatialBlend": 1, "minDistance": 3, "maxDistance": 60, "playOnAwake": true})"),
                        ctx);
    ASSERT_NE(source->clip(), nullptr);
    EXPECT_EQ(source->clip()->Name(), "Smoke_Hiss");
    EXPECT_TRUE(source->loop());
    EXPECT_FLOAT_EQ(source->volume(), 0.4f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    EXPECT_FLOAT_EQ(source->maxDistance(), 60.0f);
    EXPECT_FALSE(log.Contains("no clip"));

    nlohmann::json out;
    source->Serialize(out);
    EXPECT_EQ(out["clip"], "Smoke_Hiss");

    // Loads into the same component again. An unknown clip name clears the clip that was set
    // before and logs it, whereas the mistyped volume leaves 0.4 in place.
    source->Deserialize(nlohmann::json::parse(R"({"clip": "Not_A_Clip", "volume": "loud"})"), ctx);
    EXPECT_EQ(source->clip(), nullptr);
    EXPECT_FLOAT_EQ(source->volume(), 0.4f);  // a field of the wrong kind keeps its value
    EXPECT_TRUE(log.Contains("audio: no clip named Not_A_Clip"));

    // The result keeps one slot per array entry, with null for an unknown name or a non-string,
    // because dropping entries would shift the index of the clips after them.
    const auto hits = ReadClips(nlohmann::json::parse(R"({"KinfeHitClip":
        ["Blade_Hit_Plain", "Missing", "Blade_Hit_Metal", 7]})"),
                                "KinfeHitClip");
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0]->Name(), "Blade_Hit_Plain");
    EXPECT_EQ(hits[1], nullptr);
    EXPECT_EQ(hits[2]->Name(), "Blade_Hit_Metal");
    EXPECT_EQ(hits[3], nullptr);
}

TEST_F(AudioComponentTest, ClonedSourceKeepsSettingsButNotPlayback) {
    GameObject* go = ActiveScene().CreateGameObject("Gun");
    auto* source = go->AddComponent<AudioSource>();
    source->set_clip(Clip(2.0f));
    source->set_volume(0.3f);
    source->Play();
    // The copy shares the clip pointer but owns no running sound, and making it must not disturb
    // the original.
    AudioSource copy(*source);
    EXPECT_FLOAT_EQ(copy.volume(), 0.3f);
    EXPECT_EQ(copy.clip(), source->clip());
    EXPECT_FALSE(copy.isPlaying());
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioComponentTest, ClipAtPointNeedsNoObject) {
    AudioSource::PlayClipAtPoint(Clip(0.1f), {5.0f, 0.0f, 0.0f});
    EXPECT_EQ(AudioSystem::Get().device().PlayingVoices(), 1);
    // 0.1 s is five frames; the sixth leaves room for rounding.
    Frames(6);
    EXPECT_EQ(AudioSystem::Get().device().PlayingVoices(), 0);
}

TEST_F(AudioComponentTest, BadVoiceTableKeepsTheLibrary) {
    LogCapture log;
    const size_t before = AudioSystem::Get().clips().Size();
    // A failed load reports false and logs, and the clips already in the library stay.
    EXPECT_FALSE(AudioSystem::Get().LoadVoices("no-such-table.json", {}));
    EXPECT_EQ(AudioSystem::Get().clips().Size(), before);
    EXPECT_TRUE(log.Contains("voice table"));
}

}  // namespace
}  // namespace engine::audio
