/*
 * Keeps the list of enabled canvases, fits root canvases to the screen and answers what the groups
 * above an object allow. Each layout pass takes the canvases in draw order, asks a root for its
 * scale, sizes its rectangle and then lays out its tree from parent to child. What the pass saw is
 * stored as version numbers, so a later pass can skip a canvas for which nothing changed. Group
 * queries walk from an object towards the root over the per-object registry that the enable and
 * disable hooks maintain.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_registry.h"

namespace engine::ui {

namespace {

int& ScreenW() {
    static int w = 1280;
    return w;
}
int& ScreenH() {
    static int h = 720;
    return h;
}

std::vector<Handle<Canvas>>& EnabledCanvases() {
    static std::vector<Handle<Canvas>> list;
    return list;
}

long& EnableCounter() {
    static long n = 0;
    return n;
}

// A parent is laid out before its children. Objects without a RectTransform are passed through, so
// rectangles below them are still reached.
void LayoutTree(Transform* t) {
    if (auto* r = t->gameObject()->GetComponent<RectTransform>()) r->ApplyLayout();
    for (Transform* child : t->children()) LayoutTree(child);
}

}  // namespace

void SetScreenSize(int width, int height) {
    // At least one pixel is kept on each side, so a size of 0 x 0 is stored as 1 x 1 and the scale
    // ratios stay above zero.
    ScreenW() = std::max(1, width);
    ScreenH() = std::max(1, height);
}
int ScreenWidth() {
    return ScreenW();
}
int ScreenHeight() {
    return ScreenH();
}

void Canvas::Awake() {
    RequireRect(gameObject());
}

void Canvas::OnEnable() {
    // The counter only grows, so a canvas that is disabled and enabled again draws above others of
    // equal sorting order.
    order_ = ++EnableCounter();
    EnabledCanvases().push_back(Handle<Canvas>(this));
    PerObject<Canvas>::Add(this);
}

void Canvas::OnDisable() {
    std::erase_if(EnabledCanvases(), [this](const Handle<Canvas>& h) { return !h || h.get() == this; });
    PerObject<Canvas>::Remove(this);
}

// Climbs to the top instead of stopping at the first hit, so the last enabled canvas found wins.
// Disabled ancestors are skipped, and a canvas with no enabled one above it is its own root.
Canvas* Canvas::rootCanvas() const {
    Canvas* root = const_cast<Canvas*>(this);
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>(); c && c->enabled()) root = c;
    return root;
}

bool Canvas::isRootCanvas() const {
    return rootCanvas() == this;
}

// The component lookup is cached, but the scaler's enabled flag is read at every call, so
// switching it off takes effect without a component change.
float Canvas::ScaleFor(int width, int height) const {
    if (scalerComponents_ != GameObject::componentsVersion()) {
        scaler_ = GetComponent<CanvasScaler>();
        scalerComponents_ = GameObject::componentsVersion();
    }
    return scaler_ && scaler_->enabled() ? scaler_->ScaleFor(width, height) : 1.0f;
}

void Canvas::FitScreen(int width, int height) {
    float scale = ScaleFor(width, height);
    // Written as a negation so that NaN is caught along with zero and negative scales; the
    // divisions below need a positive value.
    if (!(scale > 1e-4f)) scale = 1e-4f;
    scaleFactor_ = scale;
    RectTransform* r = RequireRect(gameObject());
    Transform* t = transform();
    // With both anchors on one point, the size delta is the whole size: 1280 x 720 at scale 2
    // gives a 640 x 360 rectangle centred at (640, 360).
    r->set_anchorMin({0, 0});
    r->set_anchorMax({0, 0});
    r->set_pivot({0.5f, 0.5f});
    r->set_sizeDelta({width / scale, height / scale});
    Vector3 centre{width * 0.5f, height * 0.5f, 0.0f};
    if (t->parent()) {
        t->set_position(centre);
        // Divides out the parent's scale so the world scale comes to the wanted one: scale 2 under
        // a parent at 4 gives 0.5. A zero parent axis counts as 1 to avoid dividing by zero.
        Vector3 ps = t->parent()->lossyScale();
        t->set_localScale({scale / (ps.x != 0 ? ps.x : 1), scale / (ps.y != 0 ? ps.y : 1), 1});
    } else {
        t->set_localPosition(centre);
        t->set_localScale({scale, scale, 1});
        t->set_localRotation(Quaternion::identity());
    }
    r->ApplyLayout();  // takes up the new position as the anchored one
}

std::vector<Canvas*> Canvas::SortedCanvases() {
    std::vector<Canvas*> out;
    for (auto& h : EnabledCanvases()) {
        Canvas* c = h.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (c->isRootCanvas() || c->overrideSorting) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->order_ < b->order_;
    });
    return out;
}

// The scale compared is the one asked for, before FitScreen clamps it. A world version of 0 never
// counts as a match, so the canvas is laid out again.
bool Canvas::LayoutHolds(int width, int height, float scale) const {
    const uint32_t version = transform()->worldVersion();
    return fitted_.width == width && fitted_.height == height && fitted_.scale == scale &&
           fitted_.layout == LayoutVersion() && fitted_.hierarchy == transform()->treeVersion() &&
           version != 0 && fitted_.transform == version;
}

void Canvas::LayoutAll() {
    const int w = ScreenWidth(), h = ScreenHeight();
    for (Canvas* c : SortedCanvases()) {
        if (!c->isRootCanvas()) continue;
        // A pass over an unchanged interface moves nothing (moves made to single objects are
        // taken up when their anchored position is read), so it is skipped.
        const float scale = c->ScaleFor(w, h);
        if (c->LayoutHolds(w, h, scale)) continue;
        c->FitScreen(w, h);
        LayoutTree(c->transform());
        // The versions are read after the layout, so changes made by the pass itself don't force
        // another one next time. The transform version stays 0 until the pose has been computed
        // below.
        c->fitted_ = {w, h, scale, LayoutVersion(), c->transform()->treeVersion(), 0};
        c->transform()->localToWorldMatrix();  // keeps the pose, so that its version holds
        c->fitted_.transform = c->transform()->worldVersion();
    }
}

void Canvas::Deserialize(const nlohmann::json& f, SceneLoadContext&) {
    sortingOrder = ReadInt(f, "sortingOrder", sortingOrder);
    overrideSorting = ReadBool(f, "overrideSorting", overrideSorting);
}

float CanvasScaler::ScaleWithScreen(Vector2 screen, Vector2 reference, ScreenMatchMode mode, float match) {
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    switch (mode) {
        // Blends in log space, so doubling and halving cancel out. For a 1600 x 600 screen and an
        // 800 x 600 reference, the logs are 1 and 0; match 0.5 gives 2^0.5, about 1.41, where
        // Expand gives 1 and Shrink 2.
        case ScreenMatchMode::MatchWidthOrHeight: {
            float logW = std::log2(screen.x / reference.x);
            float logH = std::log2(screen.y / reference.y);
            float m = Mathf::Clamp01(match);
            return std::pow(2.0f, logW + (logH - logW) * m);
        }
        case ScreenMatchMode::Expand:
            return std::min(screen.x / reference.x, screen.y / reference.y);
        case ScreenMatchMode::Shrink:
            return std::max(screen.x / reference.x, screen.y / reference.y);
    }
    return 1.0f;
}

float CanvasScaler::ScaleFor(int w, int h) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    return ScaleWithScreen({static_cast<float>(w), static_cast<float>(h)}, referenceResolution,
                           screenMatchMode, matchWidthOrHeight);
}

void CanvasScaler::Deserialize(const nlohmann::json& f, SceneLoadContext&) {
    // The names must stay in the order of the enumerators, because the result is cast straight to
    // the enum.
    uiScaleMode = static_cast<ScaleMode>(ReadEnum(
        f, "uiScaleMode", {"ConstantPixelSize", "ScaleWithScreenSize"}, static_cast<int>(uiScaleMode)));
    scaleFactor = ReadFloat(f, "scaleFactor", scaleFactor);
    referenceResolution = ReadVector2(f, "referenceResolution", referenceResolution);
    screenMatchMode = static_cast<ScreenMatchMode>(ReadEnum(
        f, "screenMatchMode", {"MatchWidthOrHeight", "Expand", "Shrink"}, static_cast<int>(screenMatchMode)));
    matchWidthOrHeight = ReadFloat(f, "matchWidthOrHeight", matchWidthOrHeight);
}

void CanvasGroup::OnEnable() {
    PerObject<CanvasGroup>::Add(this);
}
void CanvasGroup::OnDisable() {
    PerObject<CanvasGroup>::Remove(this);
}
void RectMask2D::OnEnable() {
    PerObject<RectMask2D>::Add(this);
}
void RectMask2D::OnDisable() {
    PerObject<RectMask2D>::Remove(this);
}

void CanvasGroup::Deserialize(const nlohmann::json& f, SceneLoadContext&) {
    alpha = ReadFloat(f, "alpha", alpha);
    interactable = ReadBool(f, "interactable", interactable);
    blocksRaycasts = ReadBool(f, "blocksRaycasts", blocksRaycasts);
    ignoreParentGroups = ReadBool(f, "ignoreParentGroups", ignoreParentGroups);
}

namespace {
// Visits the enabled groups from the object up, stopping after one that ignores its parents.
void ForGroups(const GameObject* go, const std::function<void(const CanvasGroup&)>& fn) {
    // A null object visits no groups, so callers return their starting value.
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        bool stop = false;
        // The stop flag is checked only after all groups on this object were visited, so groups
        // beside one that ignores its parents still count.
        PerObject<CanvasGroup>::ForEach(t->gameObject(), [&](CanvasGroup& g) {
            fn(g);
            if (g.ignoreParentGroups) stop = true;
        });
        if (stop) return;
    }
}
}  // namespace

// Each alpha is clamped before multiplying: 0.5 under 0.5 gives 0.25, and an alpha of 2 counts as
// 1.
float GroupAlpha(const GameObject* go) {
    float a = 1.0f;
    ForGroups(go, [&](const CanvasGroup& g) { a *= Mathf::Clamp01(g.alpha); });
    return a;
}

// The cached list is tied to the two versions and not to the object, so a chain must be asked
// about the same object each time.
bool GroupChain::AllowsInteraction(const GameObject* go) {
    const uint64_t groups = PerObject<CanvasGroup>::version(), hierarchy = Transform::hierarchyVersion();
    if (groups != groupsVersion_ || hierarchy != hierarchyVersion_) {
        groups_.clear();
        ForGroups(go, [&](const CanvasGroup& g) { groups_.push_back(&g); });
        groupsVersion_ = groups;
        hierarchyVersion_ = hierarchy;
    }
    for (const CanvasGroup* g : groups_)
        if (!g->interactable) return false;
    return true;
}

bool GroupsBlockRaycasts(const GameObject* go) {
    bool ok = true;
    ForGroups(go, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts; });
    return ok;
}

}  // namespace engine::ui
