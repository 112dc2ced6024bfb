/*
 * Synthesises sounds as float samples and turns them into 16-bit clips. A Builder fixes its buffer
 * length at construction; the generators add into that buffer from a given start time, so layers
 * mix, while Filtered, Saturate, FadeOut and Normalize rewrite everything laid down so far, which
 * makes call order part of the result. Random values come from one seeded generator, so the same
 * seed with the same calls in the same order gives the same sound. ToClip comes last and leaves
 * the buffer unchanged.
 */
#include "engine/audio/synth/dsp.h"

#include <algorithm>
#include <cmath>

namespace engine::audio::synth {
namespace {

constexpr float kPi = 3.14159265358979f;

// Computes the coefficients for one filter kind. The frequency is held between 10 Hz and 95% of
// half the sample rate, so at 44100 Hz the top is 20947.5, and the floor on q keeps the division
// finite. Everything is divided by a0 at the end, so a0 itself need not be stored.
Biquad Make(float freq, float q, int rate, int kind) {
    const float nyquist = rate * 0.5f;
    const float f = std::clamp(freq, 10.0f, nyquist * 0.95f);
    const float w = 2.0f * kPi * f / rate;
    const float cw = std::cos(w);
    const float alpha = std::sin(w) / (2.0f * std::max(q, 0.05f));
    float b0, b1, b2;
    switch (kind) {
        case 0:  // low-pass
            b0 = (1 - cw) / 2;
            b1 = 1 - cw;
            b2 = (1 - cw) / 2;
            break;
        case 1:  // high-pass
            b0 = (1 + cw) / 2;
            b1 = -(1 + cw);
            b2 = (1 + cw) / 2;
            break;
        default:  // band-pass, 0 dB peak
            b0 = alpha;
            b1 = 0;
            b2 = -alpha;
            break;
    }
    const float a0 = 1 + alpha;
    Biquad bq;
    bq.b0 = b0 / a0;
    bq.b1 = b1 / a0;
    bq.b2 = b2 / a0;
    bq.a1 = -2 * cw / a0;
    bq.a2 = (1 - alpha) / a0;
    return bq;
}

Biquad FromSpec(const FilterSpec& spec, int rate) {
    switch (spec.type) {
        case Filter::LowPass:
            return Biquad::LowPass(spec.freq, spec.q, rate);
        case Filter::HighPass:
            return Biquad::HighPass(spec.freq, spec.q, rate);
        case Filter::BandPass:
            return Biquad::BandPass(spec.freq, spec.q, rate);
        case Filter::None:
            break;
    }
    return Biquad{};
}

}  // namespace

// SplitMix64: the state moves by a fixed step and only the returned copy is scrambled, so a seed
// replays its exact sequence.
uint64_t Rng::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The top 53 bits fit a double exactly. Dividing by the largest such value makes both ends
// reachable: 0 gives `lo` and the maximum gives `hi`.
float Rng::Uniform(float lo, float hi) {
    const double unit = static_cast<double>(Next() >> 11) / static_cast<double>((1ull << 53) - 1);
    return static_cast<float>(lo + (hi - lo) * unit);
}

// For 2 and 5 the remainder is 0 to 2, giving 2, 3 or 4. An empty range returns `lo` without
// drawing a number, so the sequence does not advance.
int Rng::Range(int lo, int hiExclusive) {
    if (hiExclusive <= lo) return lo;
    return lo + static_cast<int>(Next() % static_cast<uint64_t>(hiExclusive - lo));
}

// 64-bit FNV-1a. Reading bytes as unsigned keeps characters above 127 from being sign-extended
// into the hash.
uint64_t HashName(std::string_view name) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : name) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

Biquad Biquad::LowPass(float freq, float q, int rate) {
    return Make(freq, q, rate, 0);
}
Biquad Biquad::HighPass(float freq, float q, int rate) {
    return Make(freq, q, rate, 1);
}
Biquad Biquad::BandPass(float freq, float q, int rate) {
    return Make(freq, q, rate, 2);
}

// Copies the coefficients and nothing else, so Whoosh can retune a running filter without
// restarting it.
void Biquad::SetCoefficients(const Biquad& other) {
    b0 = other.b0;
    b1 = other.b1;
    b2 = other.b2;
    a1 = other.a1;
    a2 = other.a2;
}

