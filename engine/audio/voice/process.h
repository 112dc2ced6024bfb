#pragma once
// Runs a program several times with different argument vectors (no shell involved) and
// collects what each run writes to its standard output.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::audio {

struct CapturedRun {
    bool ok = false;  // exited with status 0
    std::vector<uint8_t> output;
    std::string error;  // why it failed; empty when ok
};

// The program's full path: `name` itself when it holds a '/', else the first executable
// of that name on PATH. Nothing when there is none.
std::optional<std::filesystem::path> FindExecutable(std::string_view name);

// Runs `program` once per argument vector, at most `parallel` at a time. Runs still going
// after `timeoutSeconds` are killed and reported as failed. Standard input and error are
// tied to /dev/null. Results are in the order of `runs`.
std::vector<CapturedRun> RunCaptured(const std::filesystem::path& program,
                                     const std::vector<std::vector<std::string>>& runs, int parallel,
                                     double timeoutSeconds, size_t maxOutputBytes = 64u << 20);

}  // namespace engine::audio
