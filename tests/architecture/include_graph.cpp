/*
 * Reads the include directives out of a source tree and compares them with the rows of a Rules
 * table. ScanTree strips comments, matches the directives and returns a flat list of Include
 * records, which the direction, cycle and backend checks take as input without touching the disk
 * again. Direction and cycle checks first reduce a record to an Edge between two modules; the
 * cycle checks for the includes and for the table then share one graph search.
 * CheckSdlInEngineHeaders reads files itself, because it also looks for names outside directives.
 * Each check returns its findings as text, and an empty list means it found nothing.
 */
#include "tests/architecture/include_graph.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace arch {

namespace fs = std::filesystem;

namespace {

// One line of a source file without its comments: `code` keeps string literals (include targets),
// `bare` blanks them too (names in code).
struct CodeLine {
    std::string code;
    std::string bare;
};

// Walks the text once with a small state machine, so comment marks inside a literal and quotes
// inside a comment have no effect. The result has one entry for each line, even for empty text,
// and entry i is line i + 1 of the file. For example, #include "a.h" // x gives code with "a.h"
// kept and bare with only the two quotes, both without the comment.
std::vector<CodeLine> StripComments(const std::string& text) {
    enum class State { Code, LineComment, BlockComment, String, Char };
    std::vector<CodeLine> lines(1);
    State state = State::Code;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The last character has no successor; '\0' takes that place and matches none of the marks
        // tested below.
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '\n') {
            lines.emplace_back();
            // Only a block comment goes on past the end of a line.
            if (state != State::BlockComment) state = State::Code;
            continue;
        }
        CodeLine& line = lines.back();
        switch (state) {
            case State::Code:
                if (c == '/' && next == '/') {
                    state = State::LineComment;
                } else if (c == '/' && next == '*') {
                    state = State::BlockComment;
                    ++i;
                } else {
                    // The opening quote goes into both strings. What follows reaches only code
                    // until the closing quote.
                    if (c == '"') state = State::String;
                    if (c == '\'') state = State::Char;
                    line.code += c;
                    line.bare += c;
                }
                break;
            case State::LineComment:
                break;
            case State::BlockComment:
                if (c == '*' && next == '/') {
                    state = State::Code;
                    ++i;
                }
                break;
            case State::String:
            case State::Char:
                line.code += c;
                // An escaped character is copied together with its backslash, so \" does not end
                // the literal. A backslash before a line break is left alone, because the break
                // must still reach the branch above that starts a new line.
                if (c == '\\' && next != '\n' && next != '\0') {
                    line.code += next;
                    ++i;
                } else if (c == (state == State::String ? '"' : '\'')) {
                    line.bare += c;
                    state = State::Code;
                }
                break;
        }
    }
    return lines;
}

bool IsSource(const fs::path& p) {
    static const std::set<std::string> kExtensions = {".h", ".hpp", ".cpp", ".cc", ".inl", ".ipp"};
    return kExtensions.count(p.extension().string()) > 0;
}

// An empty optional means the file could not be opened, which differs from an empty file; the
// callers skip such a file. Binary mode leaves carriage returns in the text, and ScanFile trims
// them off the directive.
std::optional<std::string> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(path);
    while (std::getline(in, part, '/')) parts.push_back(part);
    return parts;
}

// Without a slash, find gives npos and the whole string comes back: "SDL.h" stays "SDL.h", which
// matches no folder of the rules.
std::string FirstPart(const std::string& path) {
    return path.substr(0, path.find('/'));
}

// "engine/<module>" for anything below an engine module, else the top-level folder.
std::string ModuleOf(const std::string& path) {
    std::vector<std::string> parts = Split(path);
    // Three parts are needed to tell a module from a file. "engine/core/log.h" gives
    // "engine/core", while a header directly in engine/ gives just "engine".
    if (parts.size() >= 3 && parts[0] == "engine") return "engine/" + parts[1];
    return parts.empty() ? std::string() : parts[0];
}

bool IsEngineModule(const std::string& module) {
    return module.starts_with("engine/");
}

// The pointer leads into the caller's vector and holds only as long as that vector lives
// unchanged.
const Layer* FindLayer(const std::vector<Layer>& layers, const std::string& name) {
    auto it = std::find_if(layers.begin(), layers.end(), [&](const Layer& l) { return l.name == name; });
    return it == layers.end() ? nullptr : &*it;
}

// A row does not list itself, so callers must sort out includes within one folder or module before
// asking.
bool Allows(const Layer& layer, const std::string& target) {
    return std::find(layer.mayInclude.begin(), layer.mayInclude.end(), target) != layer.mayInclude.end();
}

