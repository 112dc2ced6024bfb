/*
 * Turns JSON scenes and templates into live objects and copies existing object trees. Loading
 * takes two steps: BuildInto creates objects below an inactive "__building" holder and queues each
 * component's JSON block in Pending(), then ApplyPendingFields passes the blocks to Deserialize
 * once the whole tree exists. BuildRoots moves the roots to their real parent after that, which is
 * when they can wake. While a checked load runs, t_check tells the field readers which component
 * is being read, so problems are listed by file, object and field. Templates come from documents
 * kept by name in ResourceState.
 */
#include "engine/core/serialize.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include "engine/core/bounded_file.h"
#include "engine/core/engine.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/prefab.h"
#include "engine/core/registry.h"

namespace engine {

using nlohmann::json;

namespace {

// A component's field block waiting for the whole tree. The descriptions outlive the load (a
// cached template, or the caller's document).
struct PendingFields {
    // A handle, because another component's Deserialize may destroy this one before its turn
    // comes.
    Handle<Component> component;
    const json* fields = nullptr;
    std::string type;
    size_t object = 0;  // index into PendingLoad::objects
};

struct PendingObject {
    const GameObject* go = nullptr;
    size_t finished = SIZE_MAX;  // when its subtree was done (children before parents)
};

// Component field blocks waiting for the whole tree, and the objects that carry them.
struct PendingLoad {
    std::vector<PendingFields> fields;
    std::vector<PendingObject> objects;
    size_t finishedCount = 0;

    // The entry of `go`: the last one made, or (for an object reached again) an earlier one.
    size_t Object(const GameObject* go) {
        for (size_t i = objects.size(); i-- > 0;)
            if (objects[i].go == go) return i;
        // Reached for an object that gets components only through "at". BuildInto never finishes
        // this entry, so finished stays SIZE_MAX and ApplyOrder places its ordinary components
        // last.
        objects.push_back({go});
        return objects.size() - 1;
    }
};

// The component (or object) whose fields are being read while a checked file loads.
struct FieldCheck {
    const json* fields = nullptr;
    const SceneLoadContext* ctx = nullptr;
    const GameObject* object = nullptr;
    std::string_view owner;             // "Image" for a component's fields, "" for the object's own
    int component = -1;                 // while a component entry is read: its index, the field's name
    const std::string* last = nullptr;  // the field read last, which reported problems are about
    // The fields read (a component has a few; past the end none is checked for being unknown).
    std::array<const json*, 48> seen{};
    size_t seenCount = 0;
    bool readAny = false;

    std::string_view LastName() const { return last ? std::string_view(*last) : std::string_view(); }
    bool Seen(const json* value) const {
        // seenCount goes on past the 48 slots. With 48 fields read the record is complete; from
        // the 49th on it is not, so each field counts as seen instead of being reported wrongly.
        // Fields are compared by address, so two that both hold 0 stay apart.
        return seenCount > seen.size() ||
               std::find(seen.begin(), seen.begin() + seenCount, value) != seen.begin() + seenCount;
    }
};
// Null when no checked read is under way. Per thread, so a load on one thread does not pick up the
// check of another.
thread_local FieldCheck* t_check = nullptr;

// Checks the fields read while it lives.
class CheckScope {
  public:
    // Scopes nest: the previous check is remembered and the destructor puts it back. When the
    // context is not checking, nothing is installed, check_ keeps its defaults, and an outer check
    // stays current.
    CheckScope(const json& fields, const SceneLoadContext& ctx, const GameObject* object,
               std::string_view owner, int component = -1)
        : previous_(t_check) {
        if (!ctx.checking()) return;
        check_.fields = &fields;
        check_.ctx = &ctx;
        check_.object = object;
        check_.owner = owner;
        check_.component = component;
        t_check = &check_;
    }
    ~CheckScope() { t_check = previous_; }
    // t_check points at this object's own check_, so a copy would leave it pointing at the wrong
    // one.
    CheckScope(const CheckScope&) = delete;
    CheckScope& operator=(const CheckScope&) = delete;
    const FieldCheck& check() const { return check_; }

  private:
    FieldCheck check_;
    FieldCheck* previous_;
};

// The path of an object from the root of the file it is built from.
std::string PathOf(const GameObject* go) {
    std::string path;
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        if (t->gameObject()->name() == "__building") break;  // the loader's holder is not in the file
        // Names are put in front while walking up, so a "Label" below "Panel" gives "Panel/Label".
        // A null object gives an empty path.
        path = path.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + path;
    }
    return path;
}

// Does nothing when the context has no error list. Callers that want a log line in that case test
// checking() themselves.
void AddError(const SceneLoadContext& ctx, const GameObject* go, std::string field, std::string message) {
    if (ctx.errors()) ctx.errors()->push_back({ctx.file(), PathOf(go), std::move(field), std::move(message)});
}

std::string ComponentEntry(int index) {
    return "components[" + std::to_string(index) + "]";
}

// Owner "Image" with key "color" gives "Image.color". With no owner, component 2 and key "type"
// give "components[2].type", and an object's own "layer" stays "layer".
std::string FieldName(const FieldCheck& c, std::string_view key) {
    std::string name =
        c.owner.empty() && c.component >= 0 ? ComponentEntry(c.component) : std::string(c.owner);
    if (!name.empty() && !key.empty()) name += '.';
    return name += key;
}

// A field present but of the wrong kind.
void WrongKind(std::string_view key, const char* wanted) {
    if (!t_check) return;
    std::string message;
    // The error is filed under the field last found in the checked block. Values nested deeper do
    // not update that, so their key goes into the message: reading "width" inside "size" yields
    // "'width' must be a number" under "size".
    if (t_check->LastName() != key) {
        message += '\'';
        message += key;
        message += "' ";
    }
    message += "must be ";
    message += wanted;
    AddError(*t_check->ctx, t_check->object, FieldName(*t_check, t_check->LastName()), message);
}

// Component field blocks waiting for the whole tree, per load context.
std::map<const SceneLoadContext*, PendingLoad>& Pending() {
    static std::map<const SceneLoadContext*, PendingLoad> p;
    return p;
}

// The lookup that the typed readers share. It returns null when j is not an object or lacks the
// key, but a key that is present with a JSON null is still found, and the readers then treat it as
// the wrong kind.
const json* Member(const json& j, std::string_view key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    const json* found = it == j.end() ? nullptr : &*it;
    // Compared by address: only lookups in the very block being checked are recorded, not those in
    // objects nested inside it.
    if (t_check && &j == t_check->fields) {
        t_check->readAny = true;
        if (found) {
            if (t_check->seenCount < t_check->seen.size()) t_check->seen[t_check->seenCount] = found;
            ++t_check->seenCount;
            t_check->last = &it.key();
        }
    }
    return found;
}

// Asks for at least n numbers, so extra elements are accepted and ignored: [1, 2, 3] is fine for a
// Vector2.
bool NumberArray(const json* v, size_t n) {
    if (!v || !v->is_array() || v->size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!(*v)[i].is_number()) return false;
    return true;
}

}  // namespace

