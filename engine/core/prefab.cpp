/*
 * Turns a prefab file into one tree of plain object descriptions. Read parses the file, and
 * WorkOut puts in the parameters, loads the palette and styles, and lets Expander apply styles and
 * rectangles from the root down. Problems are added to the document's error list and work goes on
 * with whatever is still usable; only running out of the shared Budget discards the whole tree.
 * While Read runs, a thread-local pointer lets ParseFile note the files it opens, and
 * Document::Current later compares these notes with the disk.
 */
#include "engine/core/prefab.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>

#include "engine/core/engine.h"
#include "engine/core/json_text.h"

namespace engine::prefab {

using nlohmann::json;

namespace {

// The root has depth 0, so an object at depth 64 is still accepted and one at 65 is left out.
constexpr int kMaxDepth = 64;
// Far more objects than any screen or template has; what styles and parameters make of a file
// stops there.
constexpr int kMaxObjects = 20000;

// Keys an object description may carry once its conveniences are worked out.
const std::set<std::string, std::less<>> kObjectKeys = {
    "name", "tag", "layer", "active", "position", "rotation", "scale", "prefab", "components", "children",
};
// Keys of the conveniences themselves.
const std::set<std::string, std::less<>> kConvenienceKeys = {"style", "rect", "under"};
// Accepted on the root object only; WorkOut removes them once everything has been expanded.
const std::set<std::string, std::less<>> kRootKeys = {"palette", "styles"};

// Tells where names and errors belong: display goes into messages, and folder is the base for file
// names. It is separate from Document::Source, which records a file's time and size.
struct Source {
    std::string display;
    std::filesystem::path folder;
};

// The files the document being read comes from.
thread_local std::vector<Document::Source>* t_sources = nullptr;

std::optional<json> ParseFile(const std::filesystem::path& path, const std::string& display,
                              std::vector<LoadError>& errors) {
    // The file is noted before it is parsed, so a missing or broken one is tracked too and Current
    // notices when it appears or is repaired. The error_code overloads keep a missing file from
    // throwing here.
    if (t_sources) {
        std::error_code ec;
        t_sources->push_back(
            {path, std::filesystem::last_write_time(path, ec), std::filesystem::file_size(path, ec)});
    }
    JsonProblem problem;
    std::optional<json> doc = ReadJsonFile(path, problem);
    if (!doc) {
        const std::string where = problem.line > 0 ? display + ":" + std::to_string(problem.line) : display;
        errors.push_back({where, "", "", problem.message});
    }
    return doc;
}

// The files a key names: one name or a list of names.
std::vector<std::string> FileNames(const json& value) {
    // Entries that are not strings are skipped without an error.
    std::vector<std::string> names;
    if (value.is_string()) names.push_back(value.get<std::string>());
    if (value.is_array())
        for (const json& v : value)
            if (v.is_string()) names.push_back(v.get<std::string>());
    return names;
}

std::optional<Color> ReadPaletteEntry(const json& value, const Palette& known) {
    if (value.is_string()) {
        const std::string s = value.get<std::string>();
        if (!s.empty() && s[0] == '#') {
            json holder = {{"c", s}};
            // No valid hex colour has a negative channel, so a negative red afterwards shows that
            // the text could not be read.
            Color fallback{-1, -1, -1, -1};
            Color c = ReadColor(holder, "c", fallback);
            if (c.r < 0) return std::nullopt;
            return c;
        }
        return PaletteColor(known, s);
    }
    if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        for (const json& v : value)
            if (!v.is_number()) return std::nullopt;
        float a = value.size() == 4 ? value[3].get<float>() : 1.0f;
        return Color{value[0].get<float>(), value[1].get<float>(), value[2].get<float>(), a};
    }
    return std::nullopt;
}

std::shared_ptr<const Palette> ReadPalette(const json& names, const Source& from,
                                           std::vector<LoadError>& errors) {
    auto palette = std::make_shared<Palette>();
    for (const std::string& name : FileNames(names)) {
        // File names are relative to the folder of the file that names them, not to the working
        // directory.
        std::filesystem::path path = from.folder / name;
        Source source{DisplayPath(path.lexically_normal().string()), path.parent_path()};
        std::optional<json> doc = ParseFile(path, source.display, errors);
        // ParseFile has already reported the problem; the other palettes are still read.
        if (!doc) continue;
        if (!doc->is_object()) {
            errors.push_back({source.display, "", "", "a palette is an object of named colours"});
            continue;
        }
        // An entry can refer to a colour from an earlier file, or to one whose key sorts before it
        // in this file, because the default nlohmann object keeps its keys sorted. A later file
        // replaces colours of the same name.
        for (const auto& [key, value] : doc->items()) {
            if (std::optional<Color> c = ReadPaletteEntry(value, *palette))
                (*palette)[key] = *c;
            else
                errors.push_back(
                    {source.display, "", key, "not a colour (\"#RRGGBB\", [r, g, b, a] or a name)"});
        }
    }
    return palette;
}

using Styles = std::map<std::string, json, std::less<>>;

// Accepts an object of styles, a file name, or a list mixing both, and calls itself for the parts.
// Everything lands in one map in reading order, so a later style replaces an earlier one of the
// same name as a whole.
void ReadStyles(const json& value, const Source& from, Styles& styles, std::vector<LoadError>& errors) {
    if (value.is_object()) {
        for (const auto& [key, style] : value.items()) {
            if (style.is_object())
                styles[key] = style;
            else
                errors.push_back({from.display, "", "styles." + key, "a style is an object"});
        }
        return;
    }
    if (value.is_array()) {
        for (const json& entry : value) ReadStyles(entry, from, styles, errors);
        return;
    }
    if (!value.is_string()) {
        errors.push_back({from.display, "", "styles", "must name style files or hold styles"});
        return;
    }
    for (const std::string& name : FileNames(value)) {
        std::filesystem::path path = from.folder / name;
        // The recursive call gets this new source, so errors inside the style file carry that
        // file's name instead of the prefab's.
        Source source{DisplayPath(path.lexically_normal().string()), path.parent_path()};
        if (std::optional<json> doc = ParseFile(path, source.display, errors)) {
            if (doc->is_object())
                ReadStyles(*doc, source, styles, errors);
            else
                errors.push_back({source.display, "", "", "a style file is an object of named styles"});
        }
    }
}

// What working a file out may make: styles copied into every object that uses them and parameters
// copied into every place that names them can grow a small file without end (a style used twice
// in a style used twice ...). Counted in values plus a value for every 8 bytes of text; far past
// what the largest screen makes.
constexpr std::size_t kMaxWorkedOut = 4'000'000;

// Carries no data: Budget throws it from any depth of recursion and Read catches it and writes the
// message.
struct Overgrown {};

// One budget covers a whole document. Substitute and Expander draw on the same remainder, which
// only shrinks, so many small copies are stopped just like one large one.
class Budget {
  public:
    // Spends what a copy of `value` costs; throws Overgrown past the limit.
    void Spend(const json& value) { Take(Cost(value)); }
    void SpendText(std::size_t bytes) { Take(1 + bytes / 8); }

