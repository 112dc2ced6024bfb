#pragma once
// The touch-layout editor. From the in-match menu the user opens it, taps a control to select it,
// moves it with the four direction buttons (or drags it), changes its size and opacity with two
// sliders, and saves; the layout is one record per control, "Touch_" + name. The match session
// runs the creation step on the HUD panel when the match starts, so the stored layout applies even
// while the editor stays hidden.
//
// A record that cannot be read places its control at the default (one log line); a scale or an
// opacity outside what the sliders give is moved into their range, and a control that would lie
// off screen is moved back inside it (one log line each).
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "settings/touch/touch_layout.h"

namespace settings {

class UserTouchManager final : public engine::ComponentT<UserTouchManager> {
  public:
    static inline engine::Handle<UserTouchManager> _this;

    float MoveSpeed = 1.0f;
    std::vector<engine::Handle<engine::ui::RectTransform>> Touchs;
    std::vector<engine::Handle<engine::ui::CanvasGroup>> TouchsAlps;
    engine::Handle<engine::ui::RectTransform> FrontTouch;
    engine::Handle<engine::ui::RectTransform> SelectUI;
    engine::Handle<engine::GameObject> background;
    engine::Handle<engine::ui::Slider> sliderSize, sliderSpeed, sliderAlp;
    engine::Handle<engine::Transform> UITouchs;
    engine::Handle<engine::GameObject> LockPanel;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The creation step: publish the instance, then apply the stored layout (once).
    void Setup();
    void InitTouch();
    void OpenPanel();
    // A tap on a control while the editor is shown.
    void Tap(engine::ui::RectTransform* control);
    void Select();
    void Move_Up() { MoveBy(0, +1); }
    void Move_Down() { MoveBy(0, -1); }
    void Move_Left() { MoveBy(-1, 0); }
    void Move_Rigth() { MoveBy(+1, 0); }
    // Moves the selected control by screen pixels (a drag).
    void DragBy(engine::Vector2 screenDelta);
    void SetSize();
    void SetAlp();
    int FindIndex(std::string_view n) const;
    void ResAll();
    void Save();

    bool Editing() const;
    // The placement a control is shown at now.
    TouchPlacement Placement(size_t index) const;

    // Fields: "MoveSpeed"; "Touchs", "TouchsAlps" (lists of paths); "SelectUI", "background",
    // "sliderSize", "sliderSpeed", "sliderAlp", "UITouchs", "LockPanel" (paths).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    TouchPlacement DefaultOf(size_t index) const;
    TouchPlacement StoredOffset(size_t index) const;
    void Place(size_t index, const TouchPlacement& placement);
    void KeepOnScreen(size_t index);
    void MoveBy(int dx, int dy);
    void FollowSelection();
    engine::Transform* JoystickArea() const;
    void ShowTouchPad(bool shown);
    void DetachJoystickArea();
    void ReattachJoystickArea();
    void ShowMenu(bool shown);

    bool initialised_ = false;
    engine::Handle<engine::Transform> joystickArea_;
    engine::Vector2 joystickAreaPosition_;
};

}  // namespace settings
