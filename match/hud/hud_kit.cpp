/*
 * Lays out HUD objects in the scene and puts widgets on them, from bare rectangles up to sliders
 * and drop-downs. The composite makers get their rectangles from Node and Fill and their graphics
 * from Rounded, Panel and Label, then give the control handles to its child parts. Components
 * known only by a registered name take two steps: Attach creates them and queues their fields in
 * pending_, and Finish later deserializes that queue through ctx_. Finish therefore belongs after
 * the last Attach.
 */
#include "match/hud/hud_kit.h"

#include <exception>

#include "content/art/library.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "match/hud/hud_pictures.h"

namespace hud {

using engine::ui::RectTransform;
using engine::ui::TextAnchor;

// Tries the sprite library, then the HUD's own pictures, then the art library, and adds a find
// from the last two to the sprite library for later lookups. An empty name gives null silently,
// while an unknown one is not remembered and logs a warning each time it is asked for.
engine::ui::SpriteRef Sprite(std::string_view name) {
    if (name.empty()) return nullptr;
    if (engine::ui::SpriteRef s = engine::ui::SpriteLibrary::Find(name)) return s;
    if (engine::ui::SpriteRef own = MakeHudPicture(name)) return engine::ui::SpriteLibrary::Add(own);
    art::Library& library = art::Library::Get();
    const engine::Image* picture = library.FindImage(name);
    if (!picture) {
        engine::LogWarning("HUD: no picture named " + std::string(name));
        return nullptr;
    }
    // The slice borders go on a copy, so the sprite WrapPicture returned keeps its own. They are
    // set before Add, so the shared sprite is complete when others get it.
    auto sprite = std::make_shared<engine::ui::Sprite>(*engine::ui::WrapPicture(std::string(name), picture));
    art::SliceBorder border = library.GetSliceBorder(name);
    sprite->borderLeft = border.left;
    sprite->borderTop = border.top;
    sprite->borderRight = border.right;
    sprite->borderBottom = border.bottom;
    return engine::ui::SpriteLibrary::Add(sprite);
}

// Both anchors sit on one point, so the size delta is the full size. A caller that spreads the
// anchors afterwards changes that meaning: the editor's "Top" bar, {0, 5} with anchors from x 0 to
// 1, becomes as wide as its frame and 5 high. A null parent makes a root object.
GameObject* HudKit::Node(GameObject* parent, std::string_view name, Vector2 anchor, Vector2 pos, Vector2 size,
                         Vector2 pivot) {
    GameObject* go = scene_.CreateGameObject(std::string(name), parent ? parent->transform() : nullptr);
    auto* r = go->AddComponent<RectTransform>();
    r->set_anchorMin(anchor);
    r->set_anchorMax(anchor);
    r->set_pivot(pivot);
    r->set_sizeDelta(size);
    r->set_anchoredPosition(pos);
    return go;
}

GameObject* HudKit::Fill(GameObject* parent, std::string_view name, float inset) {
    GameObject* go = scene_.CreateGameObject(std::string(name), parent ? parent->transform() : nullptr);
    // The offsets run from the lower-left and upper-right corners, hence the opposite signs: an
    // inset of 10 makes the rectangle 20 narrower and 20 lower than its parent.
    go->AddComponent<RectTransform>()->StretchToParent({inset, inset}, {-inset, -inset});
    return go;
}

// The image is added even when Sprite returns null. TouchControl's callers depend on that: the
// weapon strip's touch areas pass an empty name and then recolour the image.
engine::ui::Image* HudKit::Picture(GameObject* go, std::string_view sprite, Color tint, bool raycast) {
    auto* img = go->AddComponent<engine::ui::Image>();
    img->sprite = Sprite(sprite);
    img->color = tint;
    img->raycastTarget = raycast;
    img->preserveAspect = true;
    return img;
}

engine::ui::Image* HudKit::Panel(GameObject* go, Color c, bool raycast) {
    auto* img = go->AddComponent<engine::ui::Image>();
    img->color = c;
    img->raycastTarget = raycast;
    return img;
}

// Slicing works from the borders that Sprite copied from the art library, which keep the corners
// from stretching with the panel.
engine::ui::Image* HudKit::Rounded(GameObject* go, Color c, bool raycast) {
    auto* img = go->AddComponent<engine::ui::Image>();
    img->sprite = Sprite("UI_PanelLight");
    img->type = engine::ui::Image::Type::Sliced;
    img->pixelsPerUnitMultiplier = 1.5f;
    img->color = c;
    img->raycastTarget = raycast;
    return img;
}

engine::ui::Text* HudKit::Label(GameObject* go, std::string_view text, int size, Color c, TextAnchor align) {
    auto* t = go->AddComponent<engine::ui::Text>();
    t->text = std::string(text);
    t->fontSize = size;
    t->color = c;
    t->alignment = align;
    // A caption must not take the press meant for the button face beneath it.
    t->raycastTarget = false;
    // Text longer than its box runs past the edges instead of being wrapped or cut.
    t->horizontalOverflow = engine::ui::Text::HorizontalWrap::Overflow;
    t->verticalOverflow = engine::ui::Text::VerticalWrap::Overflow;
    return t;
}

GameObject* HudKit::TextNode(GameObject* parent, std::string_view name, std::string_view text, int size,
                             Color c, TextAnchor align, Vector2 anchor, Vector2 pos, Vector2 box,
                             Vector2 pivot) {
    GameObject* go = Node(parent, name, anchor, pos, box, pivot);
    Label(go, text, size, c, align);
    return go;
}

engine::ui::Button* HudKit::CaptionButton(GameObject* parent, std::string_view name, std::string_view caption,
                                          Vector2 anchor, Vector2 pos, Vector2 size, Color face,
                                          int fontSize) {
    GameObject* go = Node(parent, name, anchor, pos, size);
    Rounded(go, face, true);
    auto* button = go->AddComponent<engine::ui::Button>();
    GameObject* text = Fill(go, "Text");
    Label(text, caption, fontSize, colour::kText);
    return button;
}

engine::ui::Toggle* HudKit::MakeToggle(GameObject* parent, std::string_view name, std::string_view label,
                                       Vector2 anchor, Vector2 pos, float width, bool on, int fontSize) {
    // The box covers x 4 to 52 and the label starts at 72, so `width` has to exceed 72 by the room
    // the label needs.
    GameObject* go = Node(parent, name, anchor, pos, {width, 56});
    GameObject* box = Node(go, "Background", at::kLeft, {28, 0}, {48, 48});
    auto* boxImage = Rounded(box, colour::kButton, true);
    GameObject* check = Node(box, "Checkmark", at::kCentre, {0, 0}, {30, 30});
    auto* checkImage = Panel(check, colour::kAccent);
    TextNode(go, "Label", label, fontSize, colour::kText, TextAnchor::MiddleLeft, at::kLeft, {72, 0},
             {width - 72, 56}, {0, 0.5f});
    auto* toggle = go->AddComponent<engine::ui::Toggle>();
    toggle->targetGraphic = engine::Handle<engine::ui::Graphic>(boxImage);
    toggle->graphic = engine::Handle<engine::ui::Graphic>(checkImage);
    toggle->SetIsOnWithoutNotify(on);
    return toggle;
}

engine::ui::Slider* HudKit::MakeSlider(GameObject* parent, std::string_view name, Vector2 anchor, Vector2 pos,
                                       Vector2 size, float min, float max, float value) {
    GameObject* go = Node(parent, name, anchor, pos, size);
    GameObject* track = Node(go, "Background", at::kCentre, {0, 0}, {size.x, 14});
    // Spreading the anchors and zeroing the width delta replaces the fixed width from Node, so the
    // track follows the slider's width.
    track->GetComponent<RectTransform>()->set_anchorMin({0, 0.5f});
    track->GetComponent<RectTransform>()->set_anchorMax({1, 0.5f});
    track->GetComponent<RectTransform>()->set_sizeDelta({0, 14});
    Panel(track, {1, 1, 1, 0.16f}, true);
    GameObject* fillArea = Fill(go, "Fill Area");
    // Leaves a band 14 high that matches the track: a slider 40 high is inset by 13 at top and
    // bottom, and 40 - 26 = 14.
    fillArea->GetComponent<RectTransform>()->StretchToParent({0, size.y * 0.5f - 7},
                                                             {0, -(size.y * 0.5f - 7)});
    GameObject* fill = Fill(fillArea, "Fill");
    Panel(fill, colour::kPrimary);
    GameObject* slideArea = Fill(go, "Handle Slide Area");
    GameObject* handle = Node(slideArea, "Handle", at::kLeft, {0, 0}, {30, size.y});
    auto* knob = Panel(handle, colour::kText, true);
    auto* slider = go->AddComponent<engine::ui::Slider>();
    slider->fillRect = engine::Handle<RectTransform>(fill->GetComponent<RectTransform>());
    slider->handleRect = engine::Handle<RectTransform>(handle->GetComponent<RectTransform>());
    slider->targetGraphic = engine::Handle<engine::ui::Graphic>(knob);
    // The range goes in before the value, so the value is applied under its own limits and not the
    // slider's defaults.
    slider->set_minValue(min);
    slider->set_maxValue(max);
    slider->SetValueWithoutNotify(value);
    return slider;
}

engine::ui::Dropdown* HudKit::MakeDropdown(GameObject* parent, std::string_view name, Vector2 anchor,
                                           Vector2 pos, Vector2 size,
                                           const std::vector<std::string>& options) {
    GameObject* go = Node(parent, name, anchor, pos, size);
    Rounded(go, colour::kButton, true);
    GameObject* label = Fill(go, "Label");
    // The 56 on the right keeps the caption clear of the arrow, whose box spans 8 to 48 from that
    // edge.
    label->GetComponent<RectTransform>()->StretchToParent({20, 0}, {-56, 0});
    auto* caption = Label(label, "", 30, colour::kText, TextAnchor::MiddleLeft);
    TextNode(go, "Arrow", "▼", 26, colour::kAccent, TextAnchor::MiddleCenter, at::kRight, {-28, 0},
             {40, size.y});
    auto* dropdown = go->AddComponent<engine::ui::Dropdown>();
    dropdown->captionText = engine::Handle<engine::ui::Text>(caption);
    dropdown->itemHeight = 56;
    dropdown->itemFontSize = 28;
    dropdown->listColor = {0.07f, 0.09f, 0.13f, 0.97f};
    // This and the next colour repeat the RGB of kButton and kPrimary as literals at full alpha,
    // so a palette change has to be made here too.
    dropdown->itemColor = {0.17f, 0.21f, 0.28f, 1.0f};
    dropdown->selectedItemColor = {0.11f, 0.47f, 0.90f, 1.0f};
    dropdown->AddOptions(options);
    dropdown->SetValueWithoutNotify(static_cast<int>(options.size()) - 1);
    return dropdown;
}

engine::ui::InputField* HudKit::MakeInputField(GameObject* parent, std::string_view name,
                                               std::string_view placeholder, Vector2 anchor, Vector2 pos,
                                               Vector2 size) {
    GameObject* go = Node(parent, name, anchor, pos, size);
    Rounded(go, {0.02f, 0.03f, 0.05f, 0.95f}, true);
    GameObject* hint = Fill(go, "Placeholder");
    hint->GetComponent<RectTransform>()->StretchToParent({16, 0}, {-16, 0});
    auto* hintText = Label(hint, placeholder, 26, colour::kTextDim, TextAnchor::MiddleLeft);
    GameObject* text = Fill(go, "Text");
    // The same insets as the placeholder, so typed text starts where the hint did.
    text->GetComponent<RectTransform>()->StretchToParent({16, 0}, {-16, 0});
    auto* body = Label(text, "", 26, colour::kText, TextAnchor::MiddleLeft);
    auto* field = go->AddComponent<engine::ui::InputField>();
    field->textComponent = engine::Handle<engine::ui::Text>(body);
    field->placeholder = engine::Handle<engine::ui::Graphic>(hintText);
    field->caretColor = colour::kText;
    return field;
}

// Climbs the parents and puts each name in front, so "Android" under "UI" gives "UI/Android"; null
// gives an empty string. The result is a snapshot: moving or renaming an object later does not
// update paths already taken.
std::string HudKit::PathOf(const GameObject* go) {
    std::string path;
    for (engine::Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        if (t->gameObject()->name() == "__building") break;  // the builder's holder is not part of the tree
        path = path.empty() ? t->gameObject()->name() : t->gameObject()->name() + "/" + path;
    }
    return path;
}

// The path is taken now, so the target must already hang in its final place. Component and method
// are stored as plain names with no check here, which lets BuildTouchEditor refer to
// "UserTouchManager" before attaching it, but also lets a misspelt name through.
engine::ui::PersistentCall HudKit::Call(GameObject* target, std::string_view component,
                                        std::string_view method) {
    engine::ui::PersistentCall call;
    call.target = engine::Handle<GameObject>(target);
    call.targetPath = PathOf(target);
    call.component = std::string(component);
    call.method = std::string(method);
    return call;
}

bool HudKit::Attach(GameObject* go, std::string_view type, nlohmann::json fields) {
    std::unique_ptr<engine::Component> c = engine::ComponentRegistry::Get().Create(type);
    if (!c) return false;
    engine::Component* raw = go->AttachComponent(std::move(c));
    // Queued by handle because the component may be destroyed before Finish runs. Until then it
    // exists on the object without these fields applied.
    pending_.push_back({engine::Handle<engine::Component>(raw), std::move(fields)});
    return true;
}

void HudKit::Finish(GameObject* root) {
    ctx_.AddRoot(root);
    // The queue is emptied before the loop, so an Attach made during Deserialize cannot disturb
    // the iteration; it waits for another Finish. A repeated Finish does not read the same fields
    // twice.
    auto list = std::move(pending_);
    pending_.clear();
    for (Pending& p : list) {
        engine::Component* c = p.component.get();
        // The component was destroyed after Attach.
        if (!c) continue;
        // Caught per component, so one with bad fields is logged and the rest of the list is still
        // read.
        try {
            c->Deserialize(p.fields, ctx_);
        } catch (const std::exception& e) {
            engine::LogError("HUD: bad fields for " + c->TypeName() + " on '" + c->name() + "': " + e.what());
        }
    }
}

}  // namespace hud
