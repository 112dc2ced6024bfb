/*
 * Checks the synthesised sound effects and the library that serves them by name. The first tests
 * read raw samples for loudness, clipping, length and a quiet ending, and check that the seed
 * decides the sound. The library test then looks clips up by full name and by numbered prefix.
 * Those strings are the contract with the code that asks for sounds, so renaming an effect breaks
 * it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/audio/clip_library.h"
#include "engine/audio/synth/effects.h"

namespace engine::audio {
namespace {

TEST(EffectsTest, EveryEffectIsAudibleAndUnclipped) {
    const std::vector<ClipPtr> clips = synth::MakeAllEffects();
    // One clip for each listed name, so neither list can grow without the other.
    ASSERT_EQ(clips.size(), synth::EffectNames().size());
    for (const ClipPtr& clip : clips) {
        ASSERT_NE(clip, nullptr);
        // Adds the clip's name to any failure reported inside this loop pass.
        SCOPED_TRACE(clip->Name());
        EXPECT_GT(clip->Length(), 0.02f);
        EXPECT_LT(clip->Length(), 4.0f);
        int peak = 0;
        size_t railed = 0;
        for (int16_t s : clip->Samples()) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            // Widening to int lets -32768 become 32768, so both rails count. Up to three railed
            // samples per clip are accepted.
            railed += std::abs(static_cast<int>(s)) >= 32767 ? 1 : 0;
        }
        EXPECT_GT(peak, 3000) << "too quiet";
        EXPECT_LT(railed, 4u) << "clipped";
        // Ends quietly, so a cut-off never clicks.
        EXPECT_LT(std::abs(static_cast<int>(clip->Samples().back())), 2000);
    }
}

TEST(EffectsTest, SameSeedSameSoundOtherSeedOtherSound) {
    for (const char* name : {"Shot_Rifle", "Foot_Metal_3", "Explosion"}) {
        // No seed is passed for the first two, so they must match sample for sample.
        ClipPtr a = synth::MakeEffect(name);
        ClipPtr b = synth::MakeEffect(name);
        ClipPtr c = synth::MakeEffect(name, 12345);
        EXPECT_EQ(a->Samples(), b->Samples()) << name;
        EXPECT_NE(a->Samples(), c->Samples()) << name;
    }
    // Variations of one sound differ from each other.
    EXPECT_NE(synth::MakeEffect("Foot_Plain_0")->Samples(), synth::MakeEffect("Foot_Plain_1")->Samples());
    EXPECT_EQ(synth::MakeEffect("No_Such_Effect"), nullptr);
}

TEST(ClipLibraryTest, FindsByNameAndPrefix) {
    ClipLibrary library = ClipLibrary::WithEffects();
    EXPECT_EQ(library.Size(), synth::EffectNames().size());
    for (const char* name :
         {"Shot_Rifle", "Shot_MachineGun", "Shot_SMG", "Shot_Shotgun", "Shot_Sniper", "Shot_Pistol",
          "Shot_Silenced", "Reload_MagOut", "Reload_MagIn", "Reload_Bolt", "Draw", "Empty_Click", "Explosion",
          "Flashbang_Ring", "Smoke_Hiss", "Grenade_Pin", "Grenade_Throw", "UI_Click", "Kill_Confirm"}) {
        ClipPtr clip = library.Find(name);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(clip->Name(), name);
    }
    // Find matches whole names, so a bare prefix finds nothing.
    EXPECT_EQ(library.Find("Shot_"), nullptr);
    EXPECT_EQ(library.Find(""), nullptr);

    // Footsteps are picked by index 0..6 of a set.
    for (const char* set : {"Foot_Plain_", "Foot_Metal_"}) {
        const std::vector<ClipPtr> steps = library.WithPrefix(set);
        ASSERT_GE(steps.size(), 7u) << set;
        // WithPrefix must return the set in number order, because position i has to be the clip
        // whose name ends in i.
        for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i]->Name(), set + std::to_string(i));
    }
    // Blade hits in the order the melee code indexes them: plain, wood, metal, flesh.
    for (const char* hit : {"Blade_Hit_Plain", "Blade_Hit_Wood", "Blade_Hit_Metal", "Blade_Hit_Flesh"})
        EXPECT_TRUE(library.Contains(hit)) << hit;
    EXPECT_EQ(library.WithPrefix("Impact_Concrete_").size(), 3u);

    // Adding under a name already present replaces that clip, and a null clip is ignored, so the
    // size is unchanged at the end.
    library.Add(MakeClip("Draw", {1, 2, 3}, 8000));
    EXPECT_EQ(library.Find("Draw")->SampleCount(), 3u);
    library.Add(nullptr);
    EXPECT_EQ(library.Size(), synth::EffectNames().size());
}

}  // namespace
}  // namespace engine::audio