  private:
    void Take(std::size_t units) {
        // Testing before subtracting matters because the counter is unsigned and would otherwise
        // wrap to a huge remainder.
        if (units > left_) throw Overgrown{};
        left_ -= units;
    }
    std::size_t Cost(const json& value) {
        // A text of 20 bytes costs 1 + 20 / 8 = 3 units; a list of three numbers costs 1 for
        // itself and 3 for its content.
        std::size_t units = value.is_string() ? 1 + value.get_ref<const std::string&>().size() / 8 : 1;
        if (value.is_structured())
            for (const json& v : value) {
                units += Cost(v);
                // Stops the counting itself early, so measuring an oversized value does not walk
                // through all of it.
                if (units > left_) throw Overgrown{};
            }
        return units;
    }
    std::size_t left_ = kMaxWorkedOut;
};

// "$name" as a whole value becomes the parameter; "${name}" inside a text is replaced by it.
json Substitute(const json& value, const json& params, Budget& budget) {
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        // A lone "$" is ordinary text, and "${" belongs to the replacement further down.
        if (s.size() > 1 && s[0] == '$' && s[1] != '{') {
            auto it = params.find(s.substr(1));
            // An unknown name stays as written. That lets the file's own parameters be put in
            // first while names meant for a style's parameters survive until ApplyStyle binds
            // them.
            if (it == params.end()) return value;
            budget.Spend(*it);
            // The parameter keeps its JSON type, so "$size" can become [10, 20]. The inserted
            // value is not searched again in this pass.
            return *it;
        }
        if (s.find("${") == std::string::npos) return value;
        std::string out;
        auto append = [&](const std::string& piece) {
            budget.SpendText(piece.size());
            out += piece;
        };
        size_t at = 0;
        while (at < s.size()) {
            size_t open = s.find("${", at);
            // Without an opening mark close becomes npos as well, so the single test below covers
            // both the end of the replacements and an unclosed "${"; either way the remaining text
            // is copied as it is.
            size_t close = open == std::string::npos ? open : s.find('}', open);
            if (close == std::string::npos) {
                append(s.substr(at));
                break;
            }
            append(s.substr(at, open - at));
            // In "Hi ${who}!" open is 3 and close is 8, so the name is the 3 characters from
            // position 5. With who = "Bo" the pieces are "Hi ", "Bo" and then "!".
            auto it = params.find(s.substr(open + 2, close - open - 2));
            // Only texts and numbers can be joined into a text. For a missing parameter, or one
            // that is a list, object, boolean or null, the placeholder stays visible in the
            // result.
            if (it != params.end() && it->is_string())
                append(it->get<std::string>());
            else if (it != params.end() && it->is_number())
                append(it->dump());
            else
                append(s.substr(open, close - open + 1));
            at = close + 1;
        }
        return out;
    }
    // Every value that is not a text costs one unit, so a big structure uses up the budget even
    // when it names no parameters.
    budget.SpendText(0);
    if (value.is_array()) {
        json out = json::array();
        for (const json& v : value) out.push_back(Substitute(v, params, budget));
        return out;
    }
    if (value.is_object()) {
        json out = json::object();
        // Only values are replaced; keys are taken over as they are.
        for (const auto& [k, v] : value.items()) out[k] = Substitute(v, params, budget);
        return out;
    }
    return value;
}

