#pragma once
// Reading the scene and prefab fields of the game's components (weapons and match): object
// references by path, lists of them, layer masks, sprites, materials and pictures by library
// name; and pointing references at the copy after Instantiate. Absent or unusable fields keep their value.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/object.h"
#include "engine/core/serialize.h"
#include "engine/render/resources.h"
#include "engine/ui/sprite.h"

namespace combat::fields {

using engine::GameObject;
using engine::Handle;
using nlohmann::json;

// An object named by a path ("." itself, "./a/b" below itself, else from the file's roots).
inline void ReadObject(const json& f, std::string_view key, engine::SceneLoadContext& ctx, GameObject* self,
                       Handle<GameObject>& out) {
    std::string path;
    if (engine::ReadPathField(f, key, path)) out = engine::ResolvePath(ctx, self, path);
}

// A component of the object named by a path (the first of its type there).
template <class T>
void ReadComponent(const json& f, std::string_view key, engine::SceneLoadContext& ctx, GameObject* self,
                   Handle<T>& out) {
    std::string path;
    if (!engine::ReadPathField(f, key, path)) return;
    GameObject* go = engine::ResolvePath(ctx, self, path);
    out = go ? go->GetComponent<T>() : nullptr;
}

inline void ReadObjects(const json& f, std::string_view key, engine::SceneLoadContext& ctx, GameObject* self,
                        std::vector<Handle<GameObject>>& out) {
    engine::NoteField(f, key);
    auto it = f.find(key);
    if (it == f.end() || !it->is_array()) return;
    out.clear();
    for (const json& e : *it) {
        GameObject* go = e.is_string() ? engine::ResolvePath(ctx, self, e.get<std::string>()) : nullptr;
        out.emplace_back(go);
    }
}

template <class T>
void ReadComponents(const json& f, std::string_view key, engine::SceneLoadContext& ctx, GameObject* self,
                    std::vector<Handle<T>>& out) {
    engine::NoteField(f, key);
    auto it = f.find(key);
    if (it == f.end() || !it->is_array()) return;
    out.clear();
    for (const json& e : *it) {
        GameObject* go = e.is_string() ? engine::ResolvePath(ctx, self, e.get<std::string>()) : nullptr;
        out.emplace_back(go ? go->GetComponent<T>() : nullptr);
    }
}

inline std::vector<std::string> ReadStrings(const json& f, std::string_view key,
                                            std::vector<std::string> fallback) {
    engine::NoteField(f, key);
    auto it = f.find(key);
    if (it == f.end() || !it->is_array()) return fallback;
    std::vector<std::string> out;
    for (const json& e : *it)
        if (e.is_string()) out.push_back(e.get<std::string>());
    return out;
}

// A layer mask: a number, or a list of layer numbers.
inline int ReadLayerMask(const json& f, std::string_view key, int fallback) {
    engine::NoteField(f, key);
    auto it = f.find(key);
    if (it == f.end()) return fallback;
    if (it->is_number_integer()) return it->get<int>();
    if (!it->is_array()) return fallback;
    unsigned mask = 0;
    for (const json& e : *it)
        if (e.is_number_integer() && e.get<int>() >= 0 && e.get<int>() < 32) mask |= 1u << e.get<int>();
    return static_cast<int>(mask);
}

inline void ReadSprite(const json& f, std::string_view key, engine::ui::SpriteRef& out) {
    engine::NoteField(f, key);
    auto it = f.find(key);
    if (it != f.end() && it->is_string()) out = engine::ui::SpriteLibrary::Find(it->get<std::string>());
}

inline void ReadSprites(const json& f, std::string_view key, std::vector<engine::ui::SpriteRef>& out) {
    engine::NoteField(f, key);
    auto it = f.find(key);
    if (it == f.end() || !it->is_array()) return;
    out.clear();
    for (const json& e : *it)
        out.push_back(e.is_string() ? engine::ui::SpriteLibrary::Find(e.get<std::string>()) : nullptr);
}

inline void ReadMaterial(const json& f, std::string_view key, engine::render::MaterialPtr& out) {
    engine::NoteField(f, key);
    auto it = f.find(key);
    if (it != f.end() && it->is_string()) out = engine::render::Library::FindMaterial(it->get<std::string>());
}

template <class T>
void Remap(const engine::CloneMap& map, std::vector<Handle<T>>& list) {
    for (auto& h : list) map.Remap(h);
}

}  // namespace combat::fields
