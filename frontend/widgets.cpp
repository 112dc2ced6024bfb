/*
 * Lets screens write to their widgets and read their reference fields without checking each
 * handle: a setter whose target is gone or was never set does nothing. The readers go from a
 * field's path to an object and from there to a component, and the lists keep one place per entry
 * of the file, because callers pick panels and buttons by index.
 */
#include "frontend/widgets.h"

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/ui/sprite.h"

namespace frontend {

void SetText(const engine::Handle<engine::ui::Text>& text, std::string value) {
    if (auto* t = text.get()) t->text = std::move(value);
}

void SetPicture(const engine::Handle<engine::ui::Image>& image, std::string_view sprite) {
    if (auto* i = image.get()) i->sprite = engine::ui::SpriteLibrary::Find(sprite);
}

void Show(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (auto* go = object.get()) go->SetActive(shown);
}

void SetInteractable(const engine::Handle<engine::ui::Button>& button, bool interactable) {
    if (auto* b = button.get()) b->set_interactable(interactable);
}

void SetChildText(engine::GameObject* root, std::string_view path, std::string value) {
    if (!root) return;
    if (engine::Transform* t = root->transform()->Find(path))
        if (auto* text = t->gameObject()->GetComponent<engine::ui::Text>()) text->text = std::move(value);
}

void ShowChild(engine::GameObject* root, std::string_view path, bool shown) {
    if (!root) return;
    if (engine::Transform* t = root->transform()->Find(path)) t->gameObject()->SetActive(shown);
}

void OpenSponsorPanel() {
    constexpr const char* kPanel = "SponsorPanel";
    engine::GameObject* panel = engine::ActiveScene().Find(kPanel, true);
    if (!panel) {
        panel = engine::Instantiate(kPanel);
        if (!panel) return;
        // The name is what the Find above looks for, so the next call in this scene reuses this
        // panel instead of making a second one.
        panel->set_name(kPanel);
        panel->SetActive(false);
    }
    panel->SendMessage("OpenSponsorUI");
}

void ReadObject(const nlohmann::json& fields, std::string_view key, engine::SceneLoadContext& ctx,
                engine::GameObject* self, engine::Handle<engine::GameObject>& out) {
    std::string path;
    // Without a usable path field `out` keeps the value it had.
    if (engine::ReadPathField(fields, key, path)) out = engine::ResolvePath(ctx, self, path);
}

void ReadObjectList(const nlohmann::json& fields, std::string_view key, engine::SceneLoadContext& ctx,
                    engine::GameObject* self, std::vector<engine::Handle<engine::GameObject>>& out) {
    const nlohmann::json* list = engine::FindField(fields, key);
    // A missing or malformed list leaves `out` as it was; it is cleared only once the field is
    // known to be a list.
    if (!list) return;
    if (!list->is_array()) {
        engine::ReportFieldError("must be a list of object paths");
        return;
    }
    out.clear();
    for (const nlohmann::json& p : *list) {
        // An entry that is not a text counts as an empty path, so the entries after it keep their
        // index.
        std::string path = p.is_string() ? p.get<std::string>() : std::string();
        out.emplace_back(path.empty() ? nullptr : engine::ResolvePath(ctx, self, path));
    }
}

void ReadButtonList(const nlohmann::json& fields, std::string_view key, engine::SceneLoadContext& ctx,
                    engine::GameObject* self, std::vector<engine::Handle<engine::ui::Button>>& out) {
    std::vector<engine::Handle<engine::GameObject>> objects;
    ReadObjectList(fields, key, ctx, self, objects);
    // Unlike ReadObjectList, this empties `out` even when the field is missing, since the objects
    // are read into a list of their own. An object without a Button still takes its place as an
    // empty handle.
    out.clear();
    for (auto& o : objects) out.emplace_back(o ? o->GetComponent<engine::ui::Button>() : nullptr);
}

// A missing field and a wrong type both give an empty list, but only the wrong type is reported.
// Entries that are not texts become empty ones.
std::vector<std::string> ReadTextList(const nlohmann::json& fields, std::string_view key) {
    std::vector<std::string> texts;
    const nlohmann::json* list = engine::FindField(fields, key);
    if (!list) return texts;
    if (!list->is_array()) {
        engine::ReportFieldError("must be a list of texts");
        return texts;
    }
    for (const nlohmann::json& t : *list)
        texts.push_back(t.is_string() ? t.get<std::string>() : std::string());
    return texts;
}

}  // namespace frontend