std::optional<Vector2> ReadPoint(const json& value) {
    if (value.is_string()) return NamedPoint(value.get<std::string>());
    if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number())
        return Vector2{value[0].get<float>(), value[1].get<float>()};
    return std::nullopt;
}

json ToJson2(Vector2 v) {
    return json::array({v.x, v.y});
}

// The style names a style's body names anywhere: its own base and the styles of the children
// it brings, at any depth.
void NamedStyles(const json& body, std::set<std::string, std::less<>>& names) {
    if (!body.is_object()) return;
    // Reads the names as written. A name given through a parameter, such as "$base", is not
    // resolved here, which is why ApplyStyle also limits its depth.
    if (auto s = body.find("style"); s != body.end() && s->is_string()) names.insert(s->get<std::string>());
    if (auto kids = body.find("children"); kids != body.end() && kids->is_array())
        for (const json& kid : *kids) NamedStyles(kid, names);
}

// The styles that bring themselves back, directly or through others: applying one would never
// end (or, with two such children, double at every level). They are the styles on a circle of the
// graph "names in its body", found with Tarjan's strongly connected components, without recursion.
std::set<std::string, std::less<>> SelfContainedStyles(const Styles& styles) {
    // Numbers the styles in map order, so the graph can use plain vectors; index leads from name
    // to number and names leads back.
    std::vector<std::string> names;
    std::map<std::string, size_t, std::less<>> index;
    for (const auto& [name, body] : styles) {
        index[name] = names.size();
        names.push_back(name);
    }
    std::vector<std::vector<size_t>> edges(names.size());
    // A component of one style looks the same whether or not that style names itself, so direct
    // self-reference is remembered separately.
    std::vector<bool> selfNamed(names.size(), false);
    for (const auto& [name, body] : styles) {
        std::set<std::string, std::less<>> named;
        NamedStyles(body, named);
        const size_t from = index[name];
        // Names of styles that do not exist make no edge; ApplyStyle reports them when they are
        // used.
        for (const std::string& to : named)
            if (auto it = index.find(to); it != index.end()) {
                edges[from].push_back(it->second);
                if (it->second == from) selfNamed[from] = true;
            }
    }
    constexpr size_t kUnseen = SIZE_MAX;
    // order is the visiting number; low is the smallest visiting number found to be reachable
    // within the still open part of the graph.
    std::vector<size_t> order(names.size(), kUnseen), low(names.size(), 0);
    std::vector<bool> onStack(names.size(), false);
    // Holds the visited styles whose component is not closed yet. It is separate from walk, which
    // stands in for the call stack of a recursive search.
    std::vector<size_t> stack;
    std::set<std::string, std::less<>> circular;
    size_t counter = 0;
    struct Frame {
        size_t node;
        size_t edge;
    };
    for (size_t root = 0; root < names.size(); ++root) {
        if (order[root] != kUnseen) continue;
        std::vector<Frame> walk{{root, 0}};
        order[root] = low[root] = counter++;
        stack.push_back(root);
        onStack[root] = true;
        while (!walk.empty()) {
            Frame& f = walk.back();
            if (f.edge < edges[f.node].size()) {
                // The edge counter moves on before the walk descends, so the style continues with
                // its next edge on return. The push below may move the frames, so f must not be
                // used after it.
                const size_t to = edges[f.node][f.edge++];
                if (order[to] == kUnseen) {
                    order[to] = low[to] = counter++;
                    stack.push_back(to);
                    onStack[to] = true;
                    walk.push_back({to, 0});
                } else if (onStack[to]) {
                    // An edge to a style still on the stack leads back into the open component.
                    // Edges to closed components are ignored, since nothing there leads back here.
                    low[f.node] = std::min(low[f.node], order[to]);
                }
                continue;
            }
            // Copied because pop_back ends the life of the frame f refers to.
            const size_t node = f.node;
            walk.pop_back();
            // Passes the result up to the parent, as a recursive version would do on returning.
            if (!walk.empty()) low[walk.back().node] = std::min(low[walk.back().node], low[node]);
            // Only the first visited style of a component keeps low equal to order. If A (0) names
            // B (1) and B names A, low[B] drops to 0 and stays on the stack until A takes both off
            // as one component.
            if (low[node] != order[node]) continue;
            std::vector<size_t> component;
            for (size_t member = kUnseen; member != node;) {
                member = stack.back();
                stack.pop_back();
                onStack[member] = false;
                component.push_back(member);
            }
            if (component.size() > 1 || selfNamed[node])
                for (size_t member : component) circular.insert(names[member]);
        }
    }
    return circular;
}

