/*
 * Passes presses and drags on a touch control to the layout editor while that editor is shown. A
 * press asks to select the control.
 */
#include "settings/touch/user_touch_item.h"

#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"
#include "engine/ui/rect_transform.h"
#include "settings/touch/user_touch_manager.h"

namespace settings {

namespace {

UserTouchManager* EditorShown() {
    UserTouchManager* editor = UserTouchManager::_this.get();
    return editor && editor->Editing() ? editor : nullptr;
}

}  // namespace

void UserTouchItem::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext&) {
    data = engine::ReadString(fields, "data", data);
}

void UserTouchItem::OnPointerDown(const engine::PointerEventData&) {
    if (UserTouchManager* editor = EditorShown())
        editor->Tap(gameObject()->GetComponent<engine::ui::RectTransform>());
}

void UserTouchItem::OnDrag(const engine::PointerEventData& e) {
    UserTouchManager* editor = EditorShown();
    // Tap can refuse a control that is not in the editor's list, so a drag moves only the control
    // that is actually selected.
    if (editor && editor->FrontTouch.get() == gameObject()->GetComponent<engine::ui::RectTransform>())
        editor->DragBy(e.delta);
}

}  // namespace settings