// Leaves out the empty parts. A full one reads "hud.json: Panel/Label: Text.size: must be a
// number".
std::string LoadError::text() const {
    std::string out = file;
    if (!object.empty()) out += ": " + object;
    if (!field.empty()) out += ": " + field;
    return out + ": " + message;
}

// Only the pointer to the list is kept, so the caller's vector has to outlive the load.
void SceneLoadContext::CheckInto(std::string file, std::vector<LoadError>* errors,
                                 std::shared_ptr<const ColorPalette> palette) {
    file_ = std::move(file);
    errors_ = errors;
    palette_ = std::move(palette);
}

const json* FindField(const json& j, std::string_view key) {
    return Member(j, key);
}

// Called for what Member records: the field then counts as read, and ReportUnread does not call it
// unknown.
void NoteField(const json& j, std::string_view key) {
    Member(j, key);
}

// Inside a check the message goes to the error list under the field read last; outside one it
// becomes a warning in the log.
void ReportFieldError(const std::string& message) {
    if (!t_check) {
        LogWarning(message);
        return;
    }
    AddError(*t_check->ctx, t_check->object, FieldName(*t_check, t_check->LastName()), message);
}

// A missing field gives the fallback silently, while one of the wrong shape is also reported if a
// check is active. The other typed readers follow the same pattern.
Vector3 ReadVector3(const json& j, std::string_view key, Vector3 fallback) {
    const json* v = Member(j, key);
    if (!v) return fallback;
    if (!NumberArray(v, 3)) {
        WrongKind(key, "[x, y, z]");
        return fallback;
    }
    return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
}

Vector2 ReadVector2(const json& j, std::string_view key, Vector2 fallback) {
    const json* v = Member(j, key);
    if (!v) return fallback;
    if (!NumberArray(v, 2)) {
        WrongKind(key, "[x, y]");
        return fallback;
    }
    return {(*v)[0].get<float>(), (*v)[1].get<float>()};
}

namespace {

// Takes six digits, or eight with the alpha last, with or without '#'. The test of where strtoul
// stopped refuses a text with a stray character in it, such as "12G456".
std::optional<Color> HexColor(std::string s) {
    if (!s.empty() && s[0] == '#') s.erase(0, 1);
    if (s.size() != 6 && s.size() != 8) return std::nullopt;
    char* end = nullptr;
    unsigned long x = std::strtoul(s.c_str(), &end, 16);
    if (!end || *end != '\0') return std::nullopt;
    if (s.size() == 6) return Color::FromHex(static_cast<uint32_t>(x));
    // The low byte is the alpha: for "#FF800080" the colour is 0xFF8000 and the alpha 0x80 / 255,
    // about 0.5.
    return Color::FromHex(static_cast<uint32_t>(x >> 8), (x & 0xFF) / 255.0f);
}

}  // namespace

// A text starting with '#' is read as hex. Without it, a checked load that has a palette takes the
// text as a palette name and nothing else, so a bare "FF8000" is looked up there; without a
// palette the same text is read as hex. Lists need three numbers.
Color ReadColor(const json& j, std::string_view key, Color fallback) {
    const json* v = Member(j, key);
    if (!v) return fallback;
    if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        if (!s.empty() && s[0] == '#') {
            if (std::optional<Color> c = HexColor(s)) return *c;
        } else if (t_check && t_check->ctx->palette()) {
            if (std::optional<Color> c = prefab::PaletteColor(*t_check->ctx->palette(), s)) return *c;

            ReportFieldError("no colour named '" + s + "' in the palette");
            return fallback;
        } else if (std::optional<Color> c = HexColor(s)) {
            return *c;
        }
        WrongKind(key, "a colour (\"#RRGGBB\", [r, g, b, a] or a palette name)");
        return fallback;
    }
    if (!NumberArray(v, 3)) {
        WrongKind(key, "a colour (\"#RRGGBB\", [r, g, b, a] or a palette name)");
        return fallback;
    }
    // A fourth element that is missing or not a number means opaque: [1, 0.5, 0] gets alpha 1.
    float a = v->size() >= 4 && (*v)[3].is_number() ? (*v)[3].get<float>() : 1.0f;
    return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), a};
}

float ReadFloat(const json& j, std::string_view key, float fallback) {
    const json* v = Member(j, key);
    if (v && !v->is_number()) WrongKind(key, "a number");
    return v && v->is_number() ? v->get<float>() : fallback;
}