// Works out the objects of one document. It keeps references to the styles, budget and error list,
// so these must outlive it; WorkOut creates them before it.
class Expander {
  public:
    Expander(const Styles& styles, Budget& budget, std::vector<LoadError>& errors, std::string file)
        : styles_(styles),
          circular_(SelfContainedStyles(styles)),
          budget_(budget),
          errors_(errors),
          file_(std::move(file)) {}

    // Expands one description and, through recursion, its children. A null result means the object
    // is left out, and callers drop it from their lists. The order matters: the style brings in
    // the rectangle, children and components that the later steps handle.
    json Object(const json& desc, const std::string& parentPath, int depth, bool root) {
        if (!desc.is_object()) {
            Error(parentPath, "", "an object entry is not a JSON object");
            return json();
        }
        const std::string path = PathOf(desc, parentPath);
        if (depth > kMaxDepth) {
            Error(path, "", "objects nested too deeply");
            return json();
        }
        // Counts every description that gets this far, including "generate" and "at" entries. Only
        // the first one past the limit is reported, which keeps the error list short.
        if (++objects_ > kMaxObjects) {
            if (objects_ == kMaxObjects + 1)
                Error(path, "",
                      "more than " + std::to_string(kMaxObjects) + " objects; the rest are left out");
            return json();
        }
        if (desc.contains("generate")) return desc;  // the generator reads its own fields
        if (desc.contains("at")) return Extension(desc, parentPath, depth);
        // Paid before desc is copied, so the copy is never made once the budget is gone.
        budget_.Spend(desc);
        json obj = desc.contains("style") ? ApplyStyle(desc, path, 0) : desc;
        // The pointer leads into obj. It stays valid while PlaceRect adds the components key,
        // because the default nlohmann object is a std::map whose entries do not move; erasing
        // must come last.
        if (const json* rect = Find(obj, "rect")) {
            PlaceRect(obj, *rect, path);
            obj.erase("rect");
        }
        // Runs after ApplyStyle has taken out the fields that were parameters, so a misspelled
        // parameter shows up here as an unknown field.
        CheckKeys(obj, path, root);
        // Looked up after the style has been applied, so children that come from a style are
        // expanded like the object's own.
        if (json* kids = FindMutable(obj, "children")) {
            if (!kids->is_array()) {
                Error(path, "children", "must be a list of objects");
                obj.erase("children");
            } else {
                json out = json::array();
                for (const json& kid : *kids) {
                    json k = Object(kid, path, depth + 1, false);
                    if (!k.is_null()) out.push_back(std::move(k));
                }
                *kids = std::move(out);
            }
        }
        if (json* comps = FindMutable(obj, "components"); comps && !comps->is_array()) {
            Error(path, "components", "must be a list of components");
            obj.erase("components");
        }
        return obj;
    }

