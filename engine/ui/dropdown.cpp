/*
 * Keeps the chosen value, the caption and the pop-up list in step. Value changes made by callers
 * or by a click on an item go through Set, which clamps, refreshes the caption and then tells
 * listeners. Show builds the list from scratch out of ordinary UI objects and Hide destroys it, so
 * options changed while it is open appear the next time it opens. The list_ handle alone decides
 * whether the list counts as open.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/scroll_rect.h"

namespace engine::ui {

// With three options a request for 7 stores 2. With no options yet, any value of zero or more is
// kept, so a value may be set before its options are added.
void Dropdown::Set(int v, bool notify) {
    if (!options.empty())
        v = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    else
        v = std::max(0, v);
    // Compared after clamping: if 2 is already chosen out of three, asking for 7 fires nothing.
    // The value is stored before the event, so listeners read the new one.
    bool changed = v != value_;
    value_ = v;
    RefreshShownValue();
    if (changed && notify) onValueChanged.Invoke(v);
}

void Dropdown::set_value(int v) {
    Set(v, true);
}
void Dropdown::SetValueWithoutNotify(int v) {
    Set(v, false);
}

// Must be called after changing the public options vector directly. A value without an option
// empties the caption and its sprite.
void Dropdown::RefreshShownValue() {
    const OptionData* o =
        value_ >= 0 && value_ < static_cast<int>(options.size()) ? &options[value_] : nullptr;
    if (Text* t = captionText.get()) t->text = o ? o->text : std::string();
    if (Image* img = captionImage.get()) img->sprite = o ? o->image : nullptr;
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) options.push_back({t, nullptr});
    RefreshShownValue();
}

// Resets the value to 0 without invoking onValueChanged.
void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::Start() {
    RefreshShownValue();
}

// The list hangs under the root canvas, not under this object, so it would stay on screen if it
// were not closed here.
void Dropdown::OnDisable() {
    Hide();
    Selectable::OnDisable();
}

void Dropdown::OnPointerClick(const PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

// Builds a holder with a blocker and the list inside it, then a content strip with one button per
// option. The early returns come before anything is created, so a refused call leaves no objects
// behind.
void Dropdown::Show() {
    if (IsExpanded() || options.empty()) return;
    Canvas* parentCanvas = GetComponentInParent<Canvas>();
    if (!parentCanvas) {
        LogWarning("drop-down '" + name() + "' is not under a canvas");
        return;
    }
    Canvas* root = parentCanvas->rootCanvas();
    Scene* scene = gameObject()->scene();
    if (!scene) return;
    RectTransform* self = GetComponent<RectTransform>();

    GameObject* holder = scene->CreateGameObject("Dropdown List", root->transform());
    RectTransform* holderRect = holder->AddComponent<RectTransform>();
    holderRect->StretchToParent();
    auto* canvas = holder->AddComponent<Canvas>();
    canvas->overrideSorting = true;
    canvas->sortingOrder = 30000;

    // A click anywhere outside the list closes it.
    GameObject* blocker = scene->CreateGameObject("Blocker", holder->transform());
    blocker->AddComponent<RectTransform>()->StretchToParent();
    // The invisible image gives raycasts a graphic to hit; without one the blocker would receive
    // no clicks.
    blocker->AddComponent<Image>()->color = Color::clear();
    auto* blockerButton = blocker->AddComponent<Button>();
    blockerButton->transition = Selectable::Transition::None;
    // The callbacks hold a handle and check it, since the drop-down may be gone when a click
    // arrives.
    Handle<Dropdown> me(this);
    blockerButton->onClick.AddListener([me] {
        if (Dropdown* d = me.get()) d->Hide();
    });

    // Place the list under the drop-down (above it when there is no room below).
    Vector3 corners[4];
    self->GetWorldCorners(corners);
    Vector2 bottomLeft, topLeft, bottomRight;
    // The corners are brought into the holder's local space, where the list is placed and the room
    // around it is measured.
    holderRect->ScreenPointToLocal({corners[0].x, corners[0].y}, bottomLeft);
    holderRect->ScreenPointToLocal({corners[1].x, corners[1].y}, topLeft);
    holderRect->ScreenPointToLocal({corners[3].x, corners[3].y}, bottomRight);
    int count = static_cast<int>(options.size());
    // Ten options with maxVisibleItems 6 and itemHeight 40 give a window 240 high; the other four
    // are reached by scrolling.
    int shown = std::max(1, std::min(count, maxVisibleItems));
    float height = shown * itemHeight;
    float width = std::max(1.0f, bottomRight.x - bottomLeft.x);
    // Opens upwards only if the list does not fit below and does fit above; when neither side has
    // room it opens below. With the holder from -300 to 300, a bottom edge at -100, a top edge at
    // -60 and a height of 240, below would reach -340 and above 180, so it goes above.
    bool above =
        bottomLeft.y - height < holderRect->rect().yMin() && topLeft.y + height <= holderRect->rect().yMax();

    GameObject* list = scene->CreateGameObject("List", holder->transform());
    RectTransform* listRect = list->AddComponent<RectTransform>();
    listRect->set_anchorMin({0.5f, 0.5f});
    listRect->set_anchorMax({0.5f, 0.5f});
    // The pivot is the corner that touches the drop-down, so the list extends away from it.
    listRect->set_pivot(above ? Vector2{0, 0} : Vector2{0, 1});
    listRect->set_sizeDelta({width, height});
    listRect->set_anchoredPosition(above ? topLeft : bottomLeft);
    list->AddComponent<Image>()->color = listColor;
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    scroll->movementType = ScrollRect::MovementType::Clamped;

    GameObject* content = scene->CreateGameObject("Content", list->transform());
    RectTransform* contentRect = content->AddComponent<RectTransform>();
    contentRect->set_anchorMin({0, 1});
    contentRect->set_anchorMax({1, 1});
    contentRect->set_pivot({0.5f, 1});
    // The anchors stretch the strip across the list, so a width delta of 0 means full width; the
    // height covers all options, not just the visible ones.
    contentRect->set_sizeDelta({0, count * itemHeight});
    contentRect->set_anchoredPosition({0, 0});
    scroll->content = contentRect;

    int fontSize = itemFontSize > 0 ? itemFontSize : (captionText ? captionText->fontSize : 20);
    for (int i = 0; i < count; ++i) {
        GameObject* item = scene->CreateGameObject("Item " + std::to_string(i) + ": " + options[i].text,
                                                   content->transform());
        RectTransform* r = item->AddComponent<RectTransform>();
        r->set_anchorMin({0, 1});
        r->set_anchorMax({1, 1});
        r->set_pivot({0.5f, 1});
        // Each button is 2 shorter than its row and starts 1 lower, which leaves a thin gap: at
        // itemHeight 40, item 2 spans -81 to -119 in the row from -80 to -120.
        r->set_sizeDelta({0, itemHeight - 2});
        r->set_anchoredPosition({0, -i * itemHeight - 1});
        item->AddComponent<Image>()->color = i == value_ ? selectedItemColor : itemColor;
        auto* b = item->AddComponent<Button>();
        b->onClick.AddListener([me, i] {
            if (Dropdown* d = me.get()) {
                // The list closes first, so listeners of the value change see it closed and may
                // open it again.
                d->Hide();
                d->set_value(i);
            }
        });
        GameObject* label = scene->CreateGameObject("Item Label", item->transform());
        label->AddComponent<RectTransform>()->StretchToParent({10, 0}, {-10, 0});
        auto* t = label->AddComponent<Text>();
        t->text = options[i].text;
        t->fontSize = fontSize;
        t->color = itemTextColor;
        t->alignment = TextAnchor::MiddleLeft;
        t->raycastTarget = false;
    }
    // Show the chosen option when the list scrolls.
    if (count > shown) {
        // Position 1 is the top. With 10 options and 6 shown, value 1 gives 1 - 1/4 = 0.75, and
        // value 8 is limited to 4, which gives 0, the bottom. The check above keeps the divisor
        // from being zero.
        float top = std::clamp(static_cast<float>(value_), 0.0f, static_cast<float>(count - shown));
        scroll->set_verticalNormalizedPosition(1.0f - top / static_cast<float>(count - shown));
    }
    list_ = holder;
}

// The handle is cleared before the object is switched off, so a nested Hide finds nothing to do.
// Switching it off first stops it from taking pointer events whenever the destruction takes
// effect.
void Dropdown::Hide() {
    GameObject* list = list_.get();
    list_ = nullptr;
    if (!list) return;
    list->SetActive(false);
    engine::Destroy(list);
}

void Dropdown::UiTick(float dt) {
    Selectable::UiTick(dt);
    if (IsExpanded() && input::Input::GetKeyDown(input::KeyCode::Escape)) Hide();
}

// Fields that are absent keep their current values, and options are replaced only when an array is
// given. Entries may be plain strings or objects with text and image; other kinds are skipped.
void Dropdown::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ReadSelectableFields(f, ctx);
    ReadReference(f, "captionText", ctx, gameObject(), captionText);
    ReadReference(f, "captionImage", ctx, gameObject(), captionImage);
    if (const nlohmann::json* it = FindField(f, "options"); it && it->is_array()) {
        options.clear();
        for (const nlohmann::json& o : *it) {
            if (o.is_string()) {
                options.push_back({o.get<std::string>(), nullptr});
            } else if (o.is_object()) {
                OptionData d{ReadString(o, "text"), nullptr};
                std::string sprite = ReadString(o, "image");
                if (!sprite.empty()) d.image = SpriteLibrary::Find(sprite);
                options.push_back(std::move(d));
            }
        }
    }
    itemHeight = ReadFloat(f, "itemHeight", itemHeight);
    itemFontSize = ReadInt(f, "itemFontSize", itemFontSize);
    maxVisibleItems = std::max(1, ReadInt(f, "maxVisibleItems", maxVisibleItems));
    listColor = ReadColor(f, "listColor", listColor);
    itemColor = ReadColor(f, "itemColor", itemColor);
    selectedItemColor = ReadColor(f, "selectedItemColor", selectedItemColor);
    itemTextColor = ReadColor(f, "itemTextColor", itemTextColor);
    onValueChanged.persistent = ReadPersistentCalls(f, "onValueChanged", ctx, gameObject());
    // Read after the options because the clamp needs their count. Loading does not invoke
    // onValueChanged.
    int v = ReadInt(f, "value", value_);
    value_ = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    RefreshShownValue();
}

void Dropdown::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(captionText);
    map.Remap(captionImage);
    RemapCalls(onValueChanged.persistent, map);
    // A clone must not hold the original's open list, or its Hide would destroy that list.
    list_ = nullptr;
}

}  // namespace engine::ui
