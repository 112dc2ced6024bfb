/*
 * Applies the stored touch layout to the HUD controls and runs the editor that changes it. Setup
 * places each control at its default plus its stored offset; OpenPanel then prepares the HUD for
 * editing, Tap picks the control that the buttons, drags and sliders act on, and Save writes the
 * records and puts the HUD back. Edits live only in the controls themselves until Save reads them
 * out. Touchs and TouchsAlps are paired by index, and records are keyed by control name, so list
 * order and names both matter.
 */
#include "settings/touch/user_touch_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/prefs/prefs.h"
#include "online/session/server.h"
#include "save/records.h"
#include "settings/options/option.h"
#include "settings/touch/user_touch_item.h"

namespace settings {

namespace rec = save::records;
using engine::GameObject;
using engine::Transform;
using engine::ui::RectTransform;

namespace {

void Show(GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}

// Null while there is no options panel or it has no link, so callers check before use.
SoldierLink* UserLink() {
    Option* option = Option::_this.get();
    return option ? option->link() : nullptr;
}

}  // namespace

void UserTouchManager::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) {
    MoveSpeed = engine::ReadFloat(fields, "MoveSpeed", MoveSpeed);
    // A missing or non-array field leaves the list as it was. An entry that is not a string is
    // skipped and moves the later ones up, which matters because the two lists are matched by
    // index.
    auto readList = [&]<class T>(std::string_view key, std::vector<engine::Handle<T>>& list) {
        const nlohmann::json* paths = engine::FindField(fields, key);
        if (!paths || !paths->is_array()) return;
        list.clear();
        for (const auto& path : *paths)
            if (path.is_string())
                list.emplace_back(engine::ResolveComponent<T>(ctx, gameObject(), path.get<std::string>()));
    };
    readList("Touchs", Touchs);
    readList("TouchsAlps", TouchsAlps);
    engine::ReadReference(fields, "SelectUI", ctx, gameObject(), SelectUI);
    std::string path;
    if (engine::ReadPathField(fields, "background", path))
        background = engine::ResolvePath(ctx, gameObject(), path);
    if (engine::ReadPathField(fields, "LockPanel", path))
        LockPanel = engine::ResolvePath(ctx, gameObject(), path);
    if (engine::ReadPathField(fields, "UITouchs", path))
        if (GameObject* go = engine::ResolvePath(ctx, gameObject(), path)) UITouchs = go->transform();
    engine::ReadReference(fields, "sliderSize", ctx, gameObject(), sliderSize);
    engine::ReadReference(fields, "sliderSpeed", ctx, gameObject(), sliderSpeed);
    engine::ReadReference(fields, "sliderAlp", ctx, gameObject(), sliderAlp);
}

void UserTouchManager::RemapReferences(const engine::CloneMap& map) {
    for (auto& t : Touchs) map.Remap(t);
    for (auto& a : TouchsAlps) map.Remap(a);
    map.Remap(FrontTouch);
    map.Remap(SelectUI);
    map.Remap(background);
    map.Remap(sliderSize);
    map.Remap(sliderSpeed);
    map.Remap(sliderAlp);
    map.Remap(UITouchs);
    map.Remap(LockPanel);
    map.Remap(joystickArea_);
}

void UserTouchManager::Awake() {
    Setup();
}

void UserTouchManager::OnDestroy() {
    // A newer instance may have published itself already; its handle must survive this one's end.
    if (_this.get() == this) _this.reset();
}

void UserTouchManager::Setup() {
    _this = this;
    // Each call publishes the instance, but the layout is applied once, so a repeated call does
    // not throw away unsaved edits.
    if (initialised_) return;
    initialised_ = true;
    InitTouch();
}

// --- Placements ------------------------------------------------------------------------

TouchPlacement UserTouchManager::DefaultOf(size_t index) const {
    RectTransform* control = Touchs[index].get();
    auto* item = control ? control->gameObject()->GetComponent<UserTouchItem>() : nullptr;
    const std::string data = item ? item->data : "0,0,0,0";
    if (std::optional<TouchPlacement> p = ParseTouchPlacement(data)) return *p;
    // The control cannot be null here: a null one gets "0,0,0,0" above, which parses and returns
    // early.
    engine::LogWarning("touch layout: the default placement '" + data + "' of " +
                       control->gameObject()->name() + " cannot be read");
    return TouchPlacement{control->anchoredPosition().x, control->anchoredPosition().y, 1, 1};
}