  private:
    // An entry that adds components and children to an object that is already there.
    json Extension(const json& desc, const std::string& parentPath, int depth) {
        json obj = desc;
        const std::string at = desc["at"].is_string() ? desc["at"].get<std::string>() : "";
        // "." and an empty path mean the parent itself. Under "Menu", an "at" of "Panel/Title"
        // gives "Menu/Panel/Title" for messages.
        const std::string path = at == "." || at.empty() ? parentPath : parentPath + "/" + at;
        if (!desc["at"].is_string()) Error(parentPath, "at", "must be a path below the parent (or \".\")");
        // Wrong fields are reported but stay in the entry, as does "at" itself.
        for (const auto& [key, value] : desc.items())
            if (key != "at" && key != "components" && key != "children")
                Error(path, key, "an \"at\" entry takes only components and children");
        if (json* kids = FindMutable(obj, "children"); kids && kids->is_array()) {
            json out = json::array();
            for (const json& kid : *kids) {
                // The new children are one level deeper than this entry, so they count towards the
                // depth and object limits as usual.
                json k = Object(kid, path, depth + 1, false);
                if (!k.is_null()) out.push_back(std::move(k));
            }
            *kids = std::move(out);
        }
        return obj;
    }

    static const json* Find(const json& j, std::string_view key) {
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    }
    static json* FindMutable(json& j, std::string_view key) {
        auto it = j.find(key);
        return it == j.end() ? nullptr : &*it;
    }
    // Builds the path shown in errors. Name "Icon" with under "Row/Left" below "Menu" gives
    // "Menu/Row/Left/Icon"; an object without a name appears as "GameObject".
    static std::string PathOf(const json& desc, const std::string& parentPath) {
        std::string name = "GameObject";
        if (const json* n = Find(desc, "name"); n && n->is_string()) name = n->get<std::string>();
        if (const json* u = Find(desc, "under"); u && u->is_string())
            name = u->get<std::string>() + "/" + name;
        return parentPath.empty() ? name : parentPath + "/" + name;
    }
    void Error(const std::string& path, const std::string& field, const std::string& message) {
        errors_.push_back({file_, path, field, message});
    }

    // The style's body with its parameters bound from `desc`, with `desc`'s own fields over it.
    json ApplyStyle(const json& desc, const std::string& path, int depth) {
        const json& nameValue = desc["style"];
        // Starts with all of the object's own fields. Bound parameters are taken out below, and
        // what is left overrides the style.
        json rest = desc;
        rest.erase("style");
        if (!nameValue.is_string()) {
            Error(path, "style", "must be a style name");
            // When a style cannot be used, the object is still built from its own fields.
            return rest;
        }
        const std::string name = nameValue.get<std::string>();
        auto found = styles_.find(name);
        if (found == styles_.end()) {
            Error(path, "style", "no style named '" + name + "'");
            return rest;
        }
        // Must come before any copying, because a style that brings itself back through its
        // children would be expanded again at each level.
        if (circular_.count(name)) {
            Error(path, "style", "style '" + name + "' contains itself");
            return rest;
        }
        // The check above sees only names as written, so a base chosen through a parameter can
        // still form a circle; this count ends it. Depth starts at 0, so a chain of 17 styles
        // passes.
        if (depth > 16) {
            Error(path, "style", "styles based on each other in a circle ('" + name + "')");
            return rest;
        }
        budget_.Spend(found->second);
        json body = found->second;
        json params = json::object();
        if (const json* declared = Find(body, "params"); declared && !declared->is_object()) {
            Error(path, "style", "the parameters of style '" + name + "' are not an object");
            body.erase("params");
        } else if (declared) {
            for (const auto& [key, fallback] : declared->items()) {
                // A given value leaves rest, so it is not merged into the object as a field. With
                // the parameters {"label": null, "w": 100} and the object's label "Play", params
                // becomes {"label": "Play", "w": 100}.
                if (auto given = rest.find(key); given != rest.end()) {
                    params[key] = *given;
                    // The value was copied on the line before; erasing it ends the iterator.
                    rest.erase(given);
                } else if (fallback.is_null()) {
                    // A null default marks a parameter as required. When it is missing, the places
                    // that name it keep their "$" text.
                    Error(path, key, "style '" + name + "' needs it");
                } else {
                    params[key] = fallback;
                }
            }
            body.erase("params");
        }
        // Comes before the base style is looked at, so both the base's name and the values passed
        // to it may come from this style's parameters.
        body = Substitute(body, params, budget_);
        // The body is treated like an object that uses the base style, so its fields win over the
        // base, and the object's own fields in turn win over the body below.
        if (body.contains("style")) body = ApplyStyle(body, path, depth + 1);
        Merge(body, rest);
        return body;
    }

