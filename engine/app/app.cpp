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
#include "engine/window/screen.h"

namespace engine::app {

namespace {

std::vector<std::function<void(nlohmann::json&)>>& ReportSections() {
    static std::vector<std::function<void(nlohmann::json&)>> s;
    return s;
}

long FrameLimit(const Options& o) {
    long limit = o.frames;
    if (o.seconds > 0.0) {
        long bySeconds = static_cast<long>(std::ceil(o.seconds / o.dt - 1e-6));
        limit = limit < 0 ? bySeconds : std::min(limit, bySeconds);
    }
    return limit;
}

void WriteReport(const Options& o, const std::string& error) {
    if (o.report.empty()) return;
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
    std::ofstream out(o.report);
    if (!out) {
        LogError("cannot write the report to " + o.report);
        return;
    }
    out << r.dump(2) << "\n";
}

}  // namespace

void AddReportSection(std::function<void(nlohmann::json&)> writer) {
    ReportSections().push_back(std::move(writer));
}

// Implemented with the window and renderer; returns false when this build has no window support.
bool RunWindowed(const Options& options, long frameLimit, std::string& error);

int Run(const Options& options, const SetupHook& setup) {
    if (options.seed) Random::InitState(*options.seed);
    std::string error;
    try {
        if (setup) setup(options);
        std::string first = options.scene;
        // Without --scene: the first scene of the build order that can be loaded.
        for (const std::string& name : Engine::Get().buildList()) {
            if (!first.empty()) break;
            if (Engine::Get().CanLoadScene(name)) first = name;
        }
        if (first.empty()) {
            error = "no scene to start: give --scene NAME";
        } else if (!Engine::Get().LoadSceneNow(first)) {
            error = "cannot load scene '" + first + "'";
        }
        if (error.empty()) {
            long limit = FrameLimit(options);
            if (options.headless && !options.screenshot.empty()) {
                error = "--screenshot needs a window; leave out --headless";
            } else if (options.headless) {
                Screen::SetHeadlessSize(options.width, options.height);
                RunFrames(options.dt, limit);
            } else {
                RunWindowed(options, limit, error);
            }
        }
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!error.empty()) LogError(error);
    WriteReport(options, error);
    return error.empty() ? 0 : 1;
}

}  // namespace engine::app
