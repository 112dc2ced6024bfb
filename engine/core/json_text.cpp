/*
 * Loads JSON under limits. ReadJsonFile fetches a size-bounded file and hands its text to
 * ParseJsonText, which measures the nesting with a linear scan before the parser builds anything.
 * Read, nesting and parse failures come back as nullopt with the problem filled in.
 */
#include "engine/core/json_text.h"

#include <algorithm>

#include "engine/core/bounded_file.h"

namespace engine {

int JsonNestingDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // For [{}] the depth runs 1, 2, 1, 0 and the deepest is 2. Bracket kinds are not
            // matched here; the parser rejects wrong pairs.
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Stray closers are not counted, as a negative depth would hide nesting that follows.
            --depth;
        }
    }
    return deepest;
}

std::optional<nlohmann::json> ParseJsonText(std::string_view text, JsonProblem& problem, int maxNesting) {
    if (JsonNestingDepth(text) > maxNesting) {
        problem = {"lists and objects nested deeper than " + std::to_string(maxNesting) + " levels", 0};
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        const std::string_view before = text.substr(0, std::min<std::size_t>(e.byte, text.size()));
        problem = {"not valid JSON",
                   1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'))};
    } catch (const nlohmann::json::exception& e) {  // a number too large for any type, for one
        problem = {std::string("not readable JSON: ") + e.what(), 0};
    }
    return std::nullopt;
}

std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path, JsonProblem& problem,
                                           std::size_t maxBytes, int maxNesting) {
    std::string why;
    std::optional<std::string> text = ReadFileBounded(path, maxBytes, why);
    if (!text) {
        // The reader's words name the file first; what follows is the reason.
        const std::string named = path.string() + ": ";
        problem = {why.starts_with(named) ? why.substr(named.size()) : why, 0};
        return std::nullopt;
    }
    return ParseJsonText(*text, problem, maxNesting);
}

}  // namespace engine