// The pair is ordered: an exception for combat -> match says nothing about match -> combat.
bool IsKnownException(const Rules& rules, const std::string& from, const std::string& to) {
    return std::find(rules.knownExceptions.begin(), rules.knownExceptions.end(), std::pair{from, to}) !=
           rules.knownExceptions.end();
}

std::string Where(const Include& inc) {
    return inc.file + ":" + std::to_string(inc.line) + ": " + inc.text;
}

// The include between two different folders or engine modules of the rules, as module names.
struct Edge {
    std::string from, to;
};
// Gives no edge when either end lies outside the folders of the rules, as with system headers and
// includes written without a folder, or when both ends are the same module. CheckDirections relies
// on the first test when it dereferences the row of the including folder.
std::optional<Edge> EdgeOf(const Include& inc, const Rules& rules) {
    if (!FindLayer(rules.folders, FirstPart(inc.file)) || !FindLayer(rules.folders, FirstPart(inc.target)))
        return std::nullopt;
    Edge e{ModuleOf(inc.file), ModuleOf(inc.target)};
    if (e.from == e.to) return std::nullopt;
    return e;
}

using Graph = std::map<std::string, std::map<std::string, std::string>>;  // from -> to -> evidence

// One cycle through every strongly connected part of the graph that has more than one node.
std::vector<std::vector<std::string>> FindCycles(const Graph& graph) {
    // This is Tarjan's algorithm for strongly connected components. index holds the order of the
    // first visit, and low the smallest index known to be reachable through nodes still on the
    // stack.
    std::map<std::string, int> index, low;
    std::set<std::string> onStack;
    std::vector<std::string> stack;
    std::vector<std::vector<std::string>> parts;
    int counter = 0;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(const std::string&)> connect = [&](const std::string& v) {
        index[v] = low[v] = counter++;
        stack.push_back(v);
        onStack.insert(v);
        if (auto it = graph.find(v); it != graph.end()) {
            for (const auto& [w, evidence] : it->second) {
                if (!index.count(w)) {
                    connect(w);
                    low[v] = std::min(low[v], low[w]);
                } else if (onStack.count(w)) {
                    // Only nodes still on the stack count. A finished node belongs to a part that
                    // is already closed and cannot lead back to v.
                    low[v] = std::min(low[v], index[w]);
                }
            }
        }
        // When low equals index, v is the first visited node of its part, and everything above it
        // on the stack belongs to the same part. Otherwise v stays there for an earlier node to
        // collect.
        if (low[v] != index[v]) return;
        std::vector<std::string> part;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            part.push_back(w);
        } while (w != v);
        // A part with a single node is dropped, even if that node has an edge to itself.
        if (part.size() > 1) parts.push_back(part);
    };
    for (const auto& [v, targets] : graph)
        if (!index.count(v)) connect(v);

    std::vector<std::vector<std::string>> cycles;
    for (const auto& part : parts) {
        std::set<std::string> members(part.begin(), part.end());
        // The set is sorted, so the cycle starts at the alphabetically first member whatever order
        // the search visited them in.
        const std::string start = *members.begin();
        // Shortest way back to the start within the part.
        std::map<std::string, std::string> cameFrom;
        std::vector<std::string> frontier = {start};
        std::optional<std::string> last;
        // A breadth-first search from start. It must end with last set, because in a part of two
        // or more nodes each one can reach start again. The dereference of last below depends on
        // that.
        while (!frontier.empty() && !last) {
            std::vector<std::string> nextFrontier;
            for (const std::string& v : frontier) {
                for (const auto& [w, evidence] : graph.at(v)) {
                    if (!members.count(w)) continue;
                    if (w == start) {
                        last = v;
                        break;
                    }
                    // The first way to reach a node is also a shortest one, so later ways must not
                    // overwrite it.
                    if (cameFrom.count(w)) continue;
                    cameFrom[w] = v;
                    nextFrontier.push_back(w);
                }
                if (last) break;
            }
            frontier = std::move(nextFrontier);
        }
        std::vector<std::string> cycle = {start};
        // Follows cameFrom backwards and inserts each node right behind start, which turns the
        // order round again. For a -> b -> c -> a, last is c: {a} becomes {a, c}, then {a, b, c},
        // and the push below closes it with a.
        for (std::string v = *last; v != start; v = cameFrom.at(v)) cycle.insert(cycle.begin() + 1, v);
        cycle.push_back(start);
        cycles.push_back(cycle);
    }
    return cycles;
}

