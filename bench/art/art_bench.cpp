// Start-up cost of the procedural art: everything at once, and the dearest single pictures.
#include <benchmark/benchmark.h>

#include "content/art/library.h"
#include "content/art/pictures.h"
#include "content/art/weapon_models.h"

namespace {

// The library is made inside the loop, so each pass starts with nothing built and pays the full
// cost.
void BM_BuildEverything(benchmark::State& state) {
    for (auto _ : state) {
        art::Library library;
        library.BuildAll();
        benchmark::DoNotOptimize(library.FindImage("Level_100"));
    }
}
BENCHMARK(BM_BuildEverything)->Unit(benchmark::kMillisecond);

void BM_WeaponItemIcon(benchmark::State& state) {
    for (auto _ : state) {
        // A new library for each pass, so an icon kept by an earlier one cannot shorten the
        // timing.
        art::Library library;
        benchmark::DoNotOptimize(&library.GetItemIcon("AWM-天龙"));
    }
}
BENCHMARK(BM_WeaponItemIcon)->Unit(benchmark::kMillisecond);

// Calls the builder directly, without a Library, so the model alone is timed.
void BM_WeaponModel(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(art::BuildWeaponModel("M4A1-黑龙"));
}
BENCHMARK(BM_WeaponModel)->Unit(benchmark::kMicrosecond);

void BM_LevelBadge(benchmark::State& state) {
    // DoNotOptimize keeps the compiler from dropping a result nobody reads.
    for (auto _ : state) benchmark::DoNotOptimize(art::LevelBadge(100));
}
BENCHMARK(BM_LevelBadge)->Unit(benchmark::kMicrosecond);

}  // namespace