    // Lists of components and children are combined entry by entry, and rectangles field by field;
    // any other value in over replaces the one in base. If the two sides have different kinds, the
    // whole value is replaced too.
    static void Merge(json& base, const json& over) {
        for (const auto& [key, value] : over.items()) {
            if (key == "components" && base.contains(key) && base[key].is_array() && value.is_array())
                MergeComponents(base[key], value);
            else if (key == "children" && base.contains(key) && base[key].is_array() && value.is_array())
                MergeChildren(base[key], value);
            else if (key == "rect" && base.contains(key) && base[key].is_object() && value.is_object())
                base[key].update(value);
            else
                base[key] = value;
        }
    }
    // The text at `key` of an object; nothing when it is not there or not a text.
    static std::optional<std::string> TextAt(const json& j, std::string_view key) {
        if (!j.is_object()) return std::nullopt;
        auto it = j.find(key);
        if (it == j.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    }
    static void MergeComponents(json& base, const json& over) {
        std::vector<bool> merged(base.size(), false);
        for (const json& c : over) {
            bool done = false;
            const std::optional<std::string> type = TextAt(c, "type");
            for (size_t i = 0; i < base.size() && !done && c.is_object(); ++i) {
                // The two different defaults keep components without a type from matching each
                // other.
                if (merged[i] || !base[i].is_object() ||
                    TextAt(base[i], "type").value_or("") != type.value_or("~"))
                    continue;
                // Replaces whole fields: an object or list inside the component is not merged any
                // deeper.
                base[i].update(c);
                merged[i] = done = true;
            }
            if (!done) base.push_back(c);
        }
    }
    static void MergeChildren(json& base, const json& over) {
        for (const json& child : over) {
            // Children are matched by name, and the last one wins if several in base share it. A
            // child without a name is always added.
            json* same = nullptr;
            if (const std::optional<std::string> name = TextAt(child, "name"))
                for (json& b : base)
                    if (TextAt(b, "name") == name) same = &b;
            if (same)
                Merge(*same, child);
            else
                base.push_back(child);
        }
    }

    static bool IsFill(const json& value) {
        if (value.is_number()) return true;
        // Four numbers are insets for left, bottom, right and top; a single number serves for all
        // four sides.
        if (!value.is_array() || value.size() != 4) return false;
        return std::all_of(value.begin(), value.end(), [](const json& v) { return v.is_number(); });
    }

    void PlaceRect(json& obj, const json& rect, const std::string& path) {
        if (!rect.is_object()) {
            Error(path, "rect", "must be an object (anchor, pivot, pos, size, or fill)");
            return;
        }
        // Collects the rectangle as the fields of an ordinary component, so later steps need not
        // know the short form.
        json fields = {{"type", "RectTransform"}};
        Vector2 pivot{0.5f, 0.5f};
        // This pass only reports problems. Reading comes afterwards, where an unreadable pivot or
        // anchor falls back to its default.
        for (const auto& [key, value] : rect.items()) {
            if (key == "pivot" || key == "anchor" || key == "anchorMin" || key == "anchorMax") {
                if (!ReadPoint(value)) Error(path, "rect." + key, "not a point name or [x, y]");
            } else if (key == "pos" || key == "size") {
                // ReadPoint also accepts names such as "top", which make no sense as a position or
                // size, so texts are refused here.
                if (!ReadPoint(value) || value.is_string()) Error(path, "rect." + key, "must be [x, y]");
            } else if (key == "fill") {
                if (!IsFill(value))
                    Error(path, "rect.fill", "must be an inset or [left, bottom, right, top]");
            } else {
                Error(path, "rect." + key, "unknown field of a rectangle");
            }
        }
        // Read before the fill, whose position depends on the pivot.
        if (auto p = rect.find("pivot"); p != rect.end()) pivot = ReadPoint(*p).value_or(pivot);
        // A valid fill decides the stretch, size and position by itself, so anchor, pos and size
        // are not used alongside it.
        if (auto fill = rect.find("fill"); fill != rect.end() && IsFill(*fill)) {
            float l = 0, b = 0, r = 0, t = 0;
            if (fill->is_number()) l = b = r = t = fill->get<float>();
            if (fill->is_array() && fill->size() == 4) {
                l = (*fill)[0].get<float>();
                b = (*fill)[1].get<float>();
                r = (*fill)[2].get<float>();
                t = (*fill)[3].get<float>();
            }
            // Insets point inwards from the parent's edges, so right and top turn negative when
            // measured from the upper right corner.
            const Vector2 offMin{l, b}, offMax{-r, -t};
            const Vector2 size = offMax - offMin;
            fields["anchorMin"] = ToJson2({0, 0});
            fields["anchorMax"] = ToJson2({1, 1});
            fields["sizeDelta"] = ToJson2(size);
            // Measures the pivot from the anchors. With [10, 0, 30, 0] and a centred pivot, the
            // width is -30 - 10 = -40 and the position is 10 - 40 * 0.5 = -10.
            fields["anchoredPosition"] = ToJson2({offMin.x + size.x * pivot.x, offMin.y + size.y * pivot.y});
        } else {
            Vector2 anchor{0.5f, 0.5f};
            if (auto a = rect.find("anchor"); a != rect.end()) anchor = ReadPoint(*a).value_or(anchor);
            fields["anchorMin"] = ToJson2(anchor);
            fields["anchorMax"] = ToJson2(anchor);
            fields["sizeDelta"] = rect.value("size", ToJson2({100, 100}));
            fields["anchoredPosition"] = rect.value("pos", ToJson2({0, 0}));
        }
        // Applied after both branches, so explicit corner anchors override those from anchor or
        // fill.
        for (const char* key : {"anchorMin", "anchorMax"})
            if (auto v = rect.find(key); v != rect.end())
                if (auto p = ReadPoint(*v)) fields[key] = ToJson2(*p);
        fields["pivot"] = ToJson2(pivot);

        // Creates the key when it is absent, as null, which the next line turns into an empty
        // list.
        json& comps = obj["components"];
        if (!comps.is_array()) comps = json::array();
        for (json& c : comps) {
            if (c.is_object() && c.value("type", "") == "RectTransform") {
                // Fields written out in an existing RectTransform win over those worked out from
                // the short form, and the component keeps its place in the list.
                fields.update(c);
                c = fields;
                return;
            }
        }
        comps.insert(comps.begin(), fields);
    }

    // Only reports; an unknown field stays in the object.
    void CheckKeys(const json& obj, const std::string& path, bool root) {
        for (const auto& [key, value] : obj.items()) {
            if (kObjectKeys.count(key) || (key == "under")) continue;
            if (root && kRootKeys.count(key)) continue;
            if (kConvenienceKeys.count(key)) continue;
            Error(path, key, "unknown field of an object");
        }
    }

    const Styles& styles_;
    // Worked out once in the constructor, since the styles do not change while objects are
    // expanded.
    const std::set<std::string, std::less<>> circular_;
    Budget& budget_;
    std::vector<LoadError>& errors_;
    std::string file_;
    int objects_ = 0;
};

}  // namespace

