// Start-up cost of the game's sounds: synthesising every effect, speaking every voice
// line the first time, and loading them back from the cache afterwards.
#include <benchmark/benchmark.h>

#include <filesystem>

#include <unistd.h>

#include "engine/audio/clip_library.h"
#include "engine/audio/device.h"
#include "engine/audio/voice/voice_bank.h"
#include "engine/core/log.h"

namespace {

namespace fs = std::filesystem;
using namespace engine::audio;

// If the table cannot be loaded, the result is an empty one, and the voice benchmarks then run
// over no lines without stopping.
VoiceTable ContentTable() {
    VoiceTableResult r =
        LoadVoiceTable(fs::path(SKIRMISH_SOURCE_DIR) / "content" / "audio" / "voice_lines.json");
    return r.table ? *r.table : VoiceTable{};
}

// The process id keeps two benchmark runs at the same time from sharing, or deleting, one cache.
fs::path BenchCache() {
    return fs::temp_directory_path() / ("skirmish-bench-voices-" + std::to_string(::getpid()));
}

void BM_SynthesiseAllEffects(benchmark::State& state) {
    for (auto _ : state) {
        ClipLibrary library = ClipLibrary::WithEffects();
        benchmark::DoNotOptimize(library.Size());
    }
}
BENCHMARK(BM_SynthesiseAllEffects)->Unit(benchmark::kMillisecond);

void BM_SpeakAllVoicesFirstRun(benchmark::State& state) {
    // Keeps lesser log messages from adding output to the timed work.
    engine::SetLogLevel(engine::LogLevel::Error);
    const VoiceTable table = ContentTable();
    for (auto _ : state) {
        // The cache is emptied on every pass, so each one is a first run; the clock is stopped so
        // that the deletion is not counted.
        state.PauseTiming();
        fs::remove_all(BenchCache());
        state.ResumeTiming();
        benchmark::DoNotOptimize(BuildVoiceClips(table, {BenchCache(), "espeak-ng", 8, 60.0}).size());
    }
    fs::remove_all(BenchCache());
}
// A fixed three passes, instead of letting the library pick a count, since speaking every line is
// slow.
BENCHMARK(BM_SpeakAllVoicesFirstRun)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoadAllVoicesFromCache(benchmark::State& state) {
    engine::SetLogLevel(engine::LogLevel::Error);
    const VoiceTable table = ContentTable();
    // Fills the cache before the clock starts. The options are the same as in the timed call, so
    // that call looks in the same folder for the same voices.
    BuildVoiceClips(table, {BenchCache(), "espeak-ng", 8, 60.0});
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildVoiceClips(table, {BenchCache(), "espeak-ng", 8, 60.0}).size());
    fs::remove_all(BenchCache());
}
BENCHMARK(BM_LoadAllVoicesFromCache)->Unit(benchmark::kMillisecond);

// One frame of a busy fight on the null device: 64 sources moving, a one-shot each.
void BM_NullDeviceFrame(benchmark::State& state) {
    engine::SetLogLevel(engine::LogLevel::Error);
    auto device = Device::Open(DeviceKind::Null);
    // 22050 samples, all zero; the 64 sources share this one clip.
    ClipPtr clip = MakeClip("c", std::vector<int16_t>(22050), 22050);
    std::vector<Source> sources;
    for (int i = 0; i < 64; ++i) {
        sources.push_back(device->CreateSource());
        sources.back().SetSpatialBlend(1.0f);
        sources.back().SetClip(clip);
        // Looping keeps the sources playing however many frames the benchmark runs.
        sources.back().SetLoop(true);
        sources.back().Play();
    }
    float t = 0.0f;
    for (auto _ : state) {
        t += 0.02f;
        for (size_t i = 0; i < sources.size(); ++i) {
            sources[i].SetPosition({static_cast<float>(i), 0.0f, t});
            // t grows by 0.02 a frame, so t * 50 is about the frame number and the one-shots start
            // on roughly one frame in ten, from all sources together.
            if (static_cast<int>(t * 50) % 10 == 0) sources[i].PlayOneShot(clip);
        }
        // The same step as t, so the device's time and the movement advance together.
        device->Update(0.02f);
    }
}
BENCHMARK(BM_NullDeviceFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
