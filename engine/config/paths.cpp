/*
 * Resolves the game's content, data and cache folders, reading the environment again on each call.
 * The data folder comes from one file-wide override if set, then the XDG variable, then the home
 * folder. The data and cache getters create their folder on the way and return its path even when
 * creation failed, which is only logged.
 */
#include "engine/config/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine::config {
namespace fs = std::filesystem;

namespace {

std::optional<fs::path> dataDirOverride;

// An environment variable that holds an absolute path (the XDG rule: relative ones are ignored).
std::optional<fs::path> AbsoluteEnvPath(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return std::nullopt;
    fs::path p(v);
    if (!p.is_absolute()) return std::nullopt;
    return p;
}

// Tries HOME, then the home folder in the user's password entry, then the working directory.
fs::path HomeDir() {
    if (auto home = AbsoluteEnvPath("HOME")) return *home;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
    return fs::current_path();
}

bool CreateDir(const fs::path& dir, const char* what = "data") {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Only the error code tells failure: create_directories also returns false when the folder
    // already exists.
    if (ec) {
        LogError(std::string("cannot create the ") + what + " folder " + dir.string() + ": " + ec.message());
        return false;
    }
    return true;
}

}  // namespace

fs::path ContentDir() {
    return fs::path(engine::Engine::ContentDir());
}

fs::path DataDir() {
    fs::path dir;
    if (dataDirOverride) {
        dir = *dataDirOverride;
    } else if (auto xdg = AbsoluteEnvPath("XDG_DATA_HOME")) {
        dir = *xdg / "skirmish";
    } else {
        dir = HomeDir() / ".local" / "share" / "skirmish";
    }
    CreateDir(dir);
    return dir;
}

fs::path CacheDir() {
    fs::path dir;
    if (auto xdg = AbsoluteEnvPath("XDG_CACHE_HOME"))
        dir = *xdg / "skirmish";
    else
        dir = HomeDir() / ".cache" / "skirmish";
    CreateDir(dir, "cache");
    return dir;
}

bool SetDataDir(const fs::path& dir) {
    if (dir.empty()) {
        dataDirOverride.reset();
        return true;
    }
    // Stored before the folder is created, so DataDir keeps using this path even when false is
    // returned.
    dataDirOverride = dir;
    return CreateDir(dir);
}

}  // namespace engine::config
