/*
 * Keeps two descriptions of a rectangle's place in step: the anchored position stored here and the
 * local position in the Transform. Adopt carries outside moves from the Transform into the
 * anchored position, and ApplyLayout writes the anchored position back. Setters therefore call
 * Adopt, change their field, then call ApplyLayout. Sizes are not stored but worked out through
 * the chain of parents on each request. Queries in world or screen space apply the layout chain
 * first.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"
#include "engine/ui/ui_render.h"

namespace engine::ui {

namespace {
Vector2 Lerp2(Vector2 a, Vector2 b, Vector2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}
Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}
// A function-local static exists from its first use, so rectangles built during static
// initialisation can be counted too.
uint64_t& Version() {
    static uint64_t v = 0;
    return v;
}
}  // namespace

uint64_t LayoutVersion() {
    return Version();
}

RectTransform::RectTransform() {
    ++Version();
}

// The cached parent is left out, so the copy looks up its own. written_ goes along with anchored_,
// as Adopt needs the pair to tell whether the Transform has moved.
RectTransform::RectTransform(const RectTransform& o)
    : ComponentT<RectTransform>(o),
      anchorMin_(o.anchorMin_),
      anchorMax_(o.anchorMax_),
      pivot_(o.pivot_),
      sizeDelta_(o.sizeDelta_),
      anchored_(o.anchored_),
      written_(o.written_),
      hasWritten_(o.hasWritten_) {
    ++Version();
}

RectTransform::~RectTransform() {
    ++Version();
}

RectTransform* RectTransform::parentRect() const {
    Transform* t = transform();
    if (!t || !t->parent()) return nullptr;
    const Transform* parent = t->parent();
    RectTransform* r = parentRect_.get();
    // The cache holds only while the parent is the same and the remembered rectangle is alive and
    // on that parent's object. A missing rectangle is looked up again on each call, so one added
    // to the parent later is found.
    if (parent == parentSeen_ && r && r->gameObject() == parent->gameObject()) return r;
    r = parent->gameObject()->GetComponent<RectTransform>();
    parentSeen_ = parent;
    parentRect_ = r;
    return r;
}

// With a parent 800 wide, anchors at 0.25 and 0.75 and a sizeDelta of 20, the width is 400 + 20 =
// 420; a pivot of 0.5 puts x at -210. Without a parent rectangle the size is just sizeDelta.
Rect RectTransform::rect() const {
    Vector2 size = sizeDelta_;
    if (const RectTransform* p = parentRect()) {
        Vector2 ps = p->rect().size();
        size = Mul(anchorMax_ - anchorMin_, ps) + sizeDelta_;
    }
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// The point in the parent's space that the anchored position counts from. For a parent spanning
// -400 to 400, anchors 0 and 1 and a pivot of 0.25 give -200. Without a parent rectangle it is
// zero, so anchored and local position are equal.
Vector2 RectTransform::AnchorReference() const {
    const RectTransform* p = parentRect();
    if (!p) return {};
    Rect pr = p->rect();
    Vector2 t = Lerp2(anchorMin_, anchorMax_, pivot_);
    return {pr.x + t.x * pr.width, pr.y + t.y * pr.height};
}

void RectTransform::Adopt() const {
    Transform* t = transform();
    if (!t) return;
    Vector2 local{t->localPosition().x, t->localPosition().y};
    // A Transform still at the last written position was not moved from outside, so the anchored
    // position stands even if the parent has since changed size. Any other position is taken as a
    // move and converted.
    if (hasWritten_ && local == written_) return;
    anchored_ = local - AnchorReference();
    written_ = local;
    hasWritten_ = true;
}

void RectTransform::ApplyLayout() {
    Transform* t = transform();
    if (!t) return;
    Adopt();
    Vector2 local = AnchorReference() + anchored_;
    Vector3 lp = t->localPosition();
    // Writes only on a real difference, and leaves z as it was.
    if (lp.x != local.x || lp.y != local.y) t->set_localPosition({local.x, local.y, lp.z});
    written_ = local;
    hasWritten_ = true;
}

void RectTransform::ApplyLayoutChain() {
    std::vector<RectTransform*> chain;
    // The climb ends at the first ancestor without a rectangle.
    for (RectTransform* r = this; r; r = r->parentRect()) chain.push_back(r);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->ApplyLayout();
}

Vector2 RectTransform::anchoredPosition() const {
    Adopt();
    return anchored_;
}

void RectTransform::set_anchoredPosition(Vector2 v) {
    // Without this, an earlier outside move would still be pending, and the Adopt inside
    // ApplyLayout would replace the new value with it. The layout version stays put, as no size
    // changes and the Transform is written right here.
    Adopt();
    anchored_ = v;
    ApplyLayout();
}

void RectTransform::set_anchorMin(Vector2 v) {
    // Has to come before the anchor changes, because converting an outside move needs the
    // reference point of the old anchors. The same holds for the other anchor, the pivot and the
    // size.
    Adopt();
    if (!(anchorMin_ == v)) ++Version();
    anchorMin_ = v;
    ApplyLayout();
}

void RectTransform::set_anchorMax(Vector2 v) {
    Adopt();
    if (!(anchorMax_ == v)) ++Version();
    anchorMax_ = v;
    ApplyLayout();
}

void RectTransform::set_pivot(Vector2 v) {
    Adopt();
    if (!(pivot_ == v)) ++Version();
    pivot_ = v;
    ApplyLayout();
}

void RectTransform::set_sizeDelta(Vector2 v) {
    Adopt();
    if (!(sizeDelta_ == v)) ++Version();
    sizeDelta_ = v;
    ApplyLayout();
}

// The lower-left corner relative to the lower-left anchor. An anchored position of 10, a sizeDelta
// of 100 and a pivot of 0.5 give -40 here and 60 for offsetMax.
Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - Mul(sizeDelta_, pivot_);
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + Mul(sizeDelta_, Vector2{1, 1} - pivot_);
}

void RectTransform::StretchToParent(Vector2 offMin, Vector2 offMax) {
    Adopt();
    ++Version();
    anchorMin_ = {0, 0};
    anchorMax_ = {1, 1};
    // Reverses the offset formulas: offsets of 10 and -10 give a sizeDelta of -20 and, with a
    // centred pivot, an anchored position of 0.
    sizeDelta_ = offMax - offMin;
    anchored_ = offMin + Mul(sizeDelta_, pivot_);
    ApplyLayout();
}

// Solves the size formula for sizeDelta. For a size of 300 under a parent 800 wide with anchors
// 0.25 and 0.75, it becomes 300 - 400 = -100.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Adopt();
    float parentSize = 0;
    if (const RectTransform* p = parentRect())
        parentSize = axis == Axis::Horizontal ? p->rect().width : p->rect().height;
    ++Version();
    if (axis == Axis::Horizontal)
        sizeDelta_.x = size - parentSize * (anchorMax_.x - anchorMin_.x);
    else
        sizeDelta_.y = size - parentSize * (anchorMax_.y - anchorMin_.y);
    ApplyLayout();
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    const_cast<RectTransform*>(this)->ApplyLayoutChain();
    Rect r = rect();
    Matrix4x4 m = transform()->localToWorldMatrix();
    corners[0] = m.MultiplyPoint3x4({r.xMin(), r.yMin(), 0});
    corners[1] = m.MultiplyPoint3x4({r.xMin(), r.yMax(), 0});
    corners[2] = m.MultiplyPoint3x4({r.xMax(), r.yMax(), 0});
    corners[3] = m.MultiplyPoint3x4({r.xMax(), r.yMin(), 0});
}

// For a rotated rectangle this box is larger than the rectangle itself; ContainsScreenPoint tests
// the exact shape in local space.
Rect RectTransform::WorldBounds() const {
    Vector3 c[4];
    GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector3& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ScreenPointToLocal(Vector2 screen, Vector2& local) const {
    const_cast<RectTransform*>(this)->ApplyLayoutChain();
    return ScreenToLocal(transform()->localToWorldMatrix(), screen, local);
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    Vector2 local;
    return ScreenPointToLocal(screen, local) && rect().Contains(local);
}

void RectTransform::Deserialize(const nlohmann::json& f, SceneLoadContext&) {
    ++Version();
    anchorMin_ = ReadVector2(f, "anchorMin", anchorMin_);
    anchorMax_ = ReadVector2(f, "anchorMax", anchorMax_);
    pivot_ = ReadVector2(f, "pivot", pivot_);
    sizeDelta_ = ReadVector2(f, "sizeDelta", sizeDelta_);
    if (f.contains("anchoredPosition")) {
        anchored_ = ReadVector2(f, "anchoredPosition", {});
        hasWritten_ = false;
        // The Transform's own position (if the file gave one) yields to the anchored position.
        Transform* t = transform();
        // Needs the anchors and pivot read above. Recording the result as written keeps Adopt from
        // mistaking it for an outside move, so the anchored position from the file survives later
        // changes of the parent's size.
        Vector2 local = AnchorReference() + anchored_;
        t->set_localPosition({local.x, local.y, t->localPosition().z});
        written_ = local;
        hasWritten_ = true;
    } else {
        Adopt();
    }
}

void RectTransform::Serialize(nlohmann::json& f) const {
    auto v2 = [](Vector2 v) { return nlohmann::json::array({v.x, v.y}); };
    f["anchorMin"] = v2(anchorMin_);
    f["anchorMax"] = v2(anchorMax_);
    f["pivot"] = v2(pivot_);
    f["sizeDelta"] = v2(sizeDelta_);
    // Goes through the getter, so that a move made on the Transform is saved as well.
    f["anchoredPosition"] = v2(anchoredPosition());
}

RectTransform* RequireRect(GameObject* go) {
    if (!go) return nullptr;
    if (auto* r = go->GetComponent<RectTransform>()) return r;
    return go->AddComponent<RectTransform>();
}

}  // namespace engine::ui
