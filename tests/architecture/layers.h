#pragma once
// Which folder may include which: the table docs/architecture.md shows. A row names a folder (or
// an engine module) and the folders it may include besides itself; whatever a row does not name is
// forbidden. The graph these rows make must stay free of cycles.
#include <string>
#include <utility>
#include <vector>

namespace arch {

struct Layer {
    std::string name;
    std::vector<std::string> mayInclude;
};

struct Rules {
    // Top-level folders. Game folders reach engine modules through the "engine" entry.
    std::vector<Layer> folders;
    // Modules below engine/, each named "engine/<module>".
    std::vector<Layer> engineModules;
    // Directions that break the table today and are accepted until the code is fixed: each is
    // allowed and left out of the cycle check.
    std::vector<std::pair<std::string, std::string>> knownExceptions;
};

inline Rules ProjectRules() {
    Rules r;
    r.engineModules = {
        {"engine/core", {}},
        {"engine/config", {"engine/core"}},
        {"engine/prefs", {"engine/core", "engine/config"}},
        {"engine/text", {"engine/core"}},
        {"engine/anim", {"engine/core"}},
        {"engine/audio", {"engine/core"}},
        {"engine/bundle", {"engine/core"}},
        {"engine/nav", {"engine/core"}},
        {"engine/physics", {"engine/core"}},
        {"engine/net", {"engine/core"}},
        {"engine/db", {"engine/core"}},
        {"engine/input", {"engine/core"}},
        {"engine/window", {"engine/core", "engine/input"}},
        {"engine/render", {"engine/core", "engine/window"}},
        {"engine/ui", {"engine/core", "engine/text", "engine/input"}},
        {"engine/touch", {"engine/core", "engine/input", "engine/ui"}},
        {"engine/app",
         {"engine/core", "engine/config", "engine/prefs", "engine/text", "engine/anim", "engine/audio",
          "engine/bundle", "engine/nav", "engine/physics", "engine/net", "engine/input", "engine/window",
          "engine/render", "engine/ui", "engine/touch"}},
    };
    r.folders = {
        {"engine", {}},
        {"platform", {"engine"}},
        {"save", {"engine", "platform"}},
        {"content", {"engine"}},
        {"online", {"engine", "platform", "save", "content"}},
        {"settings", {"engine", "platform", "save", "content", "online"}},
        {"combat", {"engine", "platform", "save", "content", "online", "settings"}},
        {"match", {"engine", "platform", "save", "content", "online", "settings", "combat"}},
        {"frontend", {"engine", "platform", "save", "content", "online", "settings"}},
        {"server", {"engine", "platform", "save", "online"}},
        {"app",
         {"engine", "platform", "save", "content", "online", "settings", "combat", "match", "frontend",
          "server"}},
    };
    r.knownExceptions = {};
    return r;
}

}  // namespace arch
