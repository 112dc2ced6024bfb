#pragma once
// The include lines of the source tree and the checks run on them. Every finding is one line that
// names the file, the line number and the include (or the offending text) and says what is wrong.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/architecture/layers.h"

namespace arch {

struct Include {
    std::string file;  // relative to the root, with '/'
    int line = 0;
    std::string text;    // the directive as written
    std::string target;  // what it names: "engine/core/scene.h", "SDL.h"
};

// The includes of every source file in the rules' top-level folders and in tests/ and bench/.
std::vector<Include> ScanTree(const std::filesystem::path& root, const Rules& rules);

// An include from one folder or engine module into another that the table does not allow.
std::vector<std::string> CheckDirections(const std::vector<Include>& includes, const Rules& rules);
// Cycles between folders and engine modules, in the includes as written (known exceptions left out).
std::vector<std::string> CheckCycles(const std::vector<Include>& includes, const Rules& rules);
// Cycles in the table itself.
std::vector<std::string> CheckTable(const Rules& rules);
// SDL, GL, Bullet, Recast/Detour, OpenAL, SQLite or OpenSSL headers outside engine/ and platform/
// (tests and benchmarks count as the folder or engine module they mirror).
std::vector<std::string> CheckBackendHeaders(const std::vector<Include>& includes, const Rules& rules);
// SDL headers or SDL names in the public engine headers outside engine/window.
std::vector<std::string> CheckSdlInEngineHeaders(const std::filesystem::path& root);

}  // namespace arch
