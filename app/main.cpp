// skirmish: the game.
#include <cstdio>
#include <iostream>

#include "app/install.h"
#include "app/prefs_command.h"
#include "app/run_files.h"
#include "engine/app/app.h"
#include "engine/config/paths.h"
#include "engine/config/settings.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "save/dump.h"
#include "settings/desktop/full_screen.h"

namespace {

// "prefs set" and "prefs delete": their own command line, then the same folders as the game.
int EditPrefs(int argc, char** argv) {
    // Messages go to stderr and a bad command line, folder or settings file gives 2; past that
    // point the exit code is RunPrefsEdit's.
    std::string error;
    auto edit = skirmish::ParsePrefsEdit(argc, argv, error);
    if (!edit) {
        std::fprintf(stderr, "skirmish: %s\n", error.c_str());
        return 2;
    }
    // The folder is settled before the settings load and before RunPrefsEdit asks for DataDir();
    // an empty option leaves it as it was.
    if (!edit->dataDir.empty() && !engine::config::SetDataDir(edit->dataDir)) {
        std::fprintf(stderr, "skirmish: cannot use data folder %s\n", edit->dataDir.c_str());
        return 2;
    }
    std::optional<std::filesystem::path> configFile;
    if (!edit->configFile.empty()) configFile = edit->configFile;
    // A failed load counts only when --config named the file; without one the edit goes on.
    if (!engine::config::LoadCurrent(configFile) && configFile) {
        std::fprintf(stderr, "skirmish: cannot use settings file %s\n", edit->configFile.c_str());
        return 2;
    }
    engine::SetLogLevel(engine::LogLevel::Warning);
    return skirmish::RunPrefsEdit(*edit, std::cerr);
}

}  // namespace

// Exit codes: 2 for a bad command line or an unusable folder or file, 1 when the store cannot be
// opened, 0 for help, version and a finished dump, otherwise whatever Run returned.
int main(int argc, char** argv) {
    // "set" and "delete" have options of their own, so they are caught before ParseCommandLine
    // sees them; "prefs dump" is not caught here.
    if (skirmish::IsPrefsEdit(argc, argv)) return EditPrefs(argc, argv);
    std::string error;
    auto parsed = engine::app::ParseCommandLine(argc, argv, error);
    if (!parsed) {
        std::fprintf(stderr, "skirmish: %s\nTry 'skirmish --help'.\n", error.c_str());
        return 2;
    }
    if (parsed->help) {
        std::fputs(engine::app::UsageText().c_str(), stdout);
        return 0;
    }
    if (parsed->version) {
        std::printf("skirmish %s\n", SKIRMISH_VERSION);
        return 0;
    }
    const engine::app::Options& options = parsed->options;
    if (options.logLevel) engine::SetLogLevel(*options.logLevel);
    if (!options.dataDir.empty() && !engine::config::SetDataDir(options.dataDir)) {
        std::fprintf(stderr, "skirmish: cannot use data folder %s\n", options.dataDir.c_str());
        return 2;
    }
    // Needs the data folder settled, because outputs are compared with the store's files in it.
    if (std::string problem = skirmish::RunFilesProblem(options, engine::config::DataDir());
        !problem.empty()) {
        std::fprintf(stderr, "skirmish: %s\n", problem.c_str());
        return 2;
    }
    std::optional<std::filesystem::path> configFile;
    if (!options.configFile.empty()) configFile = options.configFile;
    if (!engine::config::LoadCurrent(configFile) && configFile) {
        std::fprintf(stderr, "skirmish: cannot use settings file %s\n", options.configFile.c_str());
        return 2;
    }
    // Handled before the lock is taken, so a dump is not held up by a running game and does not
    // count as one.
    if (!parsed->command.empty()) {
        // "prefs dump": print every record and change nothing at all.
        engine::SetLogLevel(engine::LogLevel::Warning);
        if (!engine::Prefs::OpenReadOnly(engine::config::DataDir())) return 1;
        save::DumpPrefs(std::cout);
        engine::Prefs::Close();
        return 0;
    }
    // While it holds the lock, "prefs set" and "prefs delete" on this folder are refused. Being a
    // local of main, it lets go after Prefs::Close().
    skirmish::RunningGameLock running(engine::config::DataDir());
    if (!engine::Prefs::Open(engine::config::DataDir())) {
        std::fprintf(stderr, "skirmish: cannot open the saved game in %s\n",
                     engine::config::DataDir().c_str());
        return 1;
    }
    engine::LogDebug("content: " + engine::config::ContentDir().string());
    // The window opens the way the last run left it.
    engine::app::Options run = options;
    // Either source is enough: option false with stored true gives true, and a stored false cannot
    // undo the option.
    run.fullscreen = run.fullscreen || settings::StoredFullScreen();
    skirmish::InstallGame(run);
    int code = engine::app::Run(run);
    // Tear the scenes down while every system and service still exists.
    engine::Engine::Reset();
    // Closed after the reset, so the store is still open while the scenes go away.
    engine::Prefs::Close();
    return code;
}
