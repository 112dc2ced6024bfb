#include "engine/core/serialize.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"

namespace engine {

using nlohmann::json;

namespace {

struct PendingFields {
    Handle<Component> component;
    json fields;
};

// Component field blocks waiting for the whole tree, per load context.
std::map<const SceneLoadContext*, std::vector<PendingFields>>& Pending() {
    static std::map<const SceneLoadContext*, std::vector<PendingFields>> p;
    return p;
}

const json* Member(const json& j, std::string_view key) {
    if (!j.is_object()) return nullptr;
    auto it = j.find(std::string(key));
    return it == j.end() ? nullptr : &*it;
}

bool NumberArray(const json* v, size_t n) {
    if (!v || !v->is_array() || v->size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!(*v)[i].is_number()) return false;
    return true;
}

}  // namespace

Vector3 ReadVector3(const json& j, std::string_view key, Vector3 fallback) {
    const json* v = Member(j, key);
    if (!NumberArray(v, 3)) return fallback;
    return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
}

Vector2 ReadVector2(const json& j, std::string_view key, Vector2 fallback) {
    const json* v = Member(j, key);
    if (!NumberArray(v, 2)) return fallback;
    return {(*v)[0].get<float>(), (*v)[1].get<float>()};
}

Color ReadColor(const json& j, std::string_view key, Color fallback) {
    const json* v = Member(j, key);
    if (v && v->is_string()) {
        std::string s = v->get<std::string>();
        if (!s.empty() && s[0] == '#') s.erase(0, 1);
        if (s.size() == 6 || s.size() == 8) {
            char* end = nullptr;
            unsigned long x = std::strtoul(s.c_str(), &end, 16);
            if (end && *end == '\0') {
                if (s.size() == 6) return Color::FromHex(static_cast<uint32_t>(x));
                return Color::FromHex(static_cast<uint32_t>(x >> 8), (x & 0xFF) / 255.0f);
            }
        }
        return fallback;
    }
    if (!NumberArray(v, 3)) return fallback;
    float a = v->size() >= 4 && (*v)[3].is_number() ? (*v)[3].get<float>() : 1.0f;
    return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(), a};
}

float ReadFloat(const json& j, std::string_view key, float fallback) {
    const json* v = Member(j, key);
    return v && v->is_number() ? v->get<float>() : fallback;
}

int ReadInt(const json& j, std::string_view key, int fallback) {
    const json* v = Member(j, key);
    return v && v->is_number() ? static_cast<int>(v->get<double>()) : fallback;
}

bool ReadBool(const json& j, std::string_view key, bool fallback) {
    const json* v = Member(j, key);
    return v && v->is_boolean() ? v->get<bool>() : fallback;
}