int ReadInt(const json& j, std::string_view key, int fallback) {
    const json* v = Member(j, key);
    if (v && !v->is_number()) WrongKind(key, "a number");
    if (!v || !v->is_number()) return fallback;
    // Held to what an int holds: a cast of a larger number is undefined.
    const double d = std::clamp(v->get<double>(), static_cast<double>(std::numeric_limits<int>::min()),
                                static_cast<double>(std::numeric_limits<int>::max()));
    // The cast cuts off the fraction, so 2.9 becomes 2 and -2.9 becomes -2, while 1e12 has already
    // been held to 2147483647.
    return static_cast<int>(d);
}

bool ReadBool(const json& j, std::string_view key, bool fallback) {
    const json* v = Member(j, key);
    if (v && !v->is_boolean()) WrongKind(key, "true or false");
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

std::string ReadString(const json& j, std::string_view key, std::string fallback) {
    const json* v = Member(j, key);
    if (v && !v->is_string()) WrongKind(key, "a text");
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

json ToJson(const Vector3& v) {
    return json::array({v.x, v.y, v.z});
}
json ToJson(const Color& c) {
    return json::array({c.r, c.g, c.b, c.a});
}

bool SceneLoadContext::Building(std::string_view prefab) const {
    return std::find(prefabs_.begin(), prefabs_.end(), prefab) != prefabs_.end();
}

// Looks among the roots of this load first, so that a path means the copy being built even if the
// scene holds another object of that name. AddRoot must have run for a root to be found this way.
GameObject* SceneLoadContext::FindObject(std::string_view path) const {
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* root : roots_) {
        if (!root->IsAlive() || root->name() != first) continue;
        if (slash == std::string_view::npos) return root;
        // A root with the right name but without the rest of the path does not stop the search;
        // the next root is tried.
        if (Transform* t = root->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
    // Inactive objects are included, because whatever is still below the holder is inactive during
    // a load.
    if (GameObject* go = scene_.Find(path, true)) return go;
    if (t_check)
        ReportFieldError("no object at '" + std::string(path) + "'");
    else
        LogWarning("scene file: no object at '" + std::string(path) + "'");
    return nullptr;
}

// Understands "." as the object itself and "./Panel/Label" as a path below it; the rest goes to
// the context's wider search. An empty path gives null without a message, as does "./" when there
// is no self.
GameObject* ResolvePath(SceneLoadContext& ctx, GameObject* self, std::string_view path) {
    if (path.empty()) return nullptr;
    if (path == ".") return self;
    if (path.starts_with("./")) {
        if (!self) return nullptr;
        Transform* t = self->transform()->Find(path.substr(2));
        if (!t) ReportFieldError("no object at '" + std::string(path) + "' below '" + self->name() + "'");
        return t ? t->gameObject() : nullptr;
    }
    return ctx.FindObject(path);
}

// Leaves path as it was, and reports nothing, when the field is missing or not a text.
bool ReadPathField(const nlohmann::json& fields, std::string_view key, std::string& path) {
    const nlohmann::json* it = FindField(fields, key);
    if (!it || !it->is_string()) return false;
    path = it->get<std::string>();
    return true;
}

namespace {

GameObject* BuildInto(const json& desc, Scene& scene, Transform* parent, SceneLoadContext& ctx, int depth);
void RunGenerator(const std::string& name, Scene& scene, Transform* parent, const json& entry);

// What to do when a component's type is not registered: an error, or (for components of parts of
// the game that may not be there yet) nothing, or hide the object that needed it.
enum class Missing { kError, kSkip, kHide };

// Absent or false means a missing type is an error. True and "skip" leave the component out, and
// "hide" also makes AddComponents switch the object off. Other values are reported and count as an
// error.
Missing ReadMissing(const json& cj) {
    const json* v = Member(cj, "optional");
    if (!v) return Missing::kError;
    if (v->is_boolean()) return v->get<bool>() ? Missing::kSkip : Missing::kError;
    if (v->is_string() && v->get<std::string>() == "hide") return Missing::kHide;
    if (v->is_string() && v->get<std::string>() == "skip") return Missing::kSkip;
    WrongKind("optional", "true, \"skip\" or \"hide\"");
    return Missing::kError;
}

void NoteMissingType(const std::string& type) {
    // Kept for the life of the program, so a type used by hundreds of objects is mentioned once.
    static std::set<std::string, std::less<>> reported;
    if (reported.insert(type).second) LogInfo("no component type '" + type + "' yet; built without it");
}

// The keys of an object entry, found in one pass over it.
struct ObjectKeys {
    const json* name = nullptr;
    const json* tag = nullptr;
    const json* layer = nullptr;
    const json* active = nullptr;
    const json* position = nullptr;
    const json* rotation = nullptr;
    const json* scale = nullptr;
    const json* prefab = nullptr;
    const json* components = nullptr;
    const json* children = nullptr;
    const json* under = nullptr;
    const json* at = nullptr;
    const json* generate = nullptr;

    explicit ObjectKeys(const json& desc) {
        static const std::pair<std::string_view, const json * ObjectKeys::*> kKeys[] = {
            {"name", &ObjectKeys::name},         {"components", &ObjectKeys::components},
            {"children", &ObjectKeys::children}, {"active", &ObjectKeys::active},
            {"tag", &ObjectKeys::tag},           {"layer", &ObjectKeys::layer},
            {"position", &ObjectKeys::position}, {"rotation", &ObjectKeys::rotation},
            {"scale", &ObjectKeys::scale},       {"prefab", &ObjectKeys::prefab},
            {"under", &ObjectKeys::under},       {"at", &ObjectKeys::at},
            {"generate", &ObjectKeys::generate},
        };
        // Leaves all the pointers null for an entry that is not an object. Callers build the keys
        // first, and BuildInto refuses such an entry afterwards.
        if (!desc.is_object()) return;
        for (auto it = desc.begin(); it != desc.end(); ++it)
            for (const auto& [key, member] : kKeys)
                if (it.key() == key) {
                    this->*member = &*it;
                    break;
                }
    }
};

GameObject* BuildInto(const json& desc, const ObjectKeys& keys, Scene& scene, Transform* parent,
                      SceneLoadContext& ctx, int depth);

void AddComponents(const json& comps, GameObject* go, SceneLoadContext& ctx, size_t object) {
    PendingLoad& load = Pending()[&ctx];
    for (size_t i = 0; i < comps.size(); ++i) {
        const json& cj = comps[i];
        CheckScope scope(cj, ctx, go, "", static_cast<int>(i));
        std::string type = ReadString(cj, "type");
        std::unique_ptr<Component> c = ComponentRegistry::Get().Create(type);
        if (!c) {
            Missing missing = ReadMissing(cj);
            if (missing == Missing::kHide) go->InitActiveSelf(false);
            if (missing != Missing::kError) {
                NoteMissingType(type);
                continue;
            }
            if (ctx.checking())
                AddError(ctx, go, ComponentEntry(static_cast<int>(i)),
                         type.empty() ? "names no type" : "no component type '" + type + "'");
            else
                LogWarning("scene file: unknown component type '" + type + "' on '" + go->name() + "'");
            continue;
        }
        // Set before attaching, so the component has its enabled state before it can be activated.
        // A value that is not true or false is ignored.
        if (auto* en = Member(cj, "enabled"); en && en->is_boolean()) c->set_enabled(en->get<bool>());
        Component* raw = go->AttachComponent(std::move(c));
        // Only queued here. Deserialize waits for ApplyPendingFields, when objects built after
        // this one can be found by path too. The block is referred to by address, so the document
        // must not change or go away before then.
        load.fields.push_back({Handle<Component>(raw), &cj, std::move(type), object});
    }
}

// Handles four kinds of entry: "at" adds to an object that already exists, "generate" hands over
// to a registered generator, "under" picks a deeper parent, and the rest become direct children.
// Paths are looked up below tr among what is built so far, so an entry can refer to a prefab's
// objects or to earlier entries in the list, not to later ones.
void AddChildren(const json& kids, Transform* tr, Scene& scene, SceneLoadContext& ctx, int depth) {
    GameObject* self = tr->gameObject();
    for (const json& kj : kids) {
        const ObjectKeys keys(kj);
        Transform* under = tr;
        if (const json* u = keys.under; u && u->is_string()) {
            under = tr->Find(u->get<std::string>());
            if (!under) {
                AddError(ctx, self, "under", "no object at '" + u->get<std::string>() + "'");
                // A bad path costs this entry alone; its siblings are still built.
                continue;
            }
        }
        if (const json* at = keys.at; at && at->is_string()) {
            const std::string where = at->get<std::string>();
            Transform* target = where == "." ? tr : tr->Find(where);
            if (!target) {
                AddError(ctx, self, "at", "no object at '" + where + "'");
                continue;
            }
            // Uses the entry the target already has, if there is one, so that ApplyOrder places
            // the added components together with the target's own.
            if (const json* comps = keys.components; comps && comps->is_array())
                AddComponents(*comps, target->gameObject(), ctx,
                              Pending()[&ctx].Object(target->gameObject()));
            if (const json* more = keys.children; more && more->is_array())
                AddChildren(*more, target, scene, ctx, depth + 1);
            continue;
        }
        if (const json* g = keys.generate; g && g->is_string()) {
            if (!Resources::HasGenerator(g->get<std::string>())) {
                AddError(ctx, self, "generate", "no generator named '" + g->get<std::string>() + "'");
                continue;
            }
            // Problems that the generator's field reads find are filed as "generate." followed by
            // the field's name.
            CheckScope scope(kj, ctx, self, "generate");
            RunGenerator(g->get<std::string>(), scene, under, kj);
            continue;
        }
        BuildInto(kj, keys, scene, under, ctx, depth + 1);
    }
}

// Returns the object's entry among those whose components wait for their fields, or SIZE_MAX.
size_t ApplyObjectFields(const json& desc, const ObjectKeys& keys, GameObject* go, Scene& scene,
                         SceneLoadContext& ctx, int depth) {
    {
        // Ends with this block, before components and children are built under scopes of their
        // own.
        CheckScope scope(desc, ctx, go, "");
        if (keys.tag) {
            // Looked up again although keys.tag already has it, because Member records the field
            // as the last one read and WrongKind files its error there. The same goes for "layer".
            const json* t = Member(desc, "tag");
            if (t->is_string())
                go->set_tag(t->get<std::string>());
            else
                WrongKind("tag", "a text");
        }
        if (keys.layer) {
            const json* l = Member(desc, "layer");
            if (l->is_number_integer() && l->get<int>() >= 0 && l->get<int>() < 32)
                go->set_layer(l->get<int>());
            else
                WrongKind("layer", "a layer number from 0 to 31");
        }
        Transform* tr = go->transform();
        // Keys that are absent leave the transform alone, so an entry built on a prefab keeps the
        // prefab's values. A malformed position or scale falls back to the current one.
        if (keys.position) tr->set_localPosition(ReadVector3(desc, "position", tr->localPosition()));
        if (keys.rotation) tr->set_localEulerAngles(ReadVector3(desc, "rotation", {}));
        if (keys.scale) tr->set_localScale(ReadVector3(desc, "scale", tr->localScale()));
    }
    size_t object = SIZE_MAX;
    if (const json* comps = keys.components; comps && comps->is_array()) {
        PendingLoad& load = Pending()[&ctx];
        // Kept as an index and not a pointer, since children built below add to the same vector
        // and may make it reallocate.
        object = load.objects.size();
        load.objects.push_back({go});
        AddComponents(*comps, go, ctx, object);
    }
    if (const json* kids = keys.children; kids && kids->is_array())
        AddChildren(*kids, go->transform(), scene, ctx, depth);
    return object;
}

// A problem of the file: a load error while a checked file loads, else a warning in the log.
void Refuse(const SceneLoadContext& ctx, const GameObject* above, const char* field,
            const std::string& message) {
    if (ctx.checking())
        AddError(ctx, above, field, message);
    else
        LogWarning("scene file: " + message);
}

std::string ObjectsPastBudget() {
    return "more than " + std::to_string(SceneLoadContext::kMaxBuiltObjects) +
           " objects; the rest are left out";
}

// The objects of the prefab `name` as the start of an object; null when it cannot be built here.
GameObject* BuildPrefab(const std::string& name, Scene& scene, Transform* parent, SceneLoadContext& ctx,
                        int depth) {
    const GameObject* above = parent ? parent->gameObject() : nullptr;
    // Only prefabs still being built count, so two siblings may use the same prefab, but one that
    // leads back to itself is refused before the recursion starts.
    if (ctx.Building(name)) {
        Refuse(ctx, above, "prefab", "prefab '" + name + "' includes itself");
        return nullptr;
    }
    const json* pj = Resources::Expanded(name);
    if (!pj) {
        Refuse(ctx, above, "prefab", "no prefab named '" + name + "'");
        return nullptr;
    }
    if (depth >= 32) {
        Refuse(ctx, above, "prefab", "prefabs inside prefabs nested too deeply at '" + name + "'");
        return nullptr;
    }
    // Has to be matched by LeavePrefab once the subtree is built, or a later use of the same
    // prefab would be refused as including itself.
    ctx.EnterPrefab(name);
    GameObject* go = BuildInto(*pj, ObjectKeys(*pj), scene, parent, ctx, depth + 1);
    ctx.LeavePrefab();
    return go;
}

// Starts from the prefab's objects if the entry names one, then lays the entry's own name, state,
// transform, components and children on top. An entry with "prefab": "Button" and "name": "Ok"
// thus keeps all of the prefab apart from the name. Returns null for an entry that is not an
// object, nests too deeply or exceeds the object budget.
GameObject* BuildInto(const json& desc, const ObjectKeys& keys, Scene& scene, Transform* parent,
                      SceneLoadContext& ctx, int depth) {
    const GameObject* above = parent ? parent->gameObject() : nullptr;
    if (!desc.is_object()) {
        if (ctx.checking())
            AddError(ctx, above, "", "an object entry is not an object");
        else
            LogWarning("scene file: an object entry is not an object");
        return nullptr;
    }
    if (depth > 64) {
        LogError("scene file: objects nested too deeply");
        return nullptr;
    }
    // An entry with a prefab asks the budget twice: here, and again when BuildPrefab comes back in
    // for the prefab's root.
    if (!ctx.CountObject()) {
        if (ctx.justOverBudget()) Refuse(ctx, above, "", ObjectsPastBudget());
        return nullptr;
    }
    GameObject* go = nullptr;
    std::string prefab = keys.prefab ? ReadString(desc, "prefab") : std::string();
    if (!prefab.empty()) go = BuildPrefab(prefab, scene, parent, ctx, depth);
    // Also covers a prefab that was refused: the entry still gets an empty object, so its other
    // keys and children are not lost.
    if (!go) go = scene.CreateGameObject("GameObject", parent);
    if (const json* n = keys.name; n && n->is_string()) go->set_name(n->get<std::string>());
    // Comes before the components are added, so a missing component marked "hide" still switches
    // the object off when the entry says it is active.
    if (keys.active) go->InitActiveSelf(ReadBool(desc, "active", go->activeSelf()));
    const size_t object = ApplyObjectFields(desc, keys, go, scene, ctx, depth);
    if (object != SIZE_MAX) {
        PendingLoad& load = Pending()[&ctx];
        // Numbered after the children are done. For a Panel with a Label inside, both with
        // components, the Label gets 0 and the Panel 1.
        load.objects[object].finished = load.finishedCount++;
    }
    return go;
}

GameObject* BuildInto(const json& desc, Scene& scene, Transform* parent, SceneLoadContext& ctx, int depth) {
    return BuildInto(desc, ObjectKeys(desc), scene, parent, ctx, depth);
}

}  // namespace

// Component fields are still queued when this returns; they are read when ApplyPendingFields is
// called with the same context.
GameObject* BuildObject(const json& desc, Scene& scene, Transform* parent, SceneLoadContext& ctx) {
    // Build the subtree while its root is inactive, so no component wakes before its fields are read.
    GameObject* holder = scene.CreateGameObject("__building", parent);
    holder->InitActiveSelf(false);
    GameObject* go = BuildInto(desc, scene, holder->transform(), ctx, 0);
    if (go) {
        go->transform()->SetParent(parent, false);
        ctx.AddRoot(go);
    }
    scene.DestroyImmediate(holder);
    return go;
}

namespace {

// Fields of the component entry that its reader never looked at. A component whose reader looked at no field
// at all is one still to be written (a stand-in that keeps what it is given), and is left alone.
void ReportUnread(const FieldCheck& check, const json& fields, const SceneLoadContext& ctx) {
    // AddComponents reads these under a CheckScope of its own, so the check passed in here has no
    // record of them.
    static const std::set<std::string, std::less<>> reserved = {"type", "enabled", "optional"};
    if (!check.readAny) return;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (reserved.count(it.key())) continue;
        if (check.Seen(&*it)) continue;
        AddError(ctx, check.object, FieldName(check, it.key()), "unknown field");
    }
}

}  // namespace

namespace {

// Rectangles first, parents before children, as every widget reads its own and its parent's; then
// every other component, children before parents, so that a widget finds the pictures and labels
// below it (a slider's handle, a drop-down's caption) as they will stay.
std::vector<const PendingFields*> ApplyOrder(const PendingLoad& load) {
    std::vector<const PendingFields*> rects, rest;
    // Rectangles stay in the order they were queued. Within one entry, an object's components are
    // queued before its children's, which puts the parent first.
    for (const PendingFields& p : load.fields) (p.type == "RectTransform" ? rects : rest).push_back(&p);
    // The sort is stable, so components of one object keep the order they have in the file.
    std::stable_sort(rest.begin(), rest.end(), [&](const PendingFields* a, const PendingFields* b) {
        return load.objects[a->object].finished < load.objects[b->object].finished;
    });
    rects.insert(rects.end(), rest.begin(), rest.end());
    return rects;
}

}  // namespace

void ApplyPendingFields(SceneLoadContext& ctx) {
    auto it = Pending().find(&ctx);
    if (it == Pending().end()) return;
    // Taken out of the map before the first Deserialize runs, because one that loads something
    // else works on that same map. This also empties the slot for the context's address, which a
    // later context may reuse.
    PendingLoad load = std::move(it->second);
    Pending().erase(it);
    for (const PendingFields* p : ApplyOrder(load)) {
        Component* c = p->component.get();
        if (!c) continue;
        const GameObject* go = load.objects[p->object].go;
        CheckScope scope(*p->fields, ctx, go, p->type);
        // One component with bad fields does not stop the rest: the exception becomes an error or
        // a log line, and the loop goes on.
        try {
            c->Deserialize(*p->fields, ctx);
        } catch (const std::exception& e) {
            if (ctx.checking())
                AddError(ctx, go, p->type, e.what());
            else
                LogError("scene file: bad fields for " + p->type + " on '" + c->name() + "': " + e.what());
        }
        if (ctx.checking()) ReportUnread(scope.check(), *p->fields, ctx);
    }
}

namespace {

// Builds roots inactive under a holder, applies fields, then moves them out and wakes them.
std::vector<GameObject*> BuildRoots(const std::vector<const json*>& descs, Scene& scene, Transform* parent,
                                    SceneLoadContext& ctx,
                                    const std::function<void(GameObject*)>& beforeWaking = {}) {
    GameObject* holder = scene.CreateGameObject("__building", parent);
    holder->InitActiveSelf(false);
    std::vector<GameObject*> roots;
    for (const json* d : descs) {
        if (GameObject* go = BuildInto(*d, scene, holder->transform(), ctx, 0)) {
            roots.push_back(go);
            // All roots are added before the fields are applied, so a component in the first root
            // can name an object in the last.
            ctx.AddRoot(go);
        }
    }
    // The order from here on matters: fields, then the callback on the finished tree, and only
    // then the move out of the inactive holder. Moving a root earlier would let its components
    // wake with fields unread.
    ApplyPendingFields(ctx);
    if (beforeWaking)
        for (GameObject* go : roots) beforeWaking(go);
    for (GameObject* go : roots) {
        if (!go->IsAlive()) continue;
        go->transform()->SetParent(parent, false);  // runs the activation callbacks when active
    }
    // By now the live roots have left the holder; whatever was still below it would be destroyed
    // along with it.
    scene.DestroyImmediate(holder);
    return roots;
}

}  // namespace

bool LoadSceneJson(const json& doc, Scene& scene) {
    const json* objs = Member(doc, "objects");
    if (!objs || !objs->is_array()) {
        LogError("scene file: no \"objects\" list");
        return false;
    }
    std::vector<const json*> descs;
    for (const json& o : *objs) descs.push_back(&o);
    // CheckInto is not called on this context, so problems that go through Refuse end up in the
    // log and fields of the wrong kind quietly take their fallback.
    SceneLoadContext ctx(scene);
    BuildRoots(descs, scene, nullptr, ctx);
    return true;
}

bool LoadSceneFile(const std::string& path, Scene& scene) {
    JsonProblem problem;
    std::optional<json> doc = ReadJsonFile(path, problem);
    if (!doc) {
        // Names the line when the parser gave one, as in "level.json:12", else the path alone.
        const std::string where = problem.line > 0 ? path + ":" + std::to_string(problem.line) : path;
        LogError("scene file: " + where + ": " + problem.message);
        return false;
    }
    return LoadSceneJson(*doc, scene);
}

// ---- Resources ----

namespace {
struct Variant {
    std::string prefab;
    json params;
};
struct ResourceState {
    std::map<std::string, Resources::Builder> builders;
    std::map<std::string, Resources::Generator, std::less<>> generators;
    std::map<std::string, Variant> variants;
    std::map<std::string, std::vector<Resources::Check>> checks;
    std::map<std::string, std::unique_ptr<json>> cache;
    struct Kept {
        std::string path;
        std::shared_ptr<const prefab::Document> doc;
    };
    std::map<std::string, Kept> documents;
    // Documents kept from before the last ClearCache, to be looked at once before they are used.
    std::set<std::string, std::less<>> unchecked;
    // What the checks found in the tree a template's file makes, found once per file read.
    std::map<std::string, std::vector<LoadError>> checked;
};
// A function-local static is constructed on first use, so registering from another file's static
// initialiser works whatever the order.
ResourceState& Res() {
    static ResourceState r;
    return r;
}
// The folders are tried in order, so a template in prefabs hides one of the same name in ui or
// resources. Empty when none has it.
std::string TemplatePath(const std::string& name) {
    for (const char* folder : {"/prefabs/", "/ui/", "/resources/"}) {
        std::string p = Engine::ContentDir() + folder + name + ".json";
        if (std::filesystem::exists(p)) return p;
    }
    return {};
}
// Keeps names relative to the content folders. Two dots are refused wherever they stand, so "a..b"
// is turned down too.
bool SafeName(const std::string& name) {
    return !name.empty() && name.find("..") == std::string::npos && name.front() != '/';
}

// The worked-out file of a template (a variant's with its parameters), kept once read.
// The worked-out file of a template (a variant's with its parameters), kept once read. After a
// ClearCache a kept one is used again while its files are the same ones, unchanged.
std::shared_ptr<const prefab::Document> DocumentOf(const std::string& name) {
    auto& documents = Res().documents;
    auto kept = documents.find(name);
    // The usual way out, without touching the disk: the document is kept and no ClearCache has
    // come since it was last looked at.
    if (kept != documents.end() && !Res().unchecked.count(name)) return kept->second.doc;
    std::string file = name;
    json params = json::object();
    if (auto v = Res().variants.find(name); v != Res().variants.end()) {
        file = v->second.prefab;
        params = v->second.params;
    }
    if (!SafeName(file)) return nullptr;
    std::string path = TemplatePath(file);
    // Taken off the list whatever the outcome, so the files are looked at once per ClearCache and
    // not on each use.
    Res().unchecked.erase(name);
    if (kept != documents.end()) {
        // The path is compared as well, because a file added in a folder that is tried earlier now
        // takes over the name.
        if (kept->second.path == path && kept->second.doc->Current()) return kept->second.doc;
        documents.erase(kept);
    }
    if (path.empty()) return nullptr;
    // Kept even if reading found errors, so a broken file is not read again on each use;
    // ClearCache allows another look.
    auto doc = prefab::Read(path, params);
    documents[name] = {path, doc};
    return doc;
}

LoadResult Build(const prefab::Document& doc, const std::string& name, Scene& scene, Transform* parent) {
    LoadResult result;
    result.errors = doc.errors;
    // Nothing to build, so the caller gets the reading errors and a null root.
    if (doc.root.is_null()) return result;
    SceneLoadContext ctx(scene);
    ctx.CheckInto(doc.file, &result.errors, doc.palette);
    // The checks look at the finished tree before any of its components wakes. The same file
    // makes the same tree, so they run on the first copy only.
    auto check = [&](GameObject* root) {
        auto it = Res().checks.find(name);
        if (it == Res().checks.end()) return;
        // first is true only if no findings are stored under this name yet. ClearCache,
        // RegisterCheck and a changed RegisterVariant remove them, and the checks then run again
        // on the next copy.
        auto [found, first] = Res().checked.try_emplace(name);
        if (first) {
            for (const Resources::Check& c : it->second) c(root, found->second);
            for (LoadError& e : found->second) e.file = doc.file;
        }
        // The stored findings go into the result of each copy, so a later one does not look clean
        // merely because the checks were not repeated.
        result.errors.insert(result.errors.end(), found->second.begin(), found->second.end());
    };
    // A template naming itself inside is refused at once, not one copy further down.
    if (!name.empty()) ctx.EnterPrefab(name);
    auto roots = BuildRoots({&doc.root}, scene, parent, ctx, check);
    if (!roots.empty()) result.root = roots[0];
    return result;
}

void RunGenerator(const std::string& name, Scene& scene, Transform* parent, const json& entry) {
    auto it = Res().generators.find(name);
    if (it != Res().generators.end()) it->second(scene, parent, entry);
}

}  // namespace

void Resources::RegisterBuilder(const std::string& name, Builder builder) {
    Res().builders[name] = std::move(builder);
}

void Resources::RegisterGenerator(const std::string& name, Generator generator) {
    Res().generators[name] = std::move(generator);
}

bool Resources::HasGenerator(std::string_view name) {
    return Res().generators.count(name) > 0;
}

void Resources::RegisterVariant(const std::string& name, const std::string& prefab, json params) {
    auto& variant = Res().variants[name];
    // Registering the same variant again keeps its worked-out document; a real change drops the
    // document and the findings made from it.
    if (variant.prefab == prefab && variant.params == params) return;
    variant = {prefab, std::move(params)};
    Res().documents.erase(name);
    Res().checked.erase(name);
}

void Resources::RegisterCheck(const std::string& name, Check check) {
    Res().checks[name].push_back(std::move(check));
    // Findings from before lack the new check, so the next copy has to run them all.
    Res().checked.erase(name);
}

bool Resources::Exists(const std::string& name) {
    // A kept document proves that the template exists only if it has been looked at since the last
    // ClearCache; otherwise the folders are searched again.
    if (Res().builders.count(name) || (Res().documents.count(name) && !Res().unchecked.count(name)))
        return true;
    if (auto v = Res().variants.find(name); v != Res().variants.end())
        return SafeName(v->second.prefab) && !TemplatePath(v->second.prefab).empty();
    return SafeName(name) && !TemplatePath(name).empty();
}

std::optional<std::string> Resources::LoadText(const std::string& name) {
    if (!SafeName(name)) return std::nullopt;
    const std::string path = Engine::ContentDir() + "/resources/" + name + ".txt";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    std::string error;
    std::optional<std::string> text = ReadFileBounded(path, kMaxContentFileBytes, error);
    // A missing file returned quietly above. One that is there but cannot be read within the size
    // limit is logged.
    if (!text) LogError("resource " + name + ": " + error);
    return text;
}

// Gives the file as written, without the working out that Expanded's documents go through, and
// keeps it in a cache of its own. The pointer is good until ClearCache. Failures are not kept, so
// a bad file is read and logged again on each call.
const json* Resources::LoadJson(const std::string& name) {
    auto& cache = Res().cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second.get();
    if (!SafeName(name)) return nullptr;
    std::string path = TemplatePath(name);
    if (path.empty()) return nullptr;
    JsonProblem problem;
    std::optional<json> doc = ReadJsonFile(path, problem);
    if (!doc || !doc->is_object()) {
        LogError("resource " + name + ": " + path + " is not a valid object file" +
                 (doc ? std::string() : " (" + problem.message + ")"));
        return nullptr;
    }
    auto& slot = cache[name];
    slot = std::make_unique<json>(std::move(*doc));
    return slot.get();
}

// The pointer leads into the kept document, so it holds only as long as that document does: a
// changed RegisterVariant, or a changed file noticed after ClearCache, may end it.
const json* Resources::Expanded(const std::string& name) {
    auto doc = DocumentOf(name);
    return doc && !doc->root.is_null() ? &doc->root : nullptr;
}

// Raw files are freed, which ends the pointers LoadJson gave out. Documents are only marked for
// another look, so unchanged templates need not be worked out again.
void Resources::ClearCache() {
    Res().cache.clear();
    Res().checked.clear();
    for (const auto& [name, kept] : Res().documents) Res().unchecked.insert(name);
}

LoadResult Resources::InstantiateChecked(const std::string& name, Transform* parent) {
    // The copy goes into the parent's scene, or into the active one when there is no parent or the
    // parent belongs to no scene.
    Scene& scene = parent && parent->gameObject()->scene() ? *parent->gameObject()->scene() : ActiveScene();
    auto doc = DocumentOf(name);
    if (!doc) return {nullptr, {{name, "", "", "no template of that name"}}};
    LoadResult result = Build(*doc, name, scene, parent);
    // Added after Build, so the registered checks and the callbacks run on waking see the name
    // without the suffix.
    if (result.root) result.root->set_name(result.root->name() + "(Clone)");
    return result;
}

LoadResult Resources::LoadPrefabFile(const std::string& path, Transform* parent, const json& params) {
    Scene& scene = parent && parent->gameObject()->scene() ? *parent->gameObject()->scene() : ActiveScene();
    // Read afresh on each call and not kept by name. The local pointer keeps the document alive
    // until Build has applied the fields that refer into it.
    auto doc = prefab::Read(path, params);
    return Build(*doc, "", scene, parent);
}

// A registered builder wins over a template file of the same name. Errors from a file go to the
// log, but whatever could be built is still returned, so a root does not mean the load was free of
// problems.
GameObject* Instantiate(const std::string& templateName, Transform* parent) {
    if (auto it = Res().builders.find(templateName); it != Res().builders.end()) {
        Scene& scene =
            parent && parent->gameObject()->scene() ? *parent->gameObject()->scene() : ActiveScene();
        GameObject* go = it->second(scene, parent);
        if (go) go->set_name(go->name() + "(Clone)");
        return go;
    }
    if (!DocumentOf(templateName)) {
        LogError("Instantiate: no template named '" + templateName + "'");
        return nullptr;
    }
    LoadResult result = Resources::InstantiateChecked(templateName, parent);
    for (const LoadError& e : result.errors) LogError(e.text());
    return result.root;
}

namespace {

// Copies one object and then its children, noting each original and its copy in map for
// RemapReferences. The new objects sit below the inactive holder, so attaching components does not
// wake them.
GameObject* CloneTree(GameObject* src, Scene& scene, Transform* parent, CloneMap& map,
                      std::vector<Component*>& cloned) {
    GameObject* dst = scene.CreateGameObject(src->name(), parent);
    dst->InitActiveSelf(src->activeSelf());
    dst->set_tag(src->tag());
    dst->set_layer(src->layer());
    Transform* st = src->transform();
    Transform* dt = dst->transform();
    dt->set_localPosition(st->localPosition());
    dt->set_localRotation(st->localRotation());
    dt->set_localScale(st->localScale());
    map.Add(src, dst);
    map.Add(st, dt);
    for (auto& cp : src->components()) {
        Component* c = cp.get();
        // The new object already has a Transform, whose values were copied above. Components on
        // their way out are not carried over.
        if (c == st || c->lifeState().destroying) continue;
        Component* copy = dst->AttachComponent(c->CloneComponent());
        map.Add(c, copy);
        cloned.push_back(copy);
    }
    for (Transform* child : st->children()) CloneTree(child->gameObject(), scene, dt, map, cloned);
    return dst;
}

}  // namespace

GameObject* Instantiate(GameObject* original, Transform* parent) {
    if (!original || !original->IsAlive()) {
        LogError("Instantiate: the object to copy is gone");
        return nullptr;
    }
    Scene& scene = parent && parent->gameObject()->scene() ? *parent->gameObject()->scene() : ActiveScene();
    // Made a root and not a child of parent, because parent may be the original or lie inside it,
    // and CloneTree would then run into the copy it is making.
    GameObject* holder = scene.CreateGameObject("__building", nullptr);
    holder->InitActiveSelf(false);
    CloneMap map;
    std::vector<Component*> cloned;
    GameObject* copy = CloneTree(original, scene, holder->transform(), map, cloned);
    copy->set_name(original->name() + "(Clone)");
    // Without a parent the copy keeps its place in the world: an original at local (1, 0, 0) below
    // an unrotated, unscaled parent at (10, 0, 0) gives a copy at (11, 0, 0). With a parent it
    // keeps the local values instead.
    if (!parent) {
        copy->transform()->set_localPosition(original->transform()->position());
        copy->transform()->set_localRotation(original->transform()->rotation());
        copy->transform()->set_localScale(original->transform()->lossyScale());
    }
    // Needs the whole tree copied, since a component may refer to an object copied after it. It
    // also has to come before SetParent, which can wake the copy while its references still lead
    // to the original.
    for (Component* c : cloned) c->RemapReferences(map);
    copy->transform()->SetParent(parent, false);
    scene.DestroyImmediate(holder);
    return copy;
}

GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    GameObject* copy = Instantiate(original, parent);
    if (copy) {
        // Set after the copy is in place, so callbacks run on waking still see the position and
        // rotation it was copied with.
        copy->transform()->set_position(position);
        copy->transform()->set_rotation(rotation);
    }
    return copy;
}

}  // namespace engine
