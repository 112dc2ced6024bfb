/*
 * Turns the canvas hierarchy into a flat list of quads in screen pixels. BuildDrawList sets the
 * screen size and lays out the canvases, which must come first because the walk reads the
 * resulting transforms. CollectGraphics then visits the canvases in sorted order, and Visit
 * carries fade, clip and matrix down each tree, recording its graphics. Each graphic fills a mesh
 * in local space, whose quads are moved to the screen, flipped to y down and faded.
 */
#include "engine/ui/ui_render.h"

#include <algorithm>
#include <cmath>

#include "engine/core/gameobject.h"
#include "engine/text/text_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_registry.h"

namespace engine::ui {

namespace {

struct VisitState {
    float alpha = 1.0f;
    bool clipped = false;
    Rect clip;
    bool raycastable = true;
};

// Rectangles that do not meet give a zero size, not a negative one: x ranges 0..10 and 20..30 give
// x = 20 and width 0.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The fade and clip that reach an object from above it (for canvases drawn on their own).
VisitState StateAbove(const Transform* t) {
    VisitState s;
    std::vector<const Transform*> chain;
    // Starts at the parent, because Visit applies the canvas's own groups and mask; including them
    // here would apply the fade twice.
    for (const Transform* p = t->parent(); p; p = p->parent()) chain.push_back(p);
    // Outermost first, so that a group with ignoreParentGroups discards exactly what lies above
    // it. Two groups of 0.5 give 0.25, but 0.5 if the inner one ignores its parents.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const GameObject* go = (*it)->gameObject();
        for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            s.alpha = g->ignoreParentGroups ? Mathf::Clamp01(g->alpha) : s.alpha * Mathf::Clamp01(g->alpha);
            s.raycastable = g->ignoreParentGroups ? g->blocksRaycasts : s.raycastable && g->blocksRaycasts;
        }
        if (auto* m = go->GetComponent<RectMask2D>(); m && m->enabled()) {
            if (auto* r = go->GetComponent<RectTransform>()) {
                Rect b = r->WorldBounds();
                s.clip = s.clipped ? Intersect(s.clip, b) : b;
                s.clipped = true;
            }
        }
    }
    return s;
}

void ApplyGroups(const GameObject* go, VisitState& s) {
    PerObject<CanvasGroup>::ForEach(go, [&](CanvasGroup& g) {
        s.alpha = g.ignoreParentGroups ? Mathf::Clamp01(g.alpha) : s.alpha * Mathf::Clamp01(g.alpha);
        s.raycastable = g.ignoreParentGroups ? g.blocksRaycasts : s.raycastable && g.blocksRaycasts;
    });
}

// `s` is passed by value, so a fade or clip set here reaches the children but never the siblings
// or the parent.
void Visit(Transform* t, const Matrix4x4& parentMatrix, VisitState s, bool isBatchRoot, int order,
           std::vector<GraphicVisit>& out) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return;
    // The canvas a walk starts from is exempt, or one with overrideSorting would skip itself in
    // its own batch.
    if (!isBatchRoot) {
        if (Canvas* c = PerObject<Canvas>::First(go); c && c->overrideSorting) return;  // its own batch
    }
    const Matrix4x4 m =
        parentMatrix * Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale());
    ApplyGroups(go, s);
    // Graphics are recorded before the children are visited, so children draw on top of their
    // parent.
    PerObject<Graphic>::ForEach(go, [&](Graphic& g) {
        if (!g.lifeState().destroying)
            out.push_back({&g, s.alpha, s.clipped, s.clip, s.raycastable, order, m});
    });
    // The mask is applied after this object's own graphics were recorded, so it clips only what
    // lies below the object.
    if (PerObject<RectMask2D>::First(go)) {
        if (auto* r = go->GetComponent<RectTransform>()) {
            Rect b = r->WorldBounds();
            s.clip = s.clipped ? Intersect(s.clip, b) : b;
            s.clipped = true;
            if (s.clip.width <= 0 || s.clip.height <= 0) return;  // nothing below can show
        }
    }
    for (Transform* child : t->children()) Visit(child, m, s, false, order, out);
}

}  // namespace