std::optional<Vector2> NamedPoint(std::string_view name) {
    // Coordinates run from 0 to 1 with y pointing up, so "top-left" is (0, 1). Both spellings of
    // the middle are accepted.
    static const std::map<std::string, Vector2, std::less<>> points = {
        {"bottom-left", {0, 0}},  {"bottom", {0.5f, 0}},    {"bottom-right", {1, 0}}, {"left", {0, 0.5f}},
        {"centre", {0.5f, 0.5f}}, {"center", {0.5f, 0.5f}}, {"right", {1, 0.5f}},     {"top-left", {0, 1}},
        {"top", {0.5f, 1}},       {"top-right", {1, 1}},
    };
    auto it = points.find(name);
    if (it == points.end()) return std::nullopt;
    return it->second;
}

std::optional<Color> PaletteColor(const Palette& palette, std::string_view name) {
    std::string_view base = name;
    std::optional<float> alpha;
    if (size_t at = name.find('@'); at != std::string_view::npos) {
        base = name.substr(0, at);
        // strtof needs a terminated text, which a string_view does not guarantee, so the digits
        // are copied.
        std::string digits(name.substr(at + 1));
        char* end = nullptr;
        float a = std::strtof(digits.c_str(), &end);
        if (digits.empty() || *end != '\0') return std::nullopt;
        alpha = a;
    }
    auto it = palette.find(base);
    if (it == palette.end()) return std::nullopt;
    Color c = it->second;
    // Replaces the palette's own alpha; the two are not multiplied.
    if (alpha) c.a = *alpha;
    return c;
}

