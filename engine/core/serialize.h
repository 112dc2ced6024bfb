#pragma once
// Scene, prefab and resource files (JSON), and Instantiate.
//
// An object in a file:
//   { "name": "FireButton", "tag": "Untagged", "layer": 5, "active": true,
//     "position": [x, y, z], "rotation": [ex, ey, ez] (local Euler degrees), "scale": [x, y, z],
//     "prefab": "OtherPrefab" (optional: start from a prefab, then apply the fields below),
//     "components": [ { "type": "Rotator", "speed": 30 }, ... ],
//     "children": [ ... ] }
// A scene file: { "name": "House", "objects": [ ... ] }. A prefab or resource file: one object.
// Component fields that name other objects hold paths from the file's root objects ("UI/Android").
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/scene.h"

namespace engine {

class SceneLoadContext {
  public:
    explicit SceneLoadContext(Scene& scene) : scene_(scene) {}
    Scene& scene() const { return scene_; }
    // Finds an object built from the same file by its path from the file's roots; falls back to
    // the scene's own lookup (including inactive objects). Logs and returns null when absent.
    GameObject* FindObject(std::string_view path) const;
    template <class T>
    T* FindComponent(std::string_view path) const {
        GameObject* go = FindObject(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    void AddRoot(GameObject* go) { roots_.push_back(go); }
    const std::vector<GameObject*>& roots() const { return roots_; }

  private:
    Scene& scene_;
    std::vector<GameObject*> roots_;
};

// Object paths in component fields: "." is the component's own object, "./a/b" a path below it,
// anything else a path from the file's roots (or the scene). Null for an empty path; a path that
// finds nothing is logged.
GameObject* ResolvePath(SceneLoadContext& ctx, GameObject* self, std::string_view path);
template <class T>
T* ResolveComponent(SceneLoadContext& ctx, GameObject* self, std::string_view path) {
    GameObject* go = ResolvePath(ctx, self, path);
    return go ? go->template GetComponent<T>() : nullptr;
}
// True when `fields[key]` is a text (a path); sets `path`.
bool ReadPathField(const nlohmann::json& fields, std::string_view key, std::string& path);
// Reads a path field and resolves it; keeps `current` when the field is absent.
template <class T>
void ReadReference(const nlohmann::json& fields, std::string_view key, SceneLoadContext& ctx,
                   GameObject* self, Handle<T>& current) {
    std::string path;
    if (ReadPathField(fields, key, path)) current = ResolveComponent<T>(ctx, self, path);
}

// Reading helpers that keep the default when a field is absent or of the wrong kind.
Vector3 ReadVector3(const nlohmann::json& j, std::string_view key, Vector3 fallback = {});
Vector2 ReadVector2(const nlohmann::json& j, std::string_view key, Vector2 fallback = {});
Color ReadColor(const nlohmann::json& j, std::string_view key, Color fallback = Color::white());
float ReadFloat(const nlohmann::json& j, std::string_view key, float fallback = 0.0f);
int ReadInt(const nlohmann::json& j, std::string_view key, int fallback = 0);
bool ReadBool(const nlohmann::json& j, std::string_view key, bool fallback = false);
std::string ReadString(const nlohmann::json& j, std::string_view key, std::string fallback = "");
nlohmann::json ToJson(const Vector3& v);
nlohmann::json ToJson(const Color& c);

// Builds the objects of a scene file into `scene`. Returns false on a file that cannot be parsed
// (logged; whatever was built stays).
bool LoadSceneFile(const std::string& path, Scene& scene);
bool LoadSceneJson(const nlohmann::json& doc, Scene& scene);
// Builds one object description (and its subtree) into a scene under `parent`.
GameObject* BuildObject(const nlohmann::json& desc, Scene& scene, Transform* parent, SceneLoadContext& ctx);
// Applies the component fields after the whole tree exists (second pass of BuildObject users).
void ApplyPendingFields(SceneLoadContext& ctx);

// Templates by name: content/prefabs/<name>.json, content/resources/<name>.json, or a builder
// registered in code. Parsed files are cached.
class Resources {
  public:
    using Builder = std::function<GameObject*(Scene&, Transform* parent)>;
    static void RegisterBuilder(const std::string& name, Builder builder);
    static bool Exists(const std::string& name);
    // Plain text resources (content/resources/<name>.txt), e.g. the bot name list.
    static std::optional<std::string> LoadText(const std::string& name);
    static const nlohmann::json* LoadJson(const std::string& name);
    static void ClearCache();
};

// Creates a copy of a template by name in the active scene. Null (logged) when unknown.
GameObject* Instantiate(const std::string& templateName, Transform* parent = nullptr);
// Clones a live object with all its components and children, as the component engine does.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// Original -> copy for every object and component of a cloned hierarchy.
class CloneMap {
  public:
    void Add(const Object* original, Object* copy) { map_[original] = copy; }
    template <class T>
    T* Map(T* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? original : static_cast<T*>(it->second);
    }
    template <class T>
    void Remap(Handle<T>& h) const {
        if (T* p = h.get()) h = Handle<T>(Map(p));
    }

  private:
    std::map<const Object*, Object*> map_;
};

}  // namespace engine
