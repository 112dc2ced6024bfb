/*
 * Scrolls a content rectangle behind a view by changing the content's anchored position. Drag and
 * wheel handlers move it at once, while UiTick adds spring-back and inertia, tracks the drag speed
 * and reports movement. Both rectangles are compared in the view's local space, and
 * CalculateOffset tells how far the content would have to shift to cover the view again. Moves
 * pass through SetContentPosition, which holds a disabled axis still.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

namespace {

// Turns the distance pulled past an edge into a smaller visible stretch that approaches viewSize
// but does not reach it. Pulling 100 past the edge of a view of 200 gives (1 - 1 / 1.275) * 200,
// about 43. The sign follows the pull.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           Mathf::Sign(overStretching);
}

// Moves current towards target like a critically damped spring, with velocity carried from call to
// call by the caller. The polynomial in e approximates exponential decay. It divides by dt in one
// branch, so dt must be above zero.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step has passed the target. The value then stops exactly there with zero
    // velocity, so the spring does not swing back.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = (out - target) / dt;
    }
    return out;
}

float Axis(Vector2 v, int i) {
    return i == 0 ? v.x : v.y;
}
void SetAxis(Vector2& v, int i, float f) {
    (i == 0 ? v.x : v.y) = f;
}

}  // namespace

RectTransform* ScrollRect::View() const {
    // Without a viewport of its own, the component's own rectangle serves as the view.
    if (RectTransform* v = viewport.get()) return v;
    return GetComponent<RectTransform>();
}

void ScrollRect::Awake() {
    RequireRect(gameObject());
}

void ScrollRect::EnsureMask() {
    RectTransform* v = View();
    if (v && !v->gameObject()->GetComponent<RectMask2D>()) v->gameObject()->AddComponent<RectMask2D>();
}

void ScrollRect::OnEnable() {
    EnsureMask();
    RegisterTicker(this);
}

void ScrollRect::OnDisable() {
    UnregisterTicker(this);
    // A drag or a glide cut off by disabling must not continue when the component is enabled
    // again.
    dragging_ = false;
    velocity = {};
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    RectTransform* v = View();
    if (!v) return {};
    Rect r = v->rect();
    return {{r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}};
}

// Converts the content's world corners into the view's space, so scale and rotation are included.
// The huge starting values give way to the first corner that converts.
ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* c = content.get();
    RectTransform* v = View();
    if (!c || !v) return {};
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    Bounds b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
    for (const Vector3& w : corners) {
        Vector2 l;
        if (!v->ScreenPointToLocal({w.x, w.y}, l)) continue;
        b.min = {std::min(b.min.x, l.x), std::min(b.min.y, l.y)};
        b.max = {std::max(b.max.x, l.x), std::max(b.max.y, l.y)};
    }
    // Content smaller than the view sits where its pivot puts it.
    Bounds view = ViewBounds();
    Vector2 size = b.size(), vs = view.size(), pivot = c->pivot();
    for (int i = 0; i < 2; ++i) {
        float excess = Axis(vs, i) - Axis(size, i);
        // Widens the bounds to the view's size so that small content counts as filling it. For a
        // view from -100 to 100 and content from 0 to 100 with its pivot at the top, shift is 50,
        // the centre becomes 0 and the bounds become -100 to 100, so no correction is asked for.
        if (excess > 0) {
            float shift = excess * (Axis(pivot, i) - 0.5f);
            float centre = (Axis(b.min, i) + Axis(b.max, i)) * 0.5f - shift;
            SetAxis(b.min, i, centre - Axis(vs, i) * 0.5f);
            SetAxis(b.max, i, centre + Axis(vs, i) * 0.5f);
        }
    }
    return b;
}

// The correction that would be needed after moving the content by delta. With a view from -100 to
// 100 and content from -300 to 80, the upper edge falls 20 short and the result is 20. The small
// tolerance keeps rounding errors from causing endless corrections.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted || !content) return offset;
    Bounds view = ViewBounds(), b = ContentBounds();
    const bool axes[2] = {horizontal, vertical};
    for (int i = 0; i < 2; ++i) {
        if (!axes[i]) continue;
        float lo = Axis(b.min, i) + Axis(delta, i), hi = Axis(b.max, i) + Axis(delta, i);
        if (lo > Axis(view.min, i) + 0.001f)
            SetAxis(offset, i, Axis(view.min, i) - lo);
        else if (hi < Axis(view.max, i) - 0.001f)
            SetAxis(offset, i, Axis(view.max, i) - hi);
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vector2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 now = c->anchoredPosition();
    if (!horizontal) p.x = now.x;
    if (!vertical) p.y = now.y;
    // An unchanged position is not written again.
    if (p != now) c->set_anchoredPosition(p);
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    RectTransform* v = View();
    if (!content || !v || !v->ScreenPointToLocal(e.position, pointerStart_)) return;
    // OnDrag measures from this pair of starting points and not from event to event, so errors do
    // not add up and the content stays under the pointer.
    contentStart_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    RectTransform* v = View();
    Vector2 local;
    if (!dragging_ || !content || !v || !v->ScreenPointToLocal(e.position, local)) return;
    Vector2 pos = contentStart_ + (local - pointerStart_);
    Vector2 offset = CalculateOffset(pos - content->anchoredPosition());
    // Puts the content back at the edge first. Elastic movement then lets part of the pull
    // through: 100 too far in a view of 200 ends about 43 past the edge.
    pos += offset;
    if (movementType == MovementType::Elastic) {
        Bounds view = ViewBounds();
        if (offset.x != 0) pos.x -= RubberDelta(offset.x, view.size().x);
        if (offset.y != 0) pos.y -= RubberDelta(offset.y, view.size().y);
    }
    SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
    dragging_ = false;
}

void ScrollRect::OnScroll(const PointerEventData& e) {
    if (!content) return;
    Vector2 delta = e.scrollDelta;
    delta.y = -delta.y;  // wheel up shows what lies above
    if (vertical && !horizontal) {
        // A view that scrolls one way uses whichever wheel axis moved more, so a sideways wheel
        // also scrolls a vertical list.
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 pos = content->anchoredPosition() + delta * scrollSensitivity;
    // Clamped content is stopped at once; elastic content may overshoot here and is drawn back by
    // UiTick.
    if (movementType == MovementType::Clamped) pos += CalculateOffset(pos - content->anchoredPosition());
    scrolling_ = true;
    SetContentPosition(pos);
}

// The order matters: the content moves first, then the drag speed is taken against the previous
// position, and only then is that position replaced.
void ScrollRect::UiTick(float dt) {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 offset = CalculateOffset({});
    if (!dragging_ && dt > 0 && (offset != Vector2{} || velocity != Vector2{})) {
        Vector2 pos = c->anchoredPosition();
        for (int i = 0; i < 2; ++i) {
            if (movementType == MovementType::Elastic && Axis(offset, i) != 0) {
                float speed = Axis(velocity, i);
                // In a tick that follows wheel input the spring is three times slower, so it does
                // not fight the wheel.
                float smooth = scrolling_ ? elasticity * 3.0f : elasticity;
                SetAxis(pos, i, SmoothDamp(Axis(pos, i), Axis(pos, i) + Axis(offset, i), speed, smooth, dt));
                if (std::fabs(speed) < 1) speed = 0;
                SetAxis(velocity, i, speed);
            } else if (inertia) {
                // decelerationRate is the share of speed left after one second, and the power
                // makes it independent of the frame rate. At a rate of 0.25, a speed of 1000 falls
                // to 500 after half a second. Speeds below 1 are cut to zero so the glide ends.
                float v = Axis(velocity, i) * std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                SetAxis(velocity, i, v);
                SetAxis(pos, i, Axis(pos, i) + v * dt);
            } else {
                SetAxis(velocity, i, 0);
            }
        }
        if (movementType == MovementType::Clamped) pos += CalculateOffset(pos - c->anchoredPosition());
        SetContentPosition(pos);
    }
    if (dragging_ && inertia && dt > 0 && havePrev_) {
        Vector2 v = (c->anchoredPosition() - prevPosition_) / dt;
        // Blends in the new speed bit by bit: a tick of 0.02 seconds counts for a fifth. The
        // result outlasts the drag and becomes the starting speed of the glide.
        velocity = Vector2::Lerp(velocity, v, dt * 10);
    }
    Vector2 now = c->anchoredPosition();
    // Comparing with the previous tick catches a move from any source and reports it at most once
    // per tick. The first tick has nothing to compare with and reports nothing.
    bool moved = havePrev_ && now != prevPosition_;
    prevPosition_ = now;
    havePrev_ = true;
    scrolling_ = false;
    if (moved) onValueChanged.Invoke(normalizedPosition());
}

// 0 means the lower or left edges meet, 1 the upper or right ones. A view from -100 to 100 over
// content from -300 to 100 has a range of 200 and gives 200 / 200 = 1. Without room to scroll the
// answer is either 0 or 1.
Vector2 ScrollRect::normalizedPosition() const {
    Bounds view = ViewBounds(), b = ContentBounds();
    Vector2 out;
    for (int i = 0; i < 2; ++i) {
        float range = Axis(b.size(), i) - Axis(view.size(), i);
        if (range <= 0.0001f) {
            SetAxis(out, i, Axis(view.min, i) > Axis(b.min, i) ? 1.0f : 0.0f);
            continue;
        }
        SetAxis(out, i, (Axis(view.min, i) - Axis(b.min, i)) / range);
    }
    return out;
}

void ScrollRect::set_normalizedPosition(Vector2 v) {
    set_horizontalNormalizedPosition(v.x);
    set_verticalNormalizedPosition(v.y);
}

void ScrollRect::set_horizontalNormalizedPosition(float v) {
    RectTransform* c = content.get();
    if (!c) return;
    Bounds view = ViewBounds(), b = ContentBounds();
    float range = b.size().x - view.size().x;
    // Where the content's left edge has to be: with the view starting at -100 and a range of 200,
    // a value of 0.25 gives -150.
    float target = view.min.x - v * range;
    Vector2 p = c->anchoredPosition();
    p.x += target - b.min.x;
    bool saved = horizontal;
    // SetContentPosition would undo the change on a disabled axis, so the axis is switched on for
    // this one call. Zeroing the velocity keeps an old glide from carrying the content away again.
    horizontal = true;
    SetContentPosition(p);
    horizontal = saved;
    velocity.x = 0;
}

void ScrollRect::set_verticalNormalizedPosition(float v) {
    RectTransform* c = content.get();
    if (!c) return;
    Bounds view = ViewBounds(), b = ContentBounds();
    float range = b.size().y - view.size().y;
    float target = view.min.y - v * range;
    Vector2 p = c->anchoredPosition();
    p.y += target - b.min.y;
    bool saved = vertical;
    vertical = true;
    SetContentPosition(p);
    vertical = saved;
    velocity.y = 0;
}

void ScrollRect::Deserialize(const nlohmann::json& f, SceneLoadContext& ctx) {
    ReadReference(f, "content", ctx, gameObject(), content);
    ReadReference(f, "viewport", ctx, gameObject(), viewport);
    horizontal = ReadBool(f, "horizontal", horizontal);
    vertical = ReadBool(f, "vertical", vertical);
    // The names have to follow the order of MovementType, since the result is cast to it.
    movementType = static_cast<MovementType>(
        ReadEnum(f, "movementType", {"Unrestricted", "Elastic", "Clamped"}, static_cast<int>(movementType)));
    elasticity = ReadFloat(f, "elasticity", elasticity);
    inertia = ReadBool(f, "inertia", inertia);
    decelerationRate = ReadFloat(f, "decelerationRate", decelerationRate);
    scrollSensitivity = ReadFloat(f, "scrollSensitivity", scrollSensitivity);
    onValueChanged.persistent = ReadPersistentCalls(f, "onValueChanged", ctx, gameObject());
}

// Points a clone at its own content and viewport where these were cloned with it, so that it does
// not scroll the original's.
void ScrollRect::RemapReferences(const CloneMap& map) {
    map.Remap(content);
    map.Remap(viewport);
    RemapCalls(onValueChanged.persistent, map);
}

}  // namespace engine::ui