std::string DisplayPath(const std::string& path) {
    // All steps here work on the text of the paths without touching the disk, so files that do not
    // exist can be named as well.
    std::filesystem::path content = std::filesystem::path(Engine::ContentDir()).lexically_normal();
    std::filesystem::path p = std::filesystem::path(path).lexically_normal();
    std::filesystem::path rel = p.lexically_relative(content);
    // A relative path starting with ".." lies outside the content folder, and an empty one means
    // no relation could be formed; both show the full path. With content at "/game/content",
    // "/game/content/ui/menu.json" becomes "content/ui/menu.json".
    if (!rel.empty() && *rel.begin() != "..") return "content/" + rel.generic_string();
    return p.generic_string();
}

bool Document::Current() const {
    for (const Source& s : sources) {
        std::error_code ec;
        // A missing file gives the same error value here as when ParseFile noted it, so a file
        // absent both times counts as unchanged.
        if (std::filesystem::last_write_time(s.path, ec) != s.written) return false;
        // Catches a rewrite that leaves the time stamp the same but changes the length.
        if (std::filesystem::file_size(s.path, ec) != s.size) return false;
    }
    return true;
}

namespace {

// The file's root object with its parameters bound, its palette and styles read and every object
// worked out into plain fields.
json WorkOut(json raw, const json& params, const Source& here, Document& doc) {
    Budget budget;
    // Without parameters the document is moved instead of copied, which costs no budget. Otherwise
    // this must come first, so that palette and style file names can be parameters too.
    json root = params.empty() ? std::move(raw) : Substitute(raw, params, budget);
    if (auto p = root.find("palette"); p != root.end()) doc.palette = ReadPalette(*p, here, doc.errors);
    Styles styles;
    if (auto s = root.find("styles"); s != root.end()) ReadStyles(*s, here, styles, doc.errors);
    Expander expander(styles, budget, doc.errors, doc.file);
    // Starts with an empty parent path at depth 0, and as root, which allows the palette and
    // styles keys.
    json out = expander.Object(root, "", 0, true);
    if (out.is_object()) {
        out.erase("palette");
        out.erase("styles");
    }
    return out;
}

}  // namespace

// Always returns a document, even when the file cannot be read; callers have to look at its
// errors.
std::shared_ptr<const Document> Read(const std::string& path, const json& params) {
    auto doc = std::make_shared<Document>();
    t_sources = &doc->sources;
    struct Done {
        // Clears the pointer on every way out, including early returns and exceptions, so that it
        // never points to a list Read no longer fills.
        ~Done() { t_sources = nullptr; }
    } done;
    doc->file = DisplayPath(path);
    // Gives every returned document a palette, even when the file is broken or names none.
    doc->palette = std::make_shared<Palette>();
    std::optional<json> raw = ParseFile(path, doc->file, doc->errors);
    if (!raw) return doc;
    if (!raw->is_object()) {
        doc->errors.push_back({doc->file, "", "", "a prefab file holds one object"});
        return doc;
    }
    const Source here{doc->file, std::filesystem::path(path).parent_path()};
    // Only the exhausted budget is handled here; other exceptions pass on to the caller.
    try {
        doc->root = WorkOut(std::move(*raw), params, here, *doc);
    } catch (const Overgrown&) {
        // Nothing half-built is handed out. The recorded sources stay, so Current can still tell
        // when one of the files has changed.
        doc->root = json();
        doc->errors.push_back({doc->file, "", "",
                               "its styles and parameters make more than " + std::to_string(kMaxWorkedOut) +
                                   " values; nothing of it is built"});
    }
    return doc;
}

}  // namespace engine::prefab
