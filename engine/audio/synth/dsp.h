#pragma once
// Small sound-design toolkit: a seeded generator, filters, envelopes and layers that add
// into a float signal, and conversion to a clip. Every sound effect of the game is built
// from these at start-up.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine::audio::synth {

constexpr int kEffectRate = 44100;

using Signal = std::vector<float>;

// splitmix64: tiny, fast and the same on every platform.
class Rng {
  public:
    explicit Rng(uint64_t seed) : state_(seed) {}
    uint64_t Next();
    float Uniform(float lo, float hi);  // both ends included
    float Bipolar() { return Uniform(-1.0f, 1.0f); }
    int Range(int lo, int hiExclusive);

  private:
    uint64_t state_;
};

// FNV-1a, so a clip's seed depends on its name only, not on build order.
uint64_t HashName(std::string_view name);

struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1 = 0, z2 = 0;
    static Biquad LowPass(float freq, float q, int rate);
    static Biquad HighPass(float freq, float q, int rate);
    static Biquad BandPass(float freq, float q, int rate);
    float Process(float x) {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    void SetCoefficients(const Biquad& other);  // keeps the state, for swept filters
};

enum class Filter { None, LowPass, HighPass, BandPass };

struct FilterSpec {
    Filter type = Filter::None;
    float freq = 1000.0f;
    float q = 0.707f;
};

// Attack rises linearly over `attack` seconds, then the level falls as exp(-t / decay).
struct Envelope {
    float attack = 0.001f;
    float decay = 0.1f;
    float At(float t) const;
};

class Builder {
  public:
    Builder(float seconds, uint64_t seed, int rate = kEffectRate);

    Rng& rng() { return rng_; }
    int rate() const { return rate_; }
    Signal& signal() { return signal_; }

    // Filtered noise under an envelope, from `start` for `length` seconds.
    Builder& Noise(float start, float length, float gain, Envelope env, FilterSpec filter = {});
    // Noise through a band-pass whose centre glides from `f0` through `fPeak` (at the
    // middle) to `f1`, with a bell-shaped level: the whoosh of a swing or a throw.
    Builder& Whoosh(float start, float length, float gain, float f0, float fPeak, float f1, float q);
    // A sine gliding exponentially from `f0` to `f1` over `length`.
    Builder& Tone(float start, float length, float gain, float f0, float f1, Envelope env);
    // Inharmonic partials (metal, glass, wood resonances): frequencies, relative gains
    // and decay times.
    Builder& Modes(float start, float gain, const std::vector<float>& freqs, const std::vector<float>& gains,
                   const std::vector<float>& decays);
    // A two-millisecond tick.
    Builder& Click(float start, float gain, float brightness = 4000.0f);
    // Sparse random grains (debris, crackle).
    Builder& Crackle(float start, float length, float gain, float grainsPerSecond, Envelope env,
                     FilterSpec filter);

    // Whole-signal passes.
    Builder& Filtered(FilterSpec filter);
    Builder& Saturate(float drive);
    Builder& FadeOut(float seconds);
    Builder& Normalize(float peak);

    ClipPtr ToClip(std::string name) const;

  private:
    size_t Index(float seconds) const;
    Signal signal_;
    Rng rng_;
    int rate_;
};

// Float samples in [-1, 1] to a 16-bit clip.
ClipPtr ToClip(std::string name, const Signal& signal, int rate);

}  // namespace engine::audio::synth
