// A command line of any words (the input's NUL bytes end them, as printf '%s\0' writes them):
// what it accepts stays within the limits a run can keep.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app/app.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words{"skirmish"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != 0) {
            word.push_back(static_cast<char>(data[i]));
            continue;
        }
        words.push_back(std::move(word));
        word.clear();
    }
    if (!word.empty()) words.push_back(std::move(word));
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    std::string error;
    auto parsed = engine::app::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), error);
    if (!parsed) {
        if (error.empty()) std::abort();
        return 0;
    }
    const engine::app::Options& o = parsed->options;
    if (o.frames > engine::app::kMaxFrames || o.frames < -1) std::abort();
    if (o.seconds != -1.0 &&
        !(o.seconds >= engine::app::kMinFrameTime && o.seconds <= engine::app::kMaxSeconds))
        std::abort();
    if (!(o.dt > 0.0f && o.dt <= engine::app::kMaxFrameTimeOption)) std::abort();
    if (o.width < 64 || o.width > engine::app::kMaxScreenSize || o.height < 64 ||
        o.height > engine::app::kMaxScreenSize)
        std::abort();
    return 0;
}
