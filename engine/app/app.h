#pragma once
// The game's main loop: headless (no window, GL context or audio device) or windowed, driven by
// command-line options. The game registers its components and scenes before the loop starts.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/log.h"

namespace engine::app {

// What a run can be asked for. The game's clock counts float seconds: after a day it still moves
// by a hundredth of a second, and a frame of less than a ten-thousandth would barely move it at
// all. A limit past these is a run that, for the game, never ends.
inline constexpr double kMaxSeconds = 86400.0;
inline constexpr long kMaxFrames = 1'000'000'000;
inline constexpr double kMinFrameTime = 0.0001;
inline constexpr double kMaxFrameTimeOption = 1.0;
inline constexpr long kMaxScreenSize = 16384;

struct Options {
    bool headless = false;
    std::string scene;        // start scene; empty: the first of the build list
    long frames = -1;         // stop after this many frames (-1: no limit)
    double seconds = -1.0;    // stop after this much simulated time (-1: no limit)
    float dt = 1.0f / 60.0f;  // frame time of a headless run, and of any run with --dt
    bool fixedDt = false;     // --dt given: a windowed run does not follow the wall clock
    std::optional<uint64_t> seed;
    std::string dataDir;
    std::string configFile;
    std::string screenshot;  // PNG of the last frame (windowed)
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    std::string inputScript;
    std::string record;                // input script of what the user did, written as the run goes
    std::string report;                // JSON snapshot written when the run ends
    std::optional<LogLevel> logLevel;  // the log's default when not given
};

// Parses the command line of `skirmish`. On a bad argument returns nullopt and fills `error`.
// `--help` and `--version` set the matching flags.
struct ParseResult {
    Options options;
    bool help = false;
    bool version = false;
    std::vector<std::string> command;  // a sub-command such as {"prefs", "dump"}
};
std::optional<ParseResult> ParseCommandLine(int argc, char** argv, std::string& error);
std::string UsageText();

// Sections the game adds to the run report (the match adds its teams and soldiers).
void AddReportSection(std::function<void(nlohmann::json&)> writer);

// Hooks for the windowed run that the game fills (interface drawing, etc.).
using SetupHook = std::function<void(const Options&)>;

// Called once the window and the renderer exist and the interface is attached to them (see
// engine/app/ui_view.h), for further overlays and listeners.
void AddWindowHook(std::function<void()> opened);

// Runs the loop until the frame or time limit, or until the game quits. Returns the exit code.
int Run(const Options& options, const SetupHook& setup = {});

}  // namespace engine::app