TouchPlacement UserTouchManager::StoredOffset(size_t index) const {
    // The entry must be live; InitTouch skips the empty ones before calling this.
    const std::string& name = Touchs[index]->gameObject()->name();
    const std::string record = rec::TouchRecord(name);
    const std::string text = engine::Prefs::GetString(record, std::string(rec::kTouchDefault));
    std::optional<TouchPlacement> offset = ParseTouchPlacement(text);
    if (!offset) {
        engine::LogWarning("touch layout: " + record + " '" + text + "' is not four numbers; " + name +
                           " stays at its default place");
        // Zero offset with full size and opacity: the last two numbers of a record are final
        // values, not differences from the default.
        return TouchPlacement{0, 0, 1, 1};
    }
    // Only the copy in memory is corrected; the stored record keeps its text until the next Save.
    if (ClampTouchLook(*offset))
        engine::LogWarning("touch layout: " + record + " '" + text +
                           "' has a size or opacity out of range; " + name + " shows at " +
                           TouchRecordText(*offset));
    return *offset;
}

void UserTouchManager::Place(size_t index, const TouchPlacement& placement) {
    RectTransform* control = Touchs[index].get();
    control->set_anchoredPosition({placement.x, placement.y});
    control->transform()->set_localScale({placement.scale, placement.scale, placement.scale});
    // A control without a paired canvas group still gets its position and scale; its opacity is
    // left alone.
    if (index < TouchsAlps.size() && TouchsAlps[index]) TouchsAlps[index]->alpha = placement.alpha;
}

TouchPlacement UserTouchManager::Placement(size_t index) const {
    RectTransform* control = index < Touchs.size() ? Touchs[index].get() : nullptr;
    if (!control) return {};
    // A control without a canvas group counts as fully opaque, so Save records 1.00 for it.
    const float alpha = index < TouchsAlps.size() && TouchsAlps[index] ? TouchsAlps[index]->alpha : 1.0f;
    return TouchPlacement{control->anchoredPosition().x, control->anchoredPosition().y,
                          control->transform()->localScale().x, alpha};
}

// The control's centre is kept inside its parent's rectangle (the screen).
void UserTouchManager::KeepOnScreen(size_t index) {
    RectTransform* control = Touchs[index].get();
    RectTransform* parent = control->parentRect();
    if (!parent) return;
    // Place has just changed the anchored position, so the layout is brought up to date before the
    // world bounds are measured.
    control->ApplyLayoutChain();
    const engine::ui::Rect screen = parent->WorldBounds();
    const engine::Vector2 centre = control->WorldBounds().center();
    // Only the centre is limited, so up to half of a control may still hang over the edge.
    const engine::Vector2 inside{std::clamp(centre.x, screen.xMin(), screen.xMax()),
                                 std::clamp(centre.y, screen.yMin(), screen.yMax())};
    if (inside.x == centre.x && inside.y == centre.y) return;
    // The bounds are in world units, the anchored position in the parent's. With a right edge at
    // 1920, a centre at 2000 and a parent scale of 2, the move is -80 / 2 = -40. The x scale
    // serves both axes, so the parent must be scaled evenly.
    const float scale = parent->transform()->lossyScale().x;
    const engine::Vector2 move{(inside.x - centre.x) / scale, (inside.y - centre.y) / scale};
    control->set_anchoredPosition(control->anchoredPosition() + move);
    engine::LogWarning("touch layout: " + control->gameObject()->name() +
                       " would lie off screen; moved back inside it");
}

void UserTouchManager::InitTouch() {
    for (size_t i = 0; i < Touchs.size(); ++i) {
        if (!Touchs[i]) continue;
        const TouchPlacement base = DefaultOf(i);
        const TouchPlacement offset = StoredOffset(i);
        // Positions add up, while scale and opacity come from the record alone. A default of
        // "-200,150,1,1" with the record "12.35,0.00,1.50,1.00" puts the control at -187.65, 150
        // with scale 1.5.
        Place(i, TouchPlacement{base.x + offset.x, base.y + offset.y, offset.scale, offset.alpha});
        KeepOnScreen(i);
    }
}