// Rises in a straight line to 1, then falls exponentially. With attack 0.01 and decay 0.1, it is
// 0.5 at 0.005 s and about 0.37 at 0.11 s. A zero attack never reaches the division, because
// negative times have already returned.
float Envelope::At(float t) const {
    if (t < 0.0f) return 0.0f;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / std::max(decay, 1e-4f));
}

Builder::Builder(float seconds, uint64_t seed, int rate)
    : signal_(static_cast<size_t>(std::max(seconds, 0.0f) * rate)), rng_(seed), rate_(rate) {}

// Converts a time to a sample index, limited to the buffer's size. This is what keeps the
// generators in bounds: a layer that runs past the end is cut off.
size_t Builder::Index(float seconds) const {
    return std::min(signal_.size(), static_cast<size_t>(std::max(seconds, 0.0f) * rate_));
}

// The filter is local to the call, so layers do not affect each other, and envelope time counts
// from the layer's own start.
Builder& Builder::Noise(float start, float length, float gain, Envelope env, FilterSpec filter) {
    Biquad f = FromSpec(filter, rate_);
    const bool filtered = filter.type != Filter::None;
    const size_t from = Index(start), to = Index(start + length);
    for (size_t i = from; i < to; ++i) {
        const float t = static_cast<float>(i - from) / rate_;
        float n = rng_.Bipolar();
        if (filtered) n = f.Process(n);
        signal_[i] += gain * env.At(t) * n;
    }
    return *this;
}

// Noise through a band-pass whose centre moves from f0 to fPeak at the midpoint and on to f1. With
// 200, 1000 and 400 it is at 600 a quarter of the way through and at 700 at three quarters.
Builder& Builder::Whoosh(float start, float length, float gain, float f0, float fPeak, float f1, float q) {
    const size_t from = Index(start), to = Index(start + length);
    if (to <= from) return *this;
    Biquad f = Biquad::BandPass(f0, q, rate_);
    const float n = static_cast<float>(to - from);
    for (size_t i = from; i < to; ++i) {
        const float u = (i - from) / n;  // 0..1
        // Retunes every 32 samples, as recomputing the sine and cosine for each one would be
        // costly.
        if (((i - from) & 31) == 0) {
            const float freq =
                u < 0.5f ? f0 + (fPeak - f0) * (u * 2) : fPeak + (f1 - fPeak) * ((u - 0.5f) * 2);
            f.SetCoefficients(Biquad::BandPass(freq, q, rate_));
        }
        // Squared below, this is 0 at the start, 1 in the middle and close to 0 at the end, so the
        // sound has no hard edges.
        const float bell = std::sin(kPi * u);
        signal_[i] += gain * bell * bell * f.Process(rng_.Bipolar()) * 3.0f;
    }
    return *this;
}

Builder& Builder::Tone(float start, float length, float gain, float f0, float f1, Envelope env) {
    const size_t from = Index(start), to = Index(start + length);
    double phase = 0.0;
    // The glide is by ratio, not by difference: from 100 to 400 Hz, the halfway point is 200.
    const float ratio = f1 / std::max(f0, 1.0f);
    for (size_t i = from; i < to; ++i) {
        const float t = static_cast<float>(i - from) / rate_;
        const float freq = f0 * std::pow(ratio, t / std::max(length, 1e-4f));
        // Phase is summed step by step, so the wave stays continuous while the frequency changes.
        phase += 2.0 * kPi * freq / rate_;
        signal_[i] += gain * env.At(t) * static_cast<float>(std::sin(phase));
    }
    return *this;
}

