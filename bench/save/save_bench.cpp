// The save data on the hot paths: the lobby reads the balance every frame, and
// scenes read and write plain records as they go.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "engine/config/paths.h"
#include "engine/config/settings.h"
#include "engine/prefs/prefs.h"
#include "save/playerprefs_md5.h"
#include "save/records.h"
#include "save/weapongm.h"

namespace fs = std::filesystem;

namespace {

// A store in a fresh temporary folder for the length of one benchmark.
class Store {
  public:
    Store() {
        std::string pattern = (fs::temp_directory_path() / "skirmish-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
        auto shipped = engine::config::Settings::LoadFiles(engine::config::ContentDir() / "settings.toml",
                                                           std::nullopt, false);
        engine::config::SetCurrent(std::move(shipped.settings));
        engine::Prefs::Open(dir_);
        save::PlayerPrefs_MD5::Key.clear();
        save::PlayerPrefs_MD5::Init();
    }
    ~Store() {
        engine::Prefs::Close();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

  private:
    fs::path dir_;
};

void BM_GetGold(benchmark::State& state) {
    Store store;
    save::weapongm::SetGold(14994);
    for (auto _ : state) benchmark::DoNotOptimize(save::weapongm::GetGold());
}
BENCHMARK(BM_GetGold);

void BM_DecryptDES(benchmark::State& state) {
    Store store;
    std::string text = save::weapongm::EncryptDES("14994", save::weapongm::FixedKey());
    for (auto _ : state)
        benchmark::DoNotOptimize(save::weapongm::DecryptDES(text, save::weapongm::FixedKey()));
}
BENCHMARK(BM_DecryptDES);

void BM_PrefsGetInt(benchmark::State& state) {
    Store store;
    engine::Prefs::SetInt(save::records::kUserGP, 34994);
    for (auto _ : state) benchmark::DoNotOptimize(engine::Prefs::GetInt(save::records::kUserGP));
}
BENCHMARK(BM_PrefsGetInt);

void BM_PrefsGetString(benchmark::State& state) {
    Store store;
    engine::Prefs::SetString(save::records::kGameMode, save::records::kModeTeam);
    for (auto _ : state) benchmark::DoNotOptimize(engine::Prefs::GetString(save::records::kGameMode));
}
BENCHMARK(BM_PrefsGetString);

// Every write is committed to disk before it returns, so this measures a sync.
void BM_PrefsSetInt(benchmark::State& state) {
    Store store;
    std::int32_t v = 0;
    for (auto _ : state) engine::Prefs::SetInt(save::records::kFrontKill, ++v);
}
BENCHMARK(BM_PrefsSetInt);

void BM_ProtectedGetInt(benchmark::State& state) {
    Store store;
    save::PlayerPrefs_MD5::SetInt(save::records::kUserExp, 12);
    for (auto _ : state) benchmark::DoNotOptimize(save::PlayerPrefs_MD5::GetInt(save::records::kUserExp));
}
BENCHMARK(BM_ProtectedGetInt);

}  // namespace
