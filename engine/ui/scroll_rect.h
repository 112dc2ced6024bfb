#pragma once
// A scrolling view: its content moves under a viewport by dragging and by the mouse wheel, with
// an elastic or clamped edge and inertia. The viewport clips what lies outside it (a RectMask2D is
// added to it when it has none).
#include "engine/core/component.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace engine::ui {

class ScrollRect final : public ComponentT<ScrollRect>, public PointerReceiver, public UiTicker {
  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Handle<RectTransform> content;
    Handle<RectTransform> viewport;  // own rectangle when not set
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 30.0f;  // interface units per wheel notch
    Vector2 velocity;
    Event<Vector2> onValueChanged;

    // 0 at the left / bottom of the content, 1 at the right / top.
    Vector2 normalizedPosition() const;
    void set_normalizedPosition(Vector2 v);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void set_verticalNormalizedPosition(float v);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void set_horizontalNormalizedPosition(float v);
    void StopMovement() { velocity = {}; }
    bool isDragging() const { return dragging_; }

    unsigned PointerEventMask() const override { return kDrag | kScroll; }
    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void OnScroll(const PointerEventData& e) override;
    void UiTick(float dt) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void RemapReferences(const CloneMap& map) override;

  private:
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
    };
    RectTransform* View() const;
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentPosition(Vector2 p);
    void EnsureMask();

    bool dragging_ = false;
    bool scrolling_ = false;
    Vector2 pointerStart_, contentStart_, prevPosition_;
    bool havePrev_ = false;
};

}  // namespace engine::ui
