/*
 * Joins the interface's draw list to the renderer, and the input and interface state to the
 * screen. AttachToWindow runs SyncWithScreen first, then connects the window's input and registers
 * an overlay. Each time the overlay runs, it builds a fresh list, adds the toasts after the
 * interface so they lie on top, and passes it to DrawWithRenderer. A map shared by all those draws
 * remembers what was uploaded for each picture.
 */
#include "engine/app/ui_view.h"

#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/render/draw2d.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/toast.h"
#include "engine/ui/ui_render.h"
#include "engine/window/screen.h"
#include "engine/window/sdl_input.h"

namespace engine::app {

using ui::ClipRect;
using ui::DrawList;
using ui::DrawQuad;
using ui::DrawVertex;

namespace {

// What was last uploaded for a picture address: a new sprite at a freed address, or a glyph page
// that gained glyphs, must be uploaded again.
struct Uploaded {
    // Zero marks an entry the map has just created, so a picture's first use invalidates nothing.
    uint64_t id = 0;
    uint64_t version = 0;
};

std::unordered_map<const engine::Image*, Uploaded>& UploadedPictures() {
    static std::unordered_map<const engine::Image*, Uploaded> m;
    return m;
}

// Copies the screen's cursor lock and size to the input and the interface at the start of a frame,
// so code that changes Screen need not notify either.
class ScreenSync final : public System {
  public:
    void BeginFrame() override {
        input::Input::state().set_cursorLocked(Screen::cursorLocked());
        ui::SetScreenSize(Screen::width(), Screen::height());
    }
};

}  // namespace

void DrawWithRenderer(const DrawList& list, render::Draw2D& draw) {
    auto& uploaded = UploadedPictures();
    bool clipped = false;
    ClipRect clip;
    for (const DrawQuad& q : list.quads()) {
        uint64_t version = 0;
        std::shared_ptr<render::RenderTexture> drawn;
        if (q.texture.renderTexture >= 0) {
            drawn = render::RenderTexture::FindNamed(ui::RenderTextureName(q.texture.renderTexture));
            // Skipped before the clip is touched, so `clipped` and `clip` still match what the 2D
            // layer was last told.
            if (!drawn) continue;
        }
        const engine::Image* picture = ui::ResolveTexture(q.texture, &version);
        // A quad that names an image or a glyph page but resolves to nothing is dropped; one that
        // names neither goes on with a null picture.
        if ((q.texture.image || q.texture.atlasPage >= 0) && !picture) continue;
        if (picture) {
            Uploaded& u = uploaded[picture];
            // A picture recorded at version 3 that arrives at version 4 is invalidated once; later
            // quads at version 4 find the entry up to date.
            if (u.id != q.texture.id || u.version != version) {
                if (u.id != 0) draw.InvalidateImage(picture);
                u = {q.texture.id, version};
            }
        }
        // The clip is sent only when it changes. Rectangles are compared only for clipped quads,
        // and edges x0 = 10, x1 = 110 become a width of 100.
        if (q.clipped != clipped || (q.clipped && !(q.clip == clip))) {
            if (q.clipped)
                draw.SetClip(q.clip.x0, q.clip.y0, q.clip.x1 - q.clip.x0, q.clip.y1 - q.clip.y0);
            else
                draw.ClearClip();
            clipped = q.clipped;
            clip = q.clip;
        }
        // The 2D layer takes corners clockwise from the top-left: ours start at the bottom-left.
        Vector2 corners[4], uvs[4];
        // Shifting by one gives the order v[1], v[2], v[3], v[0]; position and texture coordinates
        // move together.
        for (int i = 0; i < 4; ++i) {
            const DrawVertex& v = q.v[(i + 1) % 4];
            corners[i] = {v.x, v.y};
            uvs[i] = {v.u, v.v};
        }
        if (drawn)
            draw.TextureQuad(drawn, corners, uvs, q.color);
        else
            draw.Quad(picture, corners, uvs, q.color);
    }
    // Leaves no clip behind for whatever draws next through the same layer.
    if (clipped) draw.ClearClip();
}

void SyncWithScreen() {
    input::InstallCore();
    // Added once, however often this function is called.
    if (!Engine::Get().GetSystem<ScreenSync>())
        Engine::Get().AddSystem(std::make_unique<ScreenSync>(), input::kInputPriority + 1);
    // Locking through the input locks the screen's cursor, so the two never disagree.
    input::PlatformHooks hooks;
    hooks.setRelativeMouse = [](bool on) { Screen::SetCursorLocked(on); };
    input::Input::SetPlatformHooks(std::move(hooks));
    // Both values are also set right away, so they hold before the first BeginFrame.
    ui::SetScreenSize(Screen::width(), Screen::height());
    input::Input::state().set_cursorLocked(Screen::cursorLocked());
}

int AttachToWindow(Window& window, render::RenderSystem& renderer, int overlayOrder) {
    SyncWithScreen();
    ConnectInput(window);
    render::RenderSystem* r = &renderer;
    return renderer.AddOverlay(
        [r](int width, int height) {
            DrawList list;
            ui::BuildDrawList(list, width, height);
            ui::DrawToasts(list, width, height);
            DrawWithRenderer(list, r->draw2D());
        },
        overlayOrder);
}

}  // namespace engine::app
