#pragma once
// Scene, prefab and resource files (JSON), and Instantiate.
//
// An object in a file:
//   { "name": "FireButton", "tag": "Untagged", "layer": 5, "active": true,
//     "position": [x, y, z], "rotation": [ex, ey, ez] (local Euler degrees), "scale": [x, y, z],
//     "prefab": "OtherPrefab" (optional: start from a prefab, then apply the fields below),
//     "components": [ { "type": "Rotator", "speed": 30 }, ... ],
//     "children": [ ... ] }
// A scene file: { "name": "House", "objects": [ ... ] }. A prefab or resource file: one object,
// which may also use styles, a palette, rectangles and parameters (engine/core/prefab.h).
// Component fields that name other objects hold paths from the file's root objects ("UI/Android").
//
// Component fields are read once the whole tree exists: every RectTransform first (parents before
// children), then the other components, children before parents, so that a widget finds the
// pictures and labels below it as they stay.
//
// Templates (not scene files) are checked while they load: a component type nobody registered, a
// field its reader never looked at, a value of the wrong kind, a picture, mesh or object path that
// is not there. Each problem is a LoadError naming the file, the object path and the field; what
// can be built is built all the same.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/scene.h"

namespace engine {

// One problem of a file: "content/ui/UI.json: UI/Android/FireButton: Image.sprite: no picture
// named 'Touch_Fir'".
struct LoadError {
    std::string file;
    std::string object;  // path of the object from the file's root ("" for the file itself)
    std::string field;   // "Image.sprite", "layer", ... ("" when the object as a whole is wrong)
    std::string message;
    std::string text() const;
};
using ColorPalette = std::map<std::string, Color, std::less<>>;

class SceneLoadContext {
  public:
    explicit SceneLoadContext(Scene& scene) : scene_(scene) {}
    // Checks what is built from here on: problems go to `errors` under the file's name, and colour
    // fields may name colours of `palette`.
    void CheckInto(std::string file, std::vector<LoadError>* errors,
                   std::shared_ptr<const ColorPalette> palette);
    bool checking() const { return errors_ != nullptr; }
    const std::string& file() const { return file_; }
    std::vector<LoadError>* errors() const { return errors_; }
    const ColorPalette* palette() const { return palette_.get(); }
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

    // The prefabs whose objects are being built around the object being built now: one that
    // names itself, directly or through others, is not built again inside itself.
    bool Building(std::string_view prefab) const;
    void EnterPrefab(std::string prefab) { prefabs_.push_back(std::move(prefab)); }
    void LeavePrefab() { prefabs_.pop_back(); }
    // Counts an object about to be built; false once a load has built kMaxBuiltObjects.
    bool CountObject() { return ++objectsBuilt_ <= kMaxBuiltObjects; }
    // Whether the count has just gone over: the one time to say so.
    bool justOverBudget() const { return objectsBuilt_ == kMaxBuiltObjects + 1; }

    // Far more than any scene or template holds; prefabs of prefabs would otherwise multiply.
    static constexpr size_t kMaxBuiltObjects = 20000;

  private:
    Scene& scene_;
    std::vector<GameObject*> roots_;
    std::vector<std::string> prefabs_;
    size_t objectsBuilt_ = 0;
    std::string file_;
    std::vector<LoadError>* errors_ = nullptr;
    std::shared_ptr<const ColorPalette> palette_;
};

// Object paths in component fields: "." is the component's own object, "./a/b" a path below it,
// anything else a path from the file's roots (or the scene). Null for an empty path; a path that
// finds nothing is reported (to the load while a checked file loads, else to the log).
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

// Reading helpers that keep the default when a field is absent or of the wrong kind (reported as
// a LoadError while a checked file loads).
Vector3 ReadVector3(const nlohmann::json& j, std::string_view key, Vector3 fallback = {});
Vector2 ReadVector2(const nlohmann::json& j, std::string_view key, Vector2 fallback = {});
Color ReadColor(const nlohmann::json& j, std::string_view key, Color fallback = Color::white());
float ReadFloat(const nlohmann::json& j, std::string_view key, float fallback = 0.0f);
int ReadInt(const nlohmann::json& j, std::string_view key, int fallback = 0);
bool ReadBool(const nlohmann::json& j, std::string_view key, bool fallback = false);
std::string ReadString(const nlohmann::json& j, std::string_view key, std::string fallback = "");
// The field itself, or null. Readers that look at fields on their own use this (or NoteField), so
// that the check of a loading file knows the field is one the component takes.
const nlohmann::json* FindField(const nlohmann::json& j, std::string_view key);
void NoteField(const nlohmann::json& j, std::string_view key);
// Reports a problem with the field read last (a picture that is not there, a bad value). Outside
// a checked load it is a warning in the log.
void ReportFieldError(const std::string& message);
nlohmann::json ToJson(const Vector3& v);
nlohmann::json ToJson(const Color& c);

// Builds the objects of a scene file into `scene`. Returns false on a file that cannot be parsed
// (logged; whatever was built stays).
bool LoadSceneFile(const std::string& path, Scene& scene);
bool LoadSceneJson(const nlohmann::json& doc, Scene& scene);
// Builds one object description (and its subtree) into a scene under `parent`. `desc` must stay
// until ApplyPendingFields has read it.
GameObject* BuildObject(const nlohmann::json& desc, Scene& scene, Transform* parent, SceneLoadContext& ctx);
// Applies the component fields after the whole tree exists (second pass of BuildObject users).
void ApplyPendingFields(SceneLoadContext& ctx);

// What a checked load made, and what was wrong with the file.
struct LoadResult {
    GameObject* root = nullptr;
    std::vector<LoadError> errors;
};

// Templates by name: content/prefabs/<name>.json, content/ui/<name>.json,
// content/resources/<name>.json, a variant of one of those, or a builder registered in code.
// Files are parsed and worked out once and kept.
class Resources {
  public:
    using Builder = std::function<GameObject*(Scene&, Transform* parent)>;
    // Makes children under `parent` from the entry's own fields ({ "generate": "Name", ... }).
    using Generator = std::function<void(Scene&, Transform* parent, const nlohmann::json& entry)>;
    // Looks over a loaded template (the paths its components will look up) and adds problems.
    using Check = std::function<void(GameObject* root, std::vector<LoadError>& problems)>;
    static void RegisterBuilder(const std::string& name, Builder builder);
    static void RegisterGenerator(const std::string& name, Generator generator);
    static bool HasGenerator(std::string_view name);
    // `name` is the file `prefab` with its parameters bound to `params` ("${model}" in the file).
    static void RegisterVariant(const std::string& name, const std::string& prefab, nlohmann::json params);
    static void RegisterCheck(const std::string& name, Check check);
    // Copies the template with its load check, logging nothing: for tests and tools.
    static LoadResult InstantiateChecked(const std::string& name, Transform* parent = nullptr);
    // The same for a file anywhere, with the given parameters.
    static LoadResult LoadPrefabFile(const std::string& path, Transform* parent = nullptr,
                                     const nlohmann::json& params = nlohmann::json::object());
    static bool Exists(const std::string& name);
    // Plain text resources (content/resources/<name>.txt), e.g. the bot name list.
    static std::optional<std::string> LoadText(const std::string& name);
    // The file of a template as it is written (styles not applied); null when there is none.
    static const nlohmann::json* LoadJson(const std::string& name);
    // The file of a template with its conveniences worked out; null when there is none.
    static const nlohmann::json* Expanded(const std::string& name);
    // Forgets what was read: each template file is looked at again (and read again when it
    // changed, or when the content folder is another) before it is next used. Call it after
    // Engine::SetContentDir.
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
