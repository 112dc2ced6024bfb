#pragma once
// Small helpers the front end's screens share: texts, pictures and panels behind handles that may
// be empty, and the reading of reference fields.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/object.h"
#include "engine/core/serialize.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace frontend {

void SetText(const engine::Handle<engine::ui::Text>& text, std::string value);
void SetPicture(const engine::Handle<engine::ui::Image>& image, std::string_view sprite);
void Show(const engine::Handle<engine::GameObject>& object, bool shown);
void SetInteractable(const engine::Handle<engine::ui::Button>& button, bool interactable);
// A child's text or object by path (panels with a "HelpText" and an "EnterButton").
void SetChildText(engine::GameObject* root, std::string_view path, std::string value);
void ShowChild(engine::GameObject* root, std::string_view path, bool shown);
// The sponsor panel over the current screen, made from its file the first time: it opens, or
// says that sponsoring is switched off.
void OpenSponsorPanel();

// An object field (a path).
void ReadObject(const nlohmann::json& fields, std::string_view key, engine::SceneLoadContext& ctx,
                engine::GameObject* self, engine::Handle<engine::GameObject>& out);
// A list of object paths; an empty text keeps its place as an empty handle.
void ReadObjectList(const nlohmann::json& fields, std::string_view key, engine::SceneLoadContext& ctx,
                    engine::GameObject* self, std::vector<engine::Handle<engine::GameObject>>& out);
void ReadButtonList(const nlohmann::json& fields, std::string_view key, engine::SceneLoadContext& ctx,
                    engine::GameObject* self, std::vector<engine::Handle<engine::ui::Button>>& out);
std::vector<std::string> ReadTextList(const nlohmann::json& fields, std::string_view key);

template <class T>
void RemapAll(const engine::CloneMap& map, std::vector<engine::Handle<T>>& list) {
    for (auto& h : list) map.Remap(h);
}

}  // namespace frontend