int UserTouchManager::FindIndex(std::string_view n) const {
    // The first match wins, so two controls of one name would share the first one's index; names
    // in the list need to be unique.
    for (size_t i = 0; i < Touchs.size(); ++i)
        if (Touchs[i] && Touchs[i]->gameObject()->name() == n) return static_cast<int>(i);
    return -1;
}

// --- Edit mode -----------------------------------------------------------------------------

bool UserTouchManager::Editing() const {
    // Save turns off both the component and its object, and OpenPanel turns both on again.
    return gameObject()->activeInHierarchy() && enabled();
}

Transform* UserTouchManager::JoystickArea() const {
    // Once detached, the area is no longer found under the joystick, so the remembered handle
    // comes first.
    if (joystickArea_) return joystickArea_.get();
    return UITouchs ? UITouchs->Find("MoveJoystck/Joystick area") : nullptr;
}

void UserTouchManager::ShowTouchPad(bool shown) {
    if (Transform* pad = UITouchs ? UITouchs->Find("TouchPad") : nullptr) pad->gameObject()->SetActive(shown);
}

// The joystick's touch area comes off the joystick, so that the joystick itself can be moved.
void UserTouchManager::DetachJoystickArea() {
    Transform* area = JoystickArea();
    if (!area) return;
    // The handle and the anchored position are taken before the parent changes, because
    // ReattachJoystickArea needs both to put the area back.
    joystickArea_ = area;
    if (auto* rect = area->gameObject()->GetComponent<RectTransform>())
        joystickAreaPosition_ = rect->anchoredPosition();
    area->gameObject()->SetActive(false);
    area->SetParent(UITouchs.get());
}

void UserTouchManager::ReattachJoystickArea() {
    Transform* area = JoystickArea();
    Transform* stick = UITouchs ? UITouchs->Find("MoveJoystck") : nullptr;
    if (!area) return;
    area->gameObject()->SetActive(true);
    if (stick) {
        // The saved position was measured under the joystick, so it is set only after the area is
        // its child again.
        area->SetParent(stick, false);
        area->SetAsFirstSibling();
        if (auto* rect = area->gameObject()->GetComponent<RectTransform>())
            rect->set_anchoredPosition(joystickAreaPosition_);
    }
}

void UserTouchManager::ShowMenu(bool shown) {
    // The menu is looked up by name next to UITouchs, under their common parent.
    Transform* hud = UITouchs ? UITouchs->parent() : nullptr;
    if (Transform* menu = hud ? hud->Find("EcsUI") : nullptr) menu->gameObject()->SetActive(shown);
}

void UserTouchManager::OpenPanel() {
    ShowTouchPad(false);
    DetachJoystickArea();
    // The lock panel stays up until a control is selected; Select hides it.
    Show(LockPanel.get(), true);
    set_enabled(true);
    gameObject()->SetActive(true);
    Show(background.get(), true);
    ShowMenu(false);
    if (SoldierLink* link = UserLink()) link->SetEditing(true);
}

void UserTouchManager::Tap(RectTransform* control) {
    // Controls missing from Touchs are refused, since Save would write no record for them.
    if (!control || !Editing() || FindIndex(control->gameObject()->name()) < 0) return;
    FrontTouch = control;
    Select();
}

void UserTouchManager::Select() {
    RectTransform* control = FrontTouch.get();
    if (!control) return;
    Show(LockPanel.get(), false);
    if (RectTransform* frame = SelectUI.get()) {
        // The frame copies local values, so it fits the control only if both sit in the same
        // parent space.
        frame->set_sizeDelta(control->sizeDelta());
        frame->transform()->set_localPosition(control->transform()->localPosition());
        frame->transform()->set_localScale(control->transform()->localScale());
    }
    // The inverse of SetSize: a scale of 1.5 shows as 0.5. Setting it without notification keeps a
    // mere selection from counting as an edit.
    if (sliderSize) sliderSize->SetValueWithoutNotify(control->transform()->localScale().x / 3.0f);
    const int index = FindIndex(control->gameObject()->name());
    if (sliderAlp && index >= 0)
        sliderAlp->SetValueWithoutNotify(Placement(static_cast<size_t>(index)).alpha);
}