// Adds one decaying sine per frequency. Lists may be shorter than `freqs`: a missing gain counts
// as 1 and a missing decay as 0.2 s.
Builder& Builder::Modes(float start, float gain, const std::vector<float>& freqs,
                        const std::vector<float>& gains, const std::vector<float>& decays) {
    const size_t from = Index(start);
    for (size_t m = 0; m < freqs.size(); ++m) {
        const float g = gain * (m < gains.size() ? gains[m] : 1.0f);
        const float tau = m < decays.size() ? decays[m] : 0.2f;
        // After seven decay times the level is about 0.001 of the start, so the rest is skipped.
        const size_t to = Index(start + tau * 7.0f);
        // A damped oscillator by rotation: cheap and exact.
        const double w = 2.0 * kPi * freqs[m] / rate_;
        const double c = std::cos(w), s = std::sin(w);
        // Per-sample factor that brings the level down to 1/e after `tau` seconds.
        const double damp = std::exp(-1.0 / (tau * rate_));
        double x = 0.0, y = 1.0;
        // A random starting phase for each mode keeps them from all peaking together. It draws
        // from the shared generator, so adding a mode changes later random layers.
        const double phase = rng_.Uniform(0.0f, 2.0f * kPi);
        x = std::sin(phase);
        y = std::cos(phase);
        double amp = 1.0;
        for (size_t i = from; i < to; ++i) {
            // Kept apart from `x` because the next line still needs the old value.
            const double nx = x * c + y * s;
            y = y * c - x * s;
            x = nx;
            signal_[i] += static_cast<float>(g * amp * x);
            amp *= damp;
        }
    }
    return *this;
}

Builder& Builder::Click(float start, float gain, float brightness) {
    return Noise(start, 0.004f, gain, Envelope{0.0002f, 0.0008f}, {Filter::HighPass, brightness, 0.7f});
}

// Scatters short noise grains at random times: 0.5 s at 30 per second makes 15. The envelope sets
// each grain's level from its start time, and a late grain may ring slightly past `length`.
Builder& Builder::Crackle(float start, float length, float gain, float grainsPerSecond, Envelope env,
                          FilterSpec filter) {
    const int grains = static_cast<int>(length * grainsPerSecond);
    for (int g = 0; g < grains; ++g) {
        const float at = rng_.Uniform(0.0f, length);
        const float level = gain * env.At(at) * rng_.Uniform(0.3f, 1.0f);
        // A fresh copy each time, so the random frequency factors do not multiply up from grain to
        // grain.
        FilterSpec grain = filter;
        grain.freq *= rng_.Uniform(0.7f, 1.4f);
        Noise(start + at, 0.012f, level, Envelope{0.0005f, 0.003f}, grain);
    }
    return *this;
}

Builder& Builder::Filtered(FilterSpec filter) {
    Biquad f = FromSpec(filter, rate_);
    for (float& s : signal_) s = f.Process(s);
    return *this;
}

Builder& Builder::Saturate(float drive) {
    // Scales the curve so that a sample at 1 stays at 1 whatever the drive, while quieter ones are
    // lifted.
    const float norm = 1.0f / std::tanh(drive);
    for (float& s : signal_) s = std::tanh(s * drive) * norm;
    return *this;
}

// Works back from the end: with four samples, the factors from the last one are 0, 0.25, 0.5 and
// 0.75. A fade longer than the buffer covers all of it.
Builder& Builder::FadeOut(float seconds) {
    const size_t n = std::min(signal_.size(), static_cast<size_t>(seconds * rate_));
    for (size_t i = 0; i < n; ++i) signal_[signal_.size() - 1 - i] *= static_cast<float>(i) / n;
    return *this;
}

Builder& Builder::Normalize(float peak) {
    float max = 0.0f;
    for (float s : signal_) max = std::max(max, std::fabs(s));
    // A silent buffer is left as it is, since scaling it would divide by zero or blow up rounding
    // noise.
    if (max > 1e-9f) {
        const float k = peak / max;
        for (float& s : signal_) s *= k;
    }
    return *this;
}

ClipPtr Builder::ToClip(std::string name) const {
    return synth::ToClip(std::move(name), signal_, rate_);
}

// Samples are clamped first because louder ones would not fit in 16 bits: 1.2 becomes 32767 and
// -1.2 becomes -32767.
ClipPtr ToClip(std::string name, const Signal& signal, int rate) {
    std::vector<int16_t> pcm(signal.size());
    for (size_t i = 0; i < signal.size(); ++i) {
        const float v = std::clamp(signal[i], -1.0f, 1.0f);
        pcm[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
    }
    return MakeClip(std::move(name), std::move(pcm), rate);
}

}  // namespace engine::audio::synth