std::string ReadString(const json& j, std::string_view key, std::string fallback) {
    const json* v = Member(j, key);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

json ToJson(const Vector3& v) {
    return json::array({v.x, v.y, v.z});
}
json ToJson(const Color& c) {
    return json::array({c.r, c.g, c.b, c.a});
}

GameObject* SceneLoadContext::FindObject(std::string_view path) const {
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* root : roots_) {
        if (!root->IsAlive() || root->name() != first) continue;
        if (slash == std::string_view::npos) return root;
        if (Transform* t = root->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
    if (GameObject* go = scene_.Find(path, true)) return go;
    LogWarning("scene file: no object at '" + std::string(path) + "'");
    return nullptr;
}

GameObject* ResolvePath(SceneLoadContext& ctx, GameObject* self, std::string_view path) {
    if (path.empty()) return nullptr;
    if (path == ".") return self;
    if (path.starts_with("./")) {
        if (!self) return nullptr;
        Transform* t = self->transform()->Find(path.substr(2));
        if (!t)
            LogWarning("scene file: no object at '" + std::string(path) + "' below '" + self->name() + "'");
        return t ? t->gameObject() : nullptr;
    }
    return ctx.FindObject(path);
}

bool ReadPathField(const json& fields, std::string_view key, std::string& path) {
    auto it = fields.find(std::string(key));
    if (it == fields.end() || !it->is_string()) return false;
    path = it->get<std::string>();
    return true;
}

namespace {

GameObject* BuildInto(const json& desc, Scene& scene, Transform* parent, SceneLoadContext& ctx, int depth);

void ApplyObjectFields(const json& desc, GameObject* go, Scene& scene, SceneLoadContext& ctx, int depth) {
    if (auto* n = Member(desc, "name"); n && n->is_string()) go->set_name(n->get<std::string>());
    if (auto* t = Member(desc, "tag"); t && t->is_string()) go->set_tag(t->get<std::string>());
    if (auto* l = Member(desc, "layer"); l && l->is_number()) go->set_layer(l->get<int>());
    Transform* tr = go->transform();
    tr->set_localPosition(ReadVector3(desc, "position", tr->localPosition()));
    if (Member(desc, "rotation")) tr->set_localEulerAngles(ReadVector3(desc, "rotation", {}));
    tr->set_localScale(ReadVector3(desc, "scale", tr->localScale()));
    if (auto* comps = Member(desc, "components"); comps && comps->is_array()) {
        for (const json& cj : *comps) {
            std::string type = ReadString(cj, "type");
            std::unique_ptr<Component> c = ComponentRegistry::Get().Create(type);
            if (!c) {
                LogWarning("scene file: unknown component type '" + type + "' on '" + go->name() + "'");
                continue;
            }
            if (auto* en = Member(cj, "enabled"); en && en->is_boolean()) c->set_enabled(en->get<bool>());
            Component* raw = go->AttachComponent(std::move(c));
            Pending()[&ctx].push_back({Handle<Component>(raw), cj});
        }
    }
    if (auto* kids = Member(desc, "children"); kids && kids->is_array()) {
        for (const json& kj : *kids) BuildInto(kj, scene, tr, ctx, depth + 1);
    }
}

GameObject* BuildInto(const json& desc, Scene& scene, Transform* parent, SceneLoadContext& ctx, int depth) {
    if (!desc.is_object()) {
        LogWarning("scene file: an object entry is not an object");
        return nullptr;
    }
    if (depth > 64) {
        LogError("scene file: objects nested too deeply");
        return nullptr;
    }
    GameObject* go = nullptr;
    std::string prefab = ReadString(desc, "prefab");
    if (!prefab.empty()) {
        const json* pj = Resources::LoadJson(prefab);
        if (pj && depth < 32) go = BuildInto(*pj, scene, parent, ctx, depth + 1);
        if (!go) LogWarning("scene file: unknown prefab '" + prefab + "'");
    }
    if (!go) go = scene.CreateGameObject("GameObject", parent);
    if (parent == nullptr || depth == 0) {
        // Roots stay inactive until their fields are in place; the caller activates them.
    }
    go->InitActiveSelf(ReadBool(desc, "active", go->activeSelf()));
    ApplyObjectFields(desc, go, scene, ctx, depth);
    return go;
}

}  // namespace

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

void ApplyPendingFields(SceneLoadContext& ctx) {
    auto it = Pending().find(&ctx);
    if (it == Pending().end()) return;
    auto list = std::move(it->second);
    Pending().erase(it);
    for (auto& p : list) {
        if (Component* c = p.component.get()) {
            try {
                c->Deserialize(p.fields, ctx);
            } catch (const std::exception& e) {
                LogError("scene file: bad fields for " + c->TypeName() + " on '" + c->name() +
                         "': " + e.what());
            }
        }
    }
}

namespace {

// Builds roots inactive under a holder, applies fields, then moves them out and wakes them.
std::vector<GameObject*> BuildRoots(const std::vector<const json*>& descs, Scene& scene, Transform* parent,
                                    SceneLoadContext& ctx) {
    GameObject* holder = scene.CreateGameObject("__building", parent);
    holder->InitActiveSelf(false);
    std::vector<GameObject*> roots;
    for (const json* d : descs) {
        if (GameObject* go = BuildInto(*d, scene, holder->transform(), ctx, 0)) {
            roots.push_back(go);
            ctx.AddRoot(go);
        }
    }
    ApplyPendingFields(ctx);
    for (GameObject* go : roots) {
        if (!go->IsAlive()) continue;
        go->transform()->SetParent(parent, false);  // runs the activation callbacks when active
    }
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
    SceneLoadContext ctx(scene);
    BuildRoots(descs, scene, nullptr, ctx);
    return true;
}

bool LoadSceneFile(const std::string& path, Scene& scene) {
    std::ifstream in(path);
    if (!in) {
        LogError("scene file: cannot open " + path);
        return false;
    }
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        LogError("scene file: " + path + " is not valid JSON");
        return false;
    }
    return LoadSceneJson(doc, scene);
}

// ---- Resources ----

namespace {
struct ResourceState {
    std::map<std::string, Resources::Builder> builders;
    std::map<std::string, std::unique_ptr<json>> cache;
};
ResourceState& Res() {
    static ResourceState r;
    return r;
}
std::string TemplatePath(const std::string& name) {
    for (const char* folder : {"/prefabs/", "/resources/"}) {
        std::string p = Engine::ContentDir() + folder + name + ".json";
        if (std::filesystem::exists(p)) return p;
    }
    return {};
}
bool SafeName(const std::string& name) {
    return !name.empty() && name.find("..") == std::string::npos && name.front() != '/';
}
}  // namespace

void Resources::RegisterBuilder(const std::string& name, Builder builder) {
    Res().builders[name] = std::move(builder);
}

bool Resources::Exists(const std::string& name) {
    return Res().builders.count(name) || (SafeName(name) && !TemplatePath(name).empty());
}

std::optional<std::string> Resources::LoadText(const std::string& name) {
    if (!SafeName(name)) return std::nullopt;
    std::ifstream in(Engine::ContentDir() + "/resources/" + name + ".txt", std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const json* Resources::LoadJson(const std::string& name) {
    auto& cache = Res().cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second.get();
    if (!SafeName(name)) return nullptr;
    std::string path = TemplatePath(name);
    if (path.empty()) return nullptr;
    std::ifstream in(path);
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        LogError("resource " + name + ": " + path + " is not a valid object file");
        return nullptr;
    }
    auto& slot = cache[name];
    slot = std::make_unique<json>(std::move(doc));
    return slot.get();
}

void Resources::ClearCache() {
    Res().cache.clear();
}

GameObject* Instantiate(const std::string& templateName, Transform* parent) {
    Scene& scene = parent && parent->gameObject()->scene() ? *parent->gameObject()->scene() : ActiveScene();
    if (auto it = Res().builders.find(templateName); it != Res().builders.end()) {
        GameObject* go = it->second(scene, parent);
        if (go) go->set_name(go->name() + "(Clone)");
        return go;
    }
    const json* desc = Resources::LoadJson(templateName);
    if (!desc) {
        LogError("Instantiate: no template named '" + templateName + "'");
        return nullptr;
    }
    SceneLoadContext ctx(scene);
    auto roots = BuildRoots({desc}, scene, parent, ctx);
    if (roots.empty()) return nullptr;
    roots[0]->set_name(roots[0]->name() + "(Clone)");
    return roots[0];
}

namespace {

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
    GameObject* holder = scene.CreateGameObject("__building", nullptr);
    holder->InitActiveSelf(false);
    CloneMap map;
    std::vector<Component*> cloned;
    GameObject* copy = CloneTree(original, scene, holder->transform(), map, cloned);
    copy->set_name(original->name() + "(Clone)");
    if (!parent) {
        copy->transform()->set_localPosition(original->transform()->position());
        copy->transform()->set_localRotation(original->transform()->rotation());
        copy->transform()->set_localScale(original->transform()->lossyScale());
    }
    for (Component* c : cloned) c->RemapReferences(map);
    copy->transform()->SetParent(parent, false);
    scene.DestroyImmediate(holder);
    return copy;
}

GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    GameObject* copy = Instantiate(original, parent);
    if (copy) {
        copy->transform()->set_position(position);
        copy->transform()->set_rotation(rotation);
    }
    return copy;
}

}  // namespace engine