void UserTouchManager::MoveBy(int dx, int dy) {
    RectTransform* control = FrontTouch.get();
    if (!control) return;
    const float speed = sliderSpeed ? sliderSpeed->value() : 1.0f;
    // A step is scaled by frame time: MoveSpeed 200, slider 0.5 and a frame of 0.02 s give 2
    // units. The step follows the control's own right and up axes.
    const float d = MoveSpeed * speed * engine::Time::deltaTime;
    Transform* t = control->transform();
    t->set_position(t->position() + t->right() * (d * static_cast<float>(dx)) +
                    t->up() * (d * static_cast<float>(dy)));
    FollowSelection();
}

void UserTouchManager::DragBy(engine::Vector2 screenDelta) {
    RectTransform* control = FrontTouch.get();
    if (!control) return;
    Transform* t = control->transform();
    // The pixel delta is added to the world position unscaled, so one world unit counts as one
    // pixel here; MoveSpeed and the speed slider have no part in it.
    t->set_position(t->position() + engine::Vector3{screenDelta.x, screenDelta.y, 0.0f});
    FollowSelection();
}

void UserTouchManager::FollowSelection() {
    RectTransform* control = FrontTouch.get();
    if (control && SelectUI) SelectUI->transform()->set_localPosition(control->transform()->localPosition());
}

void UserTouchManager::Update() {
    FollowSelection();
}

void UserTouchManager::SetSize() {
    RectTransform* control = FrontTouch.get();
    if (!control || !sliderSize) return;
    // The slider runs as a share of the largest scale: 0.5 gives 1.5 and 1 gives 3.
    const float s = 3.0f * sliderSize->value();
    control->transform()->set_localScale({s, s, s});
    if (SelectUI) SelectUI->transform()->set_localScale({s, s, s});
}

void UserTouchManager::SetAlp() {
    RectTransform* control = FrontTouch.get();
    if (!control || !sliderAlp) return;
    const int index = FindIndex(control->gameObject()->name());
    if (index >= 0 && static_cast<size_t>(index) < TouchsAlps.size() &&
        TouchsAlps[static_cast<size_t>(index)])
        TouchsAlps[static_cast<size_t>(index)]->alpha = sliderAlp->value();
}

void UserTouchManager::ResAll() {
    online::Server::Ensure().ResTouch();
    // Unlike InitTouch, this takes scale and opacity from the default placement too.
    for (size_t i = 0; i < Touchs.size(); ++i)
        if (Touchs[i]) Place(i, DefaultOf(i));
    FollowSelection();
}

void UserTouchManager::Save() {
    engine::Time::timeScale = 1.0f;
    set_enabled(false);
    {
        // The inner block ends the transaction once all records are set, before the HUD is put
        // back.
        engine::PrefsTransaction layout;
        for (size_t i = 0; i < Touchs.size(); ++i) {
            if (!Touchs[i]) continue;
            const TouchPlacement base = DefaultOf(i);
            const TouchPlacement now = Placement(i);
            // Mirrors InitTouch: a control at x -187.65 with a default of -200 stores 12.35, while
            // scale and opacity are stored as they are.
            engine::Prefs::SetString(rec::TouchRecord(Touchs[i]->gameObject()->name()),
                                     TouchRecordText({now.x - base.x, now.y - base.y, now.scale, now.alpha}));
        }
    }
    // From here on the steps of OpenPanel are undone: the soldier, the touch pad and the joystick
    // area return before the editor hides itself.
    if (SoldierLink* link = UserLink()) link->SetEditing(false);
    ShowTouchPad(true);
    ReattachJoystickArea();
    gameObject()->SetActive(false);
    // The frame is parked far away, but FrontTouch keeps its control, so Update moves the frame
    // back to it once the editor runs again.
    if (SelectUI) SelectUI->transform()->set_localPosition({9999.0f, 9999.0f, 0.0f});
    Show(background.get(), false);
    if (Option* option = Option::_this.get()) option->Cancel();
}

}  // namespace settings