std::vector<std::string> DescribeCycles(const Graph& graph) {
    std::vector<std::string> out;
    for (const auto& cycle : FindCycles(graph)) {
        std::string text = "cycle " + cycle.front();
        for (size_t i = 1; i < cycle.size(); ++i) text += " -> " + cycle[i];
        // Neighbours in the cycle are always joined by an edge of the graph, so both at calls find
        // their key.
        for (size_t i = 0; i + 1 < cycle.size(); ++i)
            text += "\n    " + cycle[i] + " -> " + cycle[i + 1] + ": " + graph.at(cycle[i]).at(cycle[i + 1]);
        out.push_back(text);
    }
    return out;
}

struct Backend {
    const char* name;
    std::regex pattern;
};

const std::vector<Backend>& Backends() {
    // Built once, since compiling the expressions is costly, and kept until the program ends, so
    // the pointers BackendOf returns stay valid. The patterns are anchored at the start of the
    // target: SDL2/SDL_keyboard.h matches, a project path that merely ends in SDL.h does not.
    static const std::vector<Backend> kBackends = {
        {"SDL", std::regex(R"(^SDL2?/|^SDL(_\w+)?\.h$)")},
        {"GL", std::regex(R"(^(epoxy|GL|GLES\d*|EGL|KHR)/)")},
        {"Bullet",
         std::regex(R"(^(BulletCollision|BulletDynamics|BulletSoftBody|LinearMath|bullet)/|^bt\w+\.h$)")},
        {"Recast/Detour", std::regex(R"(^(Detour|Recast|DebugUtils)\w*\.h$|^recastnavigation/)")},
        {"OpenAL", std::regex(R"(^AL/)")},
        {"SQLite", std::regex(R"(^sqlite3\w*\.h$)")},
        {"OpenSSL", std::regex(R"(^openssl/)")},
    };
    return kBackends;
}

const Backend* BackendOf(const std::string& target) {
    for (const Backend& b : Backends())
        if (std::regex_search(target, b.pattern)) return &b;
    return nullptr;
}

// The folder a file belongs to. tests/ mirrors the source tree; bench/ names top-level folders and
// engine modules alike ("bench/render" measures engine/render).
std::string OwnerOf(const std::string& file, const Rules& rules) {
    // Both prefixes, tests/ and bench/, are six characters long.
    if (file.starts_with("tests/")) return FirstPart(file.substr(6));
    if (!file.starts_with("bench/")) return FirstPart(file);
    const std::string measured = FirstPart(file.substr(6));
    // Folders are tried before modules, so a name found in both tables counts as the folder. A
    // bench name found in neither falls through to "bench", which owns no backend headers.
    if (FindLayer(rules.folders, measured)) return measured;
    if (FindLayer(rules.engineModules, "engine/" + measured)) return "engine";
    return "bench";
}

const std::regex& IncludePattern() {
    // Group 1 is the opening delimiter and group 2 the target. Spaces around the # are accepted;
    // an include that names a macro does not match.
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    return kInclude;
}

void ScanFile(const fs::path& root, const fs::path& path, std::vector<Include>& out) {
    std::optional<std::string> text = ReadFile(path);
    if (!text) return;
    // The generic form uses '/' on any platform, which the prefix tests and the paths in the
    // findings depend on.
    const std::string file = fs::relative(path, root).generic_string();
    std::vector<CodeLine> lines = StripComments(*text);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        // Matches against code, because bare has lost the text between the quotes.
        if (!std::regex_search(lines[i].code, m, IncludePattern())) continue;
        std::string directive = lines[i].code;
        // Cuts the indentation and the blanks left where a trailing comment stood, so findings
        // quote the directive alone. The cast is needed because isspace is undefined for negative
        // char values.
        directive.erase(0, directive.find('#'));
        while (!directive.empty() && std::isspace(static_cast<unsigned char>(directive.back())))
            directive.pop_back();
        out.push_back({file, static_cast<int>(i + 1), directive, m[2].str()});
    }
}

