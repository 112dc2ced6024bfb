#pragma once
// JSON from files the game did not write itself (scenes, prefabs, styles, palettes): read with a
// size limit and parsed only when it nests no deeper than a limit, so that neither a huge file nor
// "[[[[..." deep enough to exhaust the stack of the code that walks it gets in.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// A scene or prefab file is some tens of kilobytes and nests some ten levels.
inline constexpr std::size_t kMaxContentFileBytes = 16u * 1024u * 1024u;
inline constexpr int kMaxJsonNesting = 256;

// How deep lists and objects nest in `text` (strings skipped), read without parsing it.
int JsonNestingDepth(std::string_view text);

struct JsonProblem {
    std::string message;   // "not valid JSON", "lists and objects nested deeper than 256 levels", ...
    std::size_t line = 0;  // 1-based line of the fault when the parser found one, else 0
};

// The document in `text`, or nullopt with the problem.
std::optional<nlohmann::json> ParseJsonText(std::string_view text, JsonProblem& problem,
                                            int maxNesting = kMaxJsonNesting);

// The document of the file at `path`, at most `maxBytes` long; nullopt with the problem (a file
// that cannot be read says so in the bounded reader's words, engine/core/bounded_file.h).
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path, JsonProblem& problem,
                                           std::size_t maxBytes = kMaxContentFileBytes,
                                           int maxNesting = kMaxJsonNesting);

}  // namespace engine
