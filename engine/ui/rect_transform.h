#pragma once
// Rectangles of interface objects, laid out against their parent's rectangle the way a component
// engine's RectTransform does:
//   size          = (anchorMax - anchorMin) * parentSize + sizeDelta
//   localPosition = parentRectMin + lerp(anchorMin, anchorMax, pivot) * parentSize + anchoredPosition
// where parentRectMin = -parentPivot * parentSize. The object's Transform carries the result (its
// local position), so rotation and scale come from the Transform, and world space under a
// screen-space canvas is screen pixels (origin bottom-left, y up).
//
// The anchored position is what stays put when the parent's size changes. Code that moves the
// Transform itself (set_localPosition, set_position) moves the anchored position with it.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace engine::ui {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 size() const { return {width, height}; }
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

class RectTransform final : public ComponentT<RectTransform> {
  public:
    enum class Axis { Horizontal, Vertical };

    RectTransform();
    RectTransform(const RectTransform& other);
    ~RectTransform() override;

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 anchoredPosition() const;
    void set_anchorMin(Vector2 v);
    void set_anchorMax(Vector2 v);
    void set_pivot(Vector2 v);
    void set_sizeDelta(Vector2 v);
    void set_anchoredPosition(Vector2 v);
    // Stretches to fill the parent with the given insets (left, bottom) and (right, top).
    void StretchToParent(Vector2 offsetMin = {}, Vector2 offsetMax = {});
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // The rectangle in the object's own local space (its pivot at the origin).
    Rect rect() const;
    // Corners in world space (screen pixels): bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 corners[4]) const;
    // The axis-aligned bounds of the world corners.
    Rect WorldBounds() const;
    // Whether a screen point lies inside the (possibly rotated) rectangle.
    bool ContainsScreenPoint(Vector2 screen) const;
    // A screen point in the rectangle's local space (false when the rectangle is degenerate).
    bool ScreenPointToLocal(Vector2 screen, Vector2& local) const;

    // The parent's rectangle (null when the parent has none).
    RectTransform* parentRect() const;
    // Writes the Transform's local position from the anchored position (taking up any move made to
    // the Transform since the last write first). The layout pass calls it parent first.
    void ApplyLayout();
    // ApplyLayout for every ancestor rectangle, top first, then this one.
    void ApplyLayoutChain();

    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
    void Serialize(nlohmann::json& fields) const override;

  private:
    Vector2 AnchorReference() const;
    void Adopt() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100.0f, 100.0f};
    mutable Vector2 anchored_;
    mutable Vector2 written_;
    mutable bool hasWritten_ = false;
    mutable const Transform* parentSeen_ = nullptr;
    mutable Handle<RectTransform> parentRect_;
};

// Moves on whenever a rectangle's size, anchors or pivot change, or a rectangle comes or goes:
// with the hierarchy version and the screen it tells whether a layout pass could move anything.
uint64_t LayoutVersion();

// The rectangle of an object, added when it has none.
RectTransform* RequireRect(GameObject* go);

}  // namespace engine::ui