std::vector<GraphicVisit> CollectGraphics() {
    std::vector<GraphicVisit> out;
    for (Canvas* c : Canvas::SortedCanvases()) {
        // The walk of a nested canvas begins at that canvas, so the state its ancestors would have
        // passed down has to be gathered separately.
        VisitState s = c->isRootCanvas() ? VisitState{} : StateAbove(c->transform());
        Transform* parent = c->transform()->parent();
        Visit(c->transform(), parent ? parent->localToWorldMatrix() : Matrix4x4::Identity(), s, true,
              c->sortingOrder, out);
    }
    return out;
}

float PixelScale(const Matrix4x4& m) {
    // The length of the matrix's x column, which rotation does not change: a scale of 2 turned by
    // 90 degrees has the column (0, 2) and still gives 2.
    return std::sqrt(m.at(0, 0) * m.at(0, 0) + m.at(1, 0) * m.at(1, 0));
}

float PixelScale(const Transform* t) {
    return PixelScale(t->localToWorldMatrix());
}

// On false, `local` is left untouched. With a scale of 2 and an offset of (100, 50), the screen
// point (110, 60) gives det = 4 and the local point (5, 5).
bool ScreenToLocal(const Matrix4x4& m, Vector2 screen, Vector2& local) {
    // A flat rectangle: solve the 2x2 part, so a zero z scale does not break the inverse.
    float a = m.at(0, 0), b = m.at(0, 1), c = m.at(1, 0), d = m.at(1, 1);
    float det = a * d - b * c;
    if (std::fabs(det) < 1e-12f) return false;
    float px = screen.x - m.at(0, 3), py = screen.y - m.at(1, 3);
    local = {(d * px - b * py) / det, (-c * px + a * py) / det};
    return true;
}

void BuildDrawList(DrawList& out, int w, int h) {
    SetScreenSize(w, h);
    Canvas::LayoutAll();
    text::GlyphAtlas* atlas = text::TextSystem::Shared().Atlas();
    // Glyphs rasterised while building can grow an atlas page, which moves the UVs of glyph quads
    // built before; build again until the atlas holds still.
    for (int attempt = 0; attempt < 4; ++attempt) {
        uint64_t generation = atlas ? atlas->Generation() : 0;
        // Quads wait here until a pass is accepted, since `out` is appended to and could not drop
        // those of an abandoned pass.
        std::vector<DrawQuad> quads;
        GraphicMesh mesh;
        for (const GraphicVisit& v : CollectGraphics()) {
            mesh.Clear();
            const Matrix4x4& m = v.localToWorld;
            v.graphic->Populate(mesh, PixelScale(m));
            if (mesh.quads().empty()) continue;
            for (const GraphicMesh::Quad& q : mesh.quads()) {
                DrawQuad d;
                for (int i = 0; i < 4; ++i) {
                    Vector3 p = m.MultiplyPoint3x4({q.v[i].position.x, q.v[i].position.y, 0});
                    // Interface space has y up and the draw list y down: on a 720 pixel screen, y
                    // = 700 becomes 20.
                    d.v[i] = {p.x, static_cast<float>(h) - p.y, q.v[i].uv.x, q.v[i].uv.y};
                }
                d.color = q.color;
                d.color.a *= v.alpha;
                if (d.color.a <= 0.0f) continue;
                d.texture = q.texture;
                if (v.clipped) {
                    d.clipped = true;
                    // The flip swaps the edges, so yMax supplies the upper one: a mask from y =
                    // 100 to 300 on a 720 pixel screen becomes 420 to 620.
                    d.clip = {v.clip.xMin(), h - v.clip.yMax(), v.clip.xMax(), h - v.clip.yMin()};
                }
                quads.push_back(d);
            }
        }
        // The fourth pass is kept even if the atlas changed again, so the loop ends and something
        // is drawn.
        if (atlas && atlas->Generation() != generation && attempt < 3) continue;
        for (const DrawQuad& q : quads) out.Add(q);
        break;
    }
}

}  // namespace engine::ui
