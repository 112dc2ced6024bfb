#include "engine/ui/ui_render.h"

#include <algorithm>
#include <cmath>

#include "engine/core/gameobject.h"
#include "engine/text/text_system.h"
#include "engine/ui/canvas.h"

namespace engine::ui {

namespace {

struct VisitState {
    float alpha = 1.0f;
    bool clipped = false;
    Rect clip;
    bool raycastable = true;
};

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The fade and clip that reach an object from above it (for canvases drawn on their own).
VisitState StateAbove(const Transform* t) {
    VisitState s;
    std::vector<const Transform*> chain;
    for (const Transform* p = t->parent(); p; p = p->parent()) chain.push_back(p);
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

void Visit(Transform* t, VisitState s, bool isBatchRoot, int order, std::vector<GraphicVisit>& out) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf()) return;
    if (!isBatchRoot) {
        if (auto* c = go->GetComponent<Canvas>(); c && c->enabled() && c->overrideSorting) return;  // its own batch
    }
    for (CanvasGroup* g : go->GetComponents<CanvasGroup>()) {
        if (!g->enabled()) continue;
        s.alpha = g->ignoreParentGroups ? Mathf::Clamp01(g->alpha) : s.alpha * Mathf::Clamp01(g->alpha);
        s.raycastable = g->ignoreParentGroups ? g->blocksRaycasts : s.raycastable && g->blocksRaycasts;
    }
    for (auto& c : go->components()) {
        auto* g = dynamic_cast<Graphic*>(c.get());
        if (!g || !g->enabled() || g->lifeState().destroying) continue;
        out.push_back({g, s.alpha, s.clipped, s.clip, s.raycastable, order});
    }
    if (auto* m = go->GetComponent<RectMask2D>(); m && m->enabled()) {
        if (auto* r = go->GetComponent<RectTransform>()) {
            Rect b = r->WorldBounds();
            s.clip = s.clipped ? Intersect(s.clip, b) : b;
            s.clipped = true;
            if (s.clip.width <= 0 || s.clip.height <= 0) return;  // nothing below can show
        }
    }
    for (Transform* child : t->children()) Visit(child, s, false, order, out);
}

}  // namespace

std::vector<GraphicVisit> CollectGraphics() {
    std::vector<GraphicVisit> out;
    for (Canvas* c : Canvas::SortedCanvases()) {
        VisitState s = c->isRootCanvas() ? VisitState{} : StateAbove(c->transform());
        Visit(c->transform(), s, true, c->sortingOrder, out);
    }
    return out;
}

float PixelScale(const Transform* t) {
    Matrix4x4 m = t->localToWorldMatrix();
    return std::sqrt(m.at(0, 0) * m.at(0, 0) + m.at(1, 0) * m.at(1, 0));
}

void BuildDrawList(DrawList& out, int w, int h) {
    SetScreenSize(w, h);
    Canvas::LayoutAll();
    text::GlyphAtlas* atlas = text::TextSystem::Shared().Atlas();
    // Glyphs rasterised while building can grow an atlas page, which moves the UVs of glyph quads
    // built before; build again until the atlas holds still.
    for (int attempt = 0; attempt < 4; ++attempt) {
        uint64_t generation = atlas ? atlas->Generation() : 0;
        std::vector<DrawQuad> quads;
        GraphicMesh mesh;
        for (const GraphicVisit& v : CollectGraphics()) {
            mesh.Clear();
            Transform* t = v.graphic->transform();
            v.graphic->Populate(mesh, PixelScale(t));
            if (mesh.quads().empty()) continue;
            Matrix4x4 m = t->localToWorldMatrix();
            for (const GraphicMesh::Quad& q : mesh.quads()) {
                DrawQuad d;
                for (int i = 0; i < 4; ++i) {
                    Vector3 p = m.MultiplyPoint3x4({q.v[i].position.x, q.v[i].position.y, 0});
                    d.v[i] = {p.x, static_cast<float>(h) - p.y, q.v[i].uv.x, q.v[i].uv.y};
                }
                d.color = q.color;
                d.color.a *= v.alpha;
                if (d.color.a <= 0.0f) continue;
                d.texture = q.texture;
                if (v.clipped) {
                    d.clipped = true;
                    d.clip = {v.clip.xMin(), h - v.clip.yMax(), v.clip.xMax(), h - v.clip.yMin()};
                }
                quads.push_back(d);
            }
        }
        if (atlas && atlas->Generation() != generation && attempt < 3) continue;
        for (const DrawQuad& q : quads) out.Add(q);
        break;
    }
}

}  // namespace engine::ui