std::vector<fs::path> SourcesBelow(const fs::path& dir) {
    std::vector<fs::path> files;
    // A folder of the rules may be absent, as in the small test trees. The recursive iterator
    // would throw on it.
    if (!fs::is_directory(dir)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting keeps the findings the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// Folders are read in the order of the rules, then tests/ and bench/, and the order of the
// findings follows from that. Engine modules need no entry of their own because they lie below
// engine.
std::vector<Include> ScanTree(const fs::path& root, const Rules& rules) {
    std::vector<std::string> folders;
    for (const Layer& l : rules.folders) folders.push_back(l.name);
    folders.push_back("tests");
    folders.push_back("bench");
    std::vector<Include> out;
    for (const std::string& folder : folders)
        for (const fs::path& file : SourcesBelow(root / folder)) ScanFile(root, file, out);
    return out;
}

std::vector<std::string> CheckDirections(const std::vector<Include>& includes, const Rules& rules) {
    std::vector<std::string> out;
    for (const Include& inc : includes) {
        std::optional<Edge> e = EdgeOf(inc, rules);
        if (!e) continue;
        // Two engine modules are judged by the module table, any other pair by the folder table.
        // match/x.cpp including engine/ui/y.h is therefore checked as match -> engine.
        if (IsEngineModule(e->from) && IsEngineModule(e->to)) {
            const Layer* layer = FindLayer(rules.engineModules, e->from);
            const Layer* target = FindLayer(rules.engineModules, e->to);
            if (!layer || !target) {
                out.push_back(Where(inc) + ": " + (layer ? e->to : e->from) +
                              " is not in the table of engine modules");
            } else if (!Allows(*layer, e->to)) {
                out.push_back(Where(inc) + ": " + e->from + " may not include " + e->to);
            }
            continue;
        }
        const std::string from = FirstPart(e->from), to = FirstPart(e->to);
        // The ends can still share a folder here when one of them is a file directly in engine/,
        // whose module is just "engine".
        if (from == to || IsKnownException(rules, from, to)) continue;
        if (!Allows(*FindLayer(rules.folders, from), to))
            out.push_back(Where(inc) + ": " + from + " may not include " + to);
    }
    return out;
}

std::vector<std::string> CheckCycles(const std::vector<Include>& includes, const Rules& rules) {
    Graph graph;
    for (const Include& inc : includes) {
        std::optional<Edge> e = EdgeOf(inc, rules);
        if (!e || IsKnownException(rules, FirstPart(e->from), FirstPart(e->to))) continue;
        // Enters the target as a node even if it includes nothing itself. emplace keeps the first
        // include found for an edge, so that one becomes the quoted evidence.
        graph[e->to];
        graph[e->from].emplace(e->to, Where(inc));
    }
    return DescribeCycles(graph);
}

std::vector<std::string> CheckTable(const Rules& rules) {
    Graph graph;
    // Both tables go into one graph. The folder "engine" and the modules "engine/..." are separate
    // nodes there, and the evidence is the row that grants the step.
    for (const auto* layers : {&rules.folders, &rules.engineModules}) {
        for (const Layer& l : *layers) {
            graph[l.name];
            for (const std::string& to : l.mayInclude) {
                graph[to];
                graph[l.name].emplace(to, "row " + l.name);
            }
        }
    }
    return DescribeCycles(graph);
}

std::vector<std::string> CheckBackendHeaders(const std::vector<Include>& includes, const Rules& rules) {
    std::vector<std::string> out;
    for (const Include& inc : includes) {
        const Backend* backend = BackendOf(inc.target);
        if (!backend) continue;
        const std::string owner = OwnerOf(inc.file, rules);
        if (owner == "engine" || owner == "platform") continue;
        // The save-data cipher is the one backend that lives with the game.
        if (inc.file == "save/des_cipher.cpp" && std::string(backend->name) == "OpenSSL") continue;
        out.push_back(Where(inc) + ": " + backend->name + " header outside engine/ and platform/");
    }
    return out;
}

std::vector<std::string> CheckSdlInEngineHeaders(const fs::path& root) {
    static const std::regex kSdlName(R"(\bSDL_\w+)");
    std::vector<std::string> out;
    for (const fs::path& path : SourcesBelow(root / "engine")) {
        const std::string file = fs::relative(path, root).generic_string();
        const bool header = path.extension() == ".h" || path.extension() == ".hpp";
        // Headers below a detail/ folder or ending in _internal.h are not part of the public
        // interface and may name SDL.
        const bool privateHeader =
            file.find("/detail/") != std::string::npos || file.ends_with("_internal.h");
        if (!header || privateHeader || ModuleOf(file) == "engine/window") continue;
        std::optional<std::string> text = ReadFile(path);
        if (!text) continue;
        std::vector<CodeLine> lines = StripComments(*text);
        for (size_t i = 0; i < lines.size(); ++i) {
            std::smatch m;
            // The order of the conditions matters: m[2] holds a target only after the search has
            // matched, and BackendOf may return null.
            const bool sdlInclude = std::regex_search(lines[i].code, m, IncludePattern()) &&
                                    BackendOf(m[2].str()) &&
                                    std::string(BackendOf(m[2].str())->name) == "SDL";
            // Includes are searched in code and names in bare, so SDL_ in a string or a comment
            // does not count. A line gives at most one finding, however many names it holds.
            if (!sdlInclude && !std::regex_search(lines[i].bare, kSdlName)) continue;
            out.push_back(file + ":" + std::to_string(i + 1) + ": " + lines[i].code +
                          ": SDL in a public engine header outside engine/window");
        }
    }
    return out;
}

}  // namespace arch
