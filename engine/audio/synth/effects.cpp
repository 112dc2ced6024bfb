/*
 * Turns an effect name into a finished clip by running that name's recipe on a fresh Builder. A
 * recipe adds layers at absolute times from the clip start, and many then shape the whole signal
 * with saturation, level and fade passes. Table() pairs the names with recipes and clip lengths;
 * MakeEffect finds the entry, seeds the Builder from the name and the caller's seed, runs the
 * recipe and converts the signal. The table and the name list are built once on first use and stay
 * constant, so one clip's sound doesn't depend on which others were made before it.
 */
#include "engine/audio/synth/effects.h"

#include <functional>
#include <map>

#include "engine/audio/synth/dsp.h"

namespace engine::audio::synth {
namespace {

using Recipe = std::function<void(Builder&)>;

// The length is fixed here, before the recipe runs, and the recipe isn't told it. When layers in a
// recipe are moved or lengthened, check the seconds in its table row too.
struct Effect {
    float seconds;
    Recipe recipe;
};

// Shorthands for the filter argument of the layers. A q of 0.707 gives the flattest pass band,
// with no bump at the cut-off; the band-pass defaults to the slightly narrower 1.0.
constexpr FilterSpec LP(float f, float q = 0.707f) {
    return {Filter::LowPass, f, q};
}
constexpr FilterSpec HP(float f, float q = 0.707f) {
    return {Filter::HighPass, f, q};
}
constexpr FilterSpec BP(float f, float q = 1.0f) {
    return {Filter::BandPass, f, q};
}

// --- Gunshots: a supersonic crack, the body of the muzzle blast, a low thump and a
// room tail. The families differ in weight, brightness and length.

struct ShotShape {
    // The rows in Table() fill these fields by position and they are all floats, so reordering
    // them would still compile and quietly change every gun.
    float crack;      // level of the high crack
    float bodyCut;    // low-pass of the blast body
    float bodyDecay;  // seconds
    float thumpHz;    // start of the low thump's glide
    float thump;      // its level
    float tail;       // room tail level
    float tailDecay;
    float drive;  // saturation: heavier guns clip more
};

// Four layers share the start and separate by speed: the crack decays in 6 ms, the body in
// bodyDecay, the thump in 45 ms, and the tail enters 10 ms late with a slower rise. Lengths are
// multiples of the decay, so a rifle body with decay 0.05 runs 0.3 s and is nearly silent where it
// is cut.
void Gunshot(Builder& b, const ShotShape& s) {
    // Held by reference so that draws advance the Builder's own generator; a copy would leave that
    // one behind and repeat its numbers.
    Rng& r = b.rng();
    b.Click(0.0f, 0.4f, 3000.0f);
    b.Noise(0.0f, 0.05f, s.crack, {0.0003f, 0.006f}, HP(2500.0f));
    // The cut-off moves by up to 10 percent either way, so the rifle's 1800 Hz lands between 1620
    // and 1980. The draw comes from the clip's seed and is frozen into the clip, not made anew per
    // shot.
    b.Noise(0.0f, s.bodyDecay * 6, 0.9f, {0.001f, s.bodyDecay}, LP(s.bodyCut * r.Uniform(0.9f, 1.1f)));
    b.Tone(0.0f, 0.25f, s.thump, s.thumpHz, s.thumpHz * 0.35f, {0.001f, 0.045f});
    b.Noise(0.01f, s.tailDecay * 5, s.tail, {0.02f, s.tailDecay}, LP(900.0f));
    // Order matters: saturation changes the peak, so the level is set after it, and the fade comes
    // last to bring the finished signal down at its end.
    b.Saturate(s.drive).Normalize(0.95f).FadeOut(0.05f);
}

void Silenced(Builder& b) {
    b.Click(0.0f, 0.5f, 5000.0f);
    b.Noise(0.0f, 0.12f, 0.8f, {0.002f, 0.018f}, BP(1400.0f, 0.9f));
    b.Noise(0.0f, 0.2f, 0.5f, {0.001f, 0.04f}, LP(500.0f));
    // Delayed 12 ms so the metal partials stand apart from the muzzle burst.
    b.Modes(0.012f, 0.12f, {2300.0f, 3900.0f}, {1.0f, 0.6f}, {0.03f, 0.02f});  // slide
    b.Normalize(0.7f).FadeOut(0.03f);
}

// --- Handling: clicks, slides and the rattle of metal parts.

void MetalTick(Builder& b, float at, float gain, float pitch) {
    // The click keeps its default brightness whatever the pitch; pitch moves just the ringing
    // partials.
    b.Click(at, gain);
    // One factor scales the three partials, which keeps their ratios and so the metallic
    // character. At pitch 0.8 they sit at 1440, 2480 and 3760 Hz, with unchanged decay times.
    b.Modes(at, gain * 0.4f, {1800.0f * pitch, 3100.0f * pitch, 4700.0f * pitch}, {1.0f, 0.7f, 0.4f},
            {0.02f, 0.015f, 0.01f});
}

// Attack and decay both follow the length, so a scrape of 0.1 s swells for 0.04 s and then falls
// with a 0.04 s constant. That slow rise is what separates it from a tick.
void Slide(Builder& b, float at, float length, float gain, float centre) {
    b.Noise(at, length, gain, {length * 0.4f, length * 0.4f}, BP(centre, 1.5f));
}

void MagOut(Builder& b) {
    MetalTick(b, 0.0f, 0.7f, 1.0f);
    Slide(b, 0.02f, 0.12f, 0.5f, 2200.0f);
    b.Noise(0.15f, 0.06f, 0.3f, {0.002f, 0.02f}, LP(700.0f));
    b.Normalize(0.8f);
}

void MagIn(Builder& b) {
    Slide(b, 0.0f, 0.1f, 0.4f, 1800.0f);
    // The slide ends at 0.1 s; the tick and the low thud land together at 0.11 s, so the stop is
    // heard as one impact after the travel.
    MetalTick(b, 0.11f, 1.0f, 0.8f);
    b.Noise(0.11f, 0.08f, 0.5f, {0.001f, 0.02f}, LP(600.0f));
    b.Normalize(0.85f);
}

void Bolt(Builder& b) {
    MetalTick(b, 0.0f, 0.8f, 1.1f);
    Slide(b, 0.01f, 0.08f, 0.5f, 2600.0f);
    MetalTick(b, 0.14f, 1.0f, 0.9f);
    // Starts before the tick above and overlaps it, running from 0.1 to 0.15 s. Layers add, so
    // their calls need not follow the order in which they are heard.
    Slide(b, 0.1f, 0.05f, 0.4f, 2000.0f);
    b.Normalize(0.85f);
}

void ShellIn(Builder& b) {
    Slide(b, 0.0f, 0.07f, 0.4f, 1500.0f);
    MetalTick(b, 0.07f, 0.7f, 0.7f);
    b.Noise(0.07f, 0.06f, 0.4f, {0.001f, 0.015f}, LP(900.0f));
    b.Normalize(0.75f);
}

// Two strokes, each a slide whose end meets a tick: 0 to 0.12 s, then 0.2 to 0.3 s. The second is
// pitched higher, which tells the return from the pull.
void Pump(Builder& b) {
    Slide(b, 0.0f, 0.12f, 0.6f, 1200.0f);
    MetalTick(b, 0.12f, 0.9f, 0.6f);
    Slide(b, 0.2f, 0.1f, 0.6f, 1400.0f);
    MetalTick(b, 0.3f, 1.0f, 0.75f);
    b.Normalize(0.85f);
}

void Draw(Builder& b) {
    b.Noise(0.0f, 0.25f, 0.35f, {0.08f, 0.06f}, BP(900.0f, 0.7f));  // cloth
    MetalTick(b, 0.2f, 0.8f, 1.0f);
    MetalTick(b, 0.26f, 0.5f, 1.2f);
    b.Normalize(0.75f);
}

void DrawBlade(Builder& b) {
    b.Noise(0.0f, 0.3f, 0.5f, {0.12f, 0.08f}, BP(4500.0f, 2.0f));  // steel on sheath
    // The ring starts at 0.22 s, while the scrape is still dying away, so the two blend instead of
    // sounding like separate events.
    b.Modes(0.22f, 0.3f, {3400.0f, 5200.0f, 7600.0f}, {1.0f, 0.6f, 0.3f}, {0.15f, 0.1f, 0.06f});
    b.Normalize(0.7f).FadeOut(0.05f);
}

void EmptyClick(Builder& b) {
    MetalTick(b, 0.0f, 1.0f, 1.6f);
    b.Normalize(0.6f);
}

// --- Footsteps: a heel thud and a scuff; metal floors ring.

void Footstep(Builder& b, bool metal) {
    Rng& r = b.rng();
    const float heel = r.Uniform(0.0f, 0.01f);
    // Drawn relative to the heel, so the scuff follows by 30 to 60 ms and can't come first. At the
    // latest it starts at 0.07 s and ends at 0.15 s, inside the 0.2 s of a plain step.
    const float toe = heel + r.Uniform(0.03f, 0.06f);
    b.Noise(heel, 0.1f, 0.9f, {0.002f, r.Uniform(0.015f, 0.025f)}, LP(r.Uniform(280.0f, 420.0f)));
    b.Noise(toe, 0.08f, 0.35f, {0.003f, r.Uniform(0.01f, 0.02f)}, BP(r.Uniform(1500.0f, 2600.0f), 0.8f));
    if (metal) {
        // A single factor for the whole set retunes the plate while keeping its partials in
        // proportion.
        const float p = r.Uniform(0.9f, 1.15f);
        b.Modes(heel, 0.25f, {310.0f * p, 740.0f * p, 1190.0f * p, 2050.0f * p}, {1.0f, 0.7f, 0.5f, 0.3f},
                {0.09f, 0.07f, 0.05f, 0.03f});
    }
    b.Normalize(r.Uniform(0.5f, 0.6f)).FadeOut(0.02f);
}

// --- Blades.

void Swing(Builder& b, bool heavy) {
    Rng& r = b.rng();
    // The heavy swing uses fixed values and takes no draws. The light one lasts 0.26 s at most,
    // which fits its 0.3 s clip, as 0.38 s fits the heavy clip's 0.42 s.
    const float length = heavy ? 0.38f : r.Uniform(0.2f, 0.26f);
    const float peak = heavy ? 1500.0f : r.Uniform(2200.0f, 3000.0f);
    // The glide is tied to the peak: the heavy swing rises from 450 Hz to 1500 and falls to 600.
    // Its lower q gives a wider, airier band than the light swing's.
    b.Whoosh(0.0f, length, 1.0f, peak * 0.3f, peak, peak * 0.4f, heavy ? 1.2f : 2.0f);
    b.Normalize(heavy ? 0.8f : 0.65f);
}

// The numbers are positions in the surfaces array in Table(), so the two must change together.
// They differ from those of Impact, where 0 is flesh and not plain. Flesh is the default here and
// also takes numbers outside 0 to 2.
void BladeHit(Builder& b, int surface) {
    switch (surface) {
        case 0:  // plain: stone and plaster
            b.Noise(0.0f, 0.15f, 0.8f, {0.001f, 0.02f}, BP(1800.0f, 0.8f));
            b.Noise(0.0f, 0.15f, 0.6f, {0.001f, 0.03f}, LP(400.0f));
            b.Crackle(0.01f, 0.1f, 0.3f, 200.0f, {0.0f, 0.04f}, HP(3000.0f));
            break;
        case 1:  // wood
            b.Click(0.0f, 0.5f, 2000.0f);
            b.Modes(0.0f, 0.7f, {420.0f, 910.0f, 1580.0f}, {1.0f, 0.5f, 0.3f}, {0.04f, 0.025f, 0.015f});
            b.Noise(0.0f, 0.1f, 0.3f, {0.001f, 0.02f}, BP(800.0f));
            break;
        case 2:  // metal
            b.Click(0.0f, 0.6f, 4000.0f);
            // With a longest decay of 0.25 s this rings far beyond the other surfaces, which is
            // why Table() gives metal a 0.9 s clip and the rest 0.3 s.
            b.Modes(0.0f, 0.5f, {1230.0f, 2870.0f, 4310.0f, 6120.0f}, {1.0f, 0.8f, 0.5f, 0.3f},
                    {0.25f, 0.18f, 0.12f, 0.08f});
            break;
        default:  // flesh
            b.Noise(0.0f, 0.2f, 1.0f, {0.002f, 0.04f}, LP(350.0f));
            b.Noise(0.0f, 0.15f, 0.4f, {0.004f, 0.03f}, BP(900.0f, 0.6f));
            b.Tone(0.0f, 0.12f, 0.5f, 110.0f, 60.0f, {0.002f, 0.03f});
            break;
    }
    b.Normalize(0.85f).FadeOut(0.03f);
}

// --- Bullet impacts.

void Impact(Builder& b, int surface) {
    Rng& r = b.rng();
    switch (surface) {
        case 0:  // flesh
            b.Noise(0.0f, 0.12f, 1.0f, {0.001f, r.Uniform(0.02f, 0.03f)}, LP(r.Uniform(300.0f, 450.0f)));
            b.Noise(0.0f, 0.08f, 0.3f, {0.001f, 0.01f}, BP(1200.0f, 0.7f));
            break;
        // The braces give p its own scope. Without them, jumping to a later case would cross its
        // initialisation, which doesn't compile.
        case 1: {  // metal: a hard tick and a ricochet that falls in pitch
            b.Click(0.0f, 0.8f, 5000.0f);
            const float p = r.Uniform(0.85f, 1.2f);
            b.Modes(0.0f, 0.35f, {1850.0f * p, 3300.0f * p, 5100.0f * p}, {1.0f, 0.6f, 0.4f},
                    {0.12f, 0.08f, 0.05f});
            // About seven seeds in ten get the ricochet. The choice is made while the clip is
            // built, so a given clip either has it at every playback or lacks it. It shares p with
            // the ring, so both shift together.
            if (r.Uniform(0.0f, 1.0f) < 0.7f)
                b.Tone(0.01f, 0.35f, 0.12f, 3200.0f * p, 1800.0f * p, {0.02f, 0.12f});
            break;
        }
        case 2:  // wood
            b.Click(0.0f, 0.5f, 2500.0f);
            // A braced list is evaluated left to right, so the lower partial takes the first draw.
            b.Modes(0.0f, 0.6f, {r.Uniform(480.0f, 620.0f), r.Uniform(1050.0f, 1250.0f)}, {1.0f, 0.4f},
                    {0.035f, 0.02f});
            b.Crackle(0.005f, 0.06f, 0.25f, 300.0f, {0.0f, 0.03f}, BP(2500.0f));
            break;
        default:  // concrete: crack and falling grit
            b.Noise(0.0f, 0.04f, 0.9f, {0.0003f, 0.005f}, HP(1800.0f));
            b.Noise(0.0f, 0.1f, 0.5f, {0.001f, 0.02f}, LP(600.0f));
            b.Crackle(0.02f, 0.25f, 0.35f, 120.0f, {0.0f, 0.08f}, HP(3500.0f));
            break;
    }
    b.Normalize(r.Uniform(0.6f, 0.75f)).FadeOut(0.03f);
}

// --- Grenades.

void Explosion(Builder& b) {
    b.Noise(0.0f, 0.05f, 1.0f, {0.0005f, 0.01f}, HP(1500.0f));
    b.Tone(0.0f, 1.2f, 1.0f, 70.0f, 28.0f, {0.004f, 0.35f});
    b.Noise(0.0f, 2.6f, 1.0f, {0.003f, 0.4f}, LP(1500.0f));
    // With a decay of 0.7 s this layer still has about 2 percent of its level at the 2.6 s end;
    // the long fade hides that cut.
    b.Noise(0.0f, 2.6f, 0.8f, {0.01f, 0.7f}, LP(250.0f));
    b.Crackle(0.05f, 1.6f, 0.3f, 60.0f, {0.05f, 0.5f}, HP(2500.0f));
    b.Saturate(2.5f).Normalize(0.98f).FadeOut(0.4f);
}

void FlashBang(Builder& b) {
    b.Noise(0.0f, 0.06f, 1.0f, {0.0003f, 0.008f}, HP(2000.0f));
    b.Tone(0.0f, 0.4f, 0.8f, 110.0f, 45.0f, {0.002f, 0.08f});
    b.Noise(0.0f, 0.8f, 0.7f, {0.002f, 0.12f}, LP(2500.0f));
    b.Saturate(3.0f).Normalize(0.95f).FadeOut(0.1f);
}

void FlashRing(Builder& b) {
    // The whine left in the ears: a steady high tone that swells in and slowly dies.
    b.Tone(0.0f, 3.0f, 0.35f, 3520.0f, 3480.0f, {0.25f, 1.0f});
    // A quieter partial about an octave above the main tone. Both glide down slightly, which keeps
    // the whine from sounding like a test signal.
    b.Tone(0.0f, 3.0f, 0.08f, 7040.0f, 6990.0f, {0.3f, 0.8f});
    b.Noise(0.0f, 3.0f, 0.04f, {0.2f, 0.9f}, BP(3500.0f, 4.0f));
    b.Normalize(0.45f).FadeOut(0.5f);
}

void SmokeHiss(Builder& b) {
    b.Click(0.0f, 0.6f, 3000.0f);
    // The 1.4 s decay leaves the hiss clearly audible at the end of the clip, so the 0.6 s fade
    // does the real work of ending it.
    b.Noise(0.02f, 3.0f, 0.8f, {0.25f, 1.4f}, HP(2500.0f));
    b.Noise(0.02f, 3.0f, 0.3f, {0.3f, 1.2f}, BP(900.0f, 0.6f));
    b.Normalize(0.6f).FadeOut(0.6f);
}

void Pin(Builder& b) {
    b.Modes(0.0f, 0.4f, {2950.0f, 4620.0f, 6800.0f}, {1.0f, 0.7f, 0.4f}, {0.08f, 0.05f, 0.04f});
    b.Click(0.0f, 0.6f, 3000.0f);
    MetalTick(b, 0.09f, 0.6f, 1.3f);  // the spoon lets go
    b.Normalize(0.7f).FadeOut(0.02f);
}

void Throw(Builder& b) {
    b.Noise(0.0f, 0.15f, 0.3f, {0.05f, 0.05f}, BP(700.0f, 0.7f));
    b.Whoosh(0.05f, 0.25f, 1.0f, 500.0f, 1600.0f, 600.0f, 1.5f);
    b.Normalize(0.6f);
}

void Bounce(Builder& b) {
    Rng& r = b.rng();
    const float p = r.Uniform(0.85f, 1.15f);
    b.Noise(0.0f, 0.08f, 0.7f, {0.001f, 0.015f}, LP(600.0f));
    // One draw retunes the body of the grenade for this clip; the thud above stays the same.
    b.Modes(0.0f, 0.4f, {720.0f * p, 1610.0f * p, 2790.0f * p}, {1.0f, 0.5f, 0.3f}, {0.06f, 0.04f, 0.03f});
    b.Normalize(r.Uniform(0.55f, 0.7f)).FadeOut(0.02f);
}

// --- Interface.

void Blip(Builder& b, float at, float freq, float length, float gain) {
    b.Tone(at, length, gain, freq, freq, {0.002f, length * 0.35f});
}

void Chime(Builder& b, float freq, float gain) {
    // For 1760 Hz the partials are 1760, 3520 and about 5298. The third is slightly off a true
    // multiple, and higher ones die sooner, as in a struck bell.
    b.Modes(0.0f, gain, {freq, freq * 2.0f, freq * 3.01f}, {1.0f, 0.35f, 0.15f}, {0.12f, 0.07f, 0.04f});
}

}  // namespace

namespace {

// Built by the lambda on the first call and kept for the program's life, so references and
// iterators into it stay valid. Being a map, it is ordered by name, which fixes the order of
// EffectNames().
const std::map<std::string, Effect>& Table() {
    static const std::map<std::string, Effect> table = [] {
        std::map<std::string, Effect> t;
        auto shot = [&](const char* name, float seconds, ShotShape shape) {
            // The shape is captured by value because the recipe outlives this call and its
            // parameters.
            t[name] = {seconds, [shape](Builder& b) { Gunshot(b, shape); }};
        };
        // Seconds, then: crack, body cut-off, body decay, thump start, thump, tail, tail decay, drive.
        shot("Shot_Rifle", 0.7f, {0.8f, 1800.f, 0.05f, 150.f, 0.7f, 0.25f, 0.14f, 2.0f});
        shot("Shot_MachineGun", 0.8f, {0.7f, 1400.f, 0.06f, 120.f, 0.9f, 0.3f, 0.16f, 2.4f});
        shot("Shot_SMG", 0.45f, {0.6f, 2600.f, 0.03f, 180.f, 0.45f, 0.18f, 0.08f, 1.6f});
        shot("Shot_Shotgun", 1.0f, {0.6f, 1100.f, 0.09f, 95.f, 1.0f, 0.35f, 0.22f, 2.8f});
        shot("Shot_Sniper", 1.4f, {1.0f, 1500.f, 0.07f, 110.f, 1.0f, 0.35f, 0.32f, 2.6f});
        shot("Shot_Pistol", 0.5f, {0.7f, 2400.f, 0.035f, 170.f, 0.5f, 0.2f, 0.09f, 1.8f});
        t["Shot_Silenced"] = {0.3f, Silenced};

        t["Reload_MagOut"] = {0.3f, MagOut};
        t["Reload_MagIn"] = {0.3f, MagIn};
        t["Reload_Bolt"] = {0.3f, Bolt};
        t["Reload_ShellIn"] = {0.2f, ShellIn};
        t["Reload_Pump"] = {0.45f, Pump};
        t["Draw"] = {0.4f, Draw};
        t["Draw_Blade"] = {0.5f, DrawBlade};
        t["Empty_Click"] = {0.08f, EmptyClick};

        // The eight variants have the same recipe; the number in the name alters the hash and so
        // the seed, and that alone makes them differ. Raising the count leaves existing clips
        // unchanged.
        for (int i = 0; i < 8; ++i) {
            t["Foot_Plain_" + std::to_string(i)] = {0.2f, [](Builder& b) { Footstep(b, false); }};
            t["Foot_Metal_" + std::to_string(i)] = {0.35f, [](Builder& b) { Footstep(b, true); }};
        }

        for (int i = 0; i < 3; ++i)
            t["Blade_Swing_" + std::to_string(i)] = {0.3f, [](Builder& b) { Swing(b, false); }};
        t["Blade_Swing_Heavy"] = {0.42f, [](Builder& b) { Swing(b, true); }};
        const char* surfaces[] = {"Plain", "Wood", "Metal", "Flesh"};
        // The index does double duty: it picks the name and is captured by value as the surface
        // for BladeHit.
        for (int s = 0; s < 4; ++s)
            t[std::string("Blade_Hit_") + surfaces[s]] = {s == 2 ? 0.9f : 0.3f,
                                                          [s](Builder& b) { BladeHit(b, s); }};

        const char* impacts[] = {"Flesh", "Metal", "Wood", "Concrete"};
        // Here metal is index 1, and its clips get 0.5 s to hold the ricochet, which can last
        // until 0.36 s.
        for (int s = 0; s < 4; ++s)
            for (int i = 0; i < 3; ++i)
                t[std::string("Impact_") + impacts[s] + "_" + std::to_string(i)] = {
                    s == 1 ? 0.5f : 0.3f, [s](Builder& b) { Impact(b, s); }};

        t["Explosion"] = {2.6f, Explosion};
        t["Flashbang_Bang"] = {0.9f, FlashBang};
        t["Flashbang_Ring"] = {3.0f, FlashRing};
        t["Smoke_Hiss"] = {3.0f, SmokeHiss};
        t["Grenade_Pin"] = {0.3f, Pin};
        t["Grenade_Throw"] = {0.35f, Throw};
        for (int i = 0; i < 3; ++i) t["Grenade_Bounce_" + std::to_string(i)] = {0.25f, Bounce};

        t["UI_Click"] = {0.06f, [](Builder& b) {
                             Blip(b, 0.0f, 1250.0f, 0.05f, 0.5f);
                             b.Click(0.0f, 0.3f);
                         }};
        t["UI_Hover"] = {0.04f, [](Builder& b) { Blip(b, 0.0f, 880.0f, 0.035f, 0.25f); }};
        // The second note starts just as the first stops, and the rise in pitch signals yes;
        // UI_Back uses the same timing with a fall.
        t["UI_Confirm"] = {0.2f, [](Builder& b) {
                               Blip(b, 0.0f, 988.0f, 0.08f, 0.45f);
                               Blip(b, 0.08f, 1319.0f, 0.11f, 0.45f);
                           }};
        t["UI_Back"] = {0.2f, [](Builder& b) {
                            Blip(b, 0.0f, 1175.0f, 0.08f, 0.4f);
                            Blip(b, 0.08f, 784.0f, 0.11f, 0.4f);
                        }};
        // Two close tones beat against each other, 13 times a second at first and 10 at the end,
        // for a rough buzz. Saturation adds to the roughness.
        t["UI_Error"] = {0.25f, [](Builder& b) {
                             b.Tone(0.0f, 0.22f, 0.25f, 220.0f, 200.0f, {0.005f, 0.1f});
                             b.Tone(0.0f, 0.22f, 0.2f, 233.0f, 210.0f, {0.005f, 0.1f});
                             b.Saturate(1.5f);
                         }};
        t["Kill_Confirm"] = {0.45f, [](Builder& b) {
                                 Chime(b, 1760.0f, 0.5f);
                                 b.Click(0.0f, 0.3f);
                             }};
        t["Kill_Confirm_Headshot"] = {
            0.55f, [](Builder& b) {
                b.Click(0.0f, 0.5f, 6000.0f);
                Chime(b, 2093.0f, 0.45f);
                // A second, higher note 60 ms in sets the headshot apart from the plain confirm.
                b.Modes(0.06f, 0.3f, {2637.0f, 5274.0f}, {1.0f, 0.3f}, {0.12f, 0.06f});
            }};
        t["Hit_Marker"] = {0.06f, [](Builder& b) {
                               b.Click(0.0f, 0.8f, 5000.0f);
                               Blip(b, 0.0f, 3000.0f, 0.04f, 0.2f);
                           }};
        t["Spray"] = {0.7f, [](Builder& b) {
                          b.Click(0.0f, 0.4f);
                          b.Noise(0.01f, 0.65f, 0.7f, {0.04f, 0.25f}, HP(3500.0f));
                          b.Normalize(0.5f).FadeOut(0.1f);
                      }};
        return t;
    }();
    return table;
}

}  // namespace

const std::vector<std::string>& EffectNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [name, effect] : Table()) n.push_back(name);
        return n;
    }();
    return names;
}

// The name hash is mixed with the caller's seed by xor, so a new seed changes the random draws
// across the set, while adding or removing an effect leaves the others alone. Renaming one changes
// its sound.
ClipPtr MakeEffect(const std::string& name, uint64_t seed) {
    auto it = Table().find(name);
    // Checked before any work, so an unknown name costs one lookup.
    if (it == Table().end()) return nullptr;
    Builder b(it->second.seconds, HashName(name) ^ seed);
    it->second.recipe(b);
    return b.ToClip(name);
}

// Clips come back in the order of EffectNames(), so the same position in both lists refers to the
// same effect. The names come from the table itself, so each lookup succeeds.
std::vector<ClipPtr> MakeAllEffects(uint64_t seed) {
    std::vector<ClipPtr> clips;
    clips.reserve(Table().size());
    for (const auto& name : EffectNames()) clips.push_back(MakeEffect(name, seed));
    return clips;
}

}  // namespace engine::audio::synth
