#include "engine/app/app.h"

#include <cmath>
#include <exception>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/app/frame_loop.h"
#include "engine/app/screen_texts.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/window/screen.h"

namespace engine::app {

namespace {

std::vector<std::function<void(nlohmann::json&)>>& ReportSections() {
    static std::vector<std::function<void(nlohmann::json&)>> s;
    return s;
}

long FrameLimit(const Options& o) {
    long limit = o.frames;
    if (o.seconds > 0.0 && o.dt > 0.0f) {
        // Options made in code skip the command line's bounds; a limit too large for a count of
        // frames must not wrap round into no limit at all.
        const double frames = std::ceil(o.seconds / o.dt - 1e-6);
        const long bySeconds =
            frames >= static_cast<double>(kMaxFrames) ? kMaxFrames : static_cast<long>(frames);
        limit = limit < 0 ? bySeconds : std::min(limit, bySeconds);
    }
    return limit;
}

// What drives the run's input besides the devices: a script (or recording) played, a recording made.
struct RunInput {
    std::optional<input::InputScript> script;
    input::InputRecorder* recorder = nullptr;
    bool replaying() const { return script && script->hasFrameLengths(); }
};

bool LoadScript(const Options& o, RunInput& in, std::string& error) {
    if (o.inputScript.empty()) return true;
    std::string why;
    in.script = input::InputScript::Load(o.inputScript, &why);
    if (!in.script) error = "input script: " + why;
    return in.script.has_value();
}

// --seed, else the seed a recording ran with, else the generator's own: the run starts from it
// either way, so that a recording of this run can name it.
uint64_t RunSeed(const Options& o, const RunInput& in) {
    if (o.seed) return *o.seed;
    if (in.script && in.script->seed()) return *in.script->seed();
    return Random::seed();
}

bool StartInput(const Options& o, RunInput& in, std::string& error) {
    if (in.script) {
        input::Play(*in.script);
        LogInfo("input script: playing " + o.inputScript);
    }
    // A recording plays back undisturbed by the mouse and keyboard.
    Input::SetDevicesMuted(in.replaying());
    if (o.record.empty()) return true;
    in.recorder = input::InputRecorder::Start(o.record, Random::seed());
    if (!in.recorder) error = "cannot write the recording " + o.record;
    return in.recorder != nullptr;
}

// Headless runs and --dt keep a fixed step, a window follows the wall clock, a recording replays
// the times it ran at.
std::unique_ptr<FrameClock> MakeClock(const Options& o, const RunInput& in) {
    std::unique_ptr<FrameClock> clock;
    if (o.headless || o.fixedDt)
        clock = std::make_unique<FixedFrameClock>(o.dt);
    else
        clock = std::make_unique<WallFrameClock>();
    if (!in.replaying()) return clock;
    const input::InputScript* script = &*in.script;
    return std::make_unique<RecordedFrameClock>([script](long frame) { return script->FrameLength(frame); },
                                                std::move(clock));
}

// A fixed step counts --seconds in frames, as it always has; other clocks stop once the time handed
// out reaches it.
FrameLimits LimitsOf(const Options& o, const RunInput& in) {
    if ((o.headless || o.fixedDt) && !in.replaying()) return {FrameLimit(o), -1.0};
    // Frames shorter than the shortest --dt (a recording says "lasts 0s") still end the run.
    Options shortest = o;
    shortest.dt = static_cast<float>(kMinFrameTime);
    return {FrameLimit(shortest), o.seconds};
}

nlohmann::json Report(const std::string& error) {
    nlohmann::json r;
    r["scene"] = ActiveScene().name();
    r["frames"] = Time::frameCount;
    r["time"] = Time::time;
    r["ok"] = error.empty();
    if (!error.empty()) r["error"] = error;
    r["screenTexts"] = ScreenTexts();
    for (auto& section : ReportSections()) {
        try {
            section(r);
        } catch (const std::exception& e) {
            r["ok"] = false;
            r["error"] = std::string("report: ") + e.what();
        }
    }
    return r;
}

// False (logged) when the report could not be written whole.
bool WriteReport(const Options& o, const std::string& error) {
    if (o.report.empty()) return true;
    const std::string text =
        Report(error).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::ofstream out(o.report, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        LogError("cannot write the report to " + o.report);
        return false;
    }
    return true;
}

}  // namespace

void AddReportSection(std::function<void(nlohmann::json&)> writer) {
    ReportSections().push_back(std::move(writer));
}

// Implemented with the window and renderer.
bool RunWindowed(const Options& options, FrameClock& clock, const FrameLimits& limits, std::string& error);

namespace {

// The start scene: --scene, else the first of the build order that can be loaded.
bool LoadFirstScene(const Options& options, std::string& error) {
    std::string first = options.scene;
    for (const std::string& name : Engine::Get().buildList()) {
        if (!first.empty()) break;
        if (Engine::Get().CanLoadScene(name)) first = name;
    }
    if (first.empty()) {
        error = "no scene to start: give --scene NAME";
    } else if (!Engine::Get().LoadSceneNow(first)) {
        error = "cannot load scene '" + first + "'";
    } else {
        error = Engine::Get().sceneFailure();
    }
    return error.empty();
}

void RunLoop(const Options& options, const RunInput& in, std::string& error) {
    if (options.headless && !options.screenshot.empty()) {
        error = "--screenshot needs a window; leave out --headless";
        return;
    }
    std::unique_ptr<FrameClock> clock = MakeClock(options, in);
    const FrameLimits limits = LimitsOf(options, in);
    if (options.headless) {
        Screen::SetHeadlessSize(options.width, options.height, options.fullscreen);
        RunFrames(*clock, limits);
    } else {
        RunWindowed(options, *clock, limits, error);
    }
}

}  // namespace

int Run(const Options& options, const SetupHook& setup) {
    std::string error;
    RunInput in;
    try {
        if (LoadScript(options, in, error)) {
            Random::InitState(RunSeed(options, in));
            if (setup) setup(options);
            if (LoadFirstScene(options, error) && StartInput(options, in, error)) RunLoop(options, in, error);
            if (error.empty()) error = Engine::Get().sceneFailure();
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (in.recorder && !in.recorder->Finish() && error.empty())
        error = "cannot write the recording " + options.record;
    Input::SetDevicesMuted(false);
    if (!error.empty()) LogError(error);
    const bool reported = WriteReport(options, error);
    return error.empty() && reported ? 0 : 1;
}

}  // namespace engine::app
