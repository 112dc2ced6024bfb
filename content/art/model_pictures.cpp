/*
 * Turns weapon and soldier models into small finished pictures. Weapon pictures and the bust start
 * as a RenderMesh shot framed by an IconView; outlines, tints, masks and backdrops are then
 * applied to the pixels, in an order that matters because later steps work on earlier results. The
 * soldier icon and portrait rim take an already rendered bust, so SoldierBust has to run before
 * them. Arm textures use no geometry and are painted from the soldier's look.
 */
#include "content/art/model_pictures.h"

#include <algorithm>
#include <cmath>

#include "content/art/canvas.h"
#include "content/art/noise.h"
#include "content/art/raster3d.h"
#include "content/art/soldier_models.h"

namespace art {

namespace {

using engine::Quaternion;

Quaternion ThreeQuarterView() {
    // The right factor turns first: yaw about Y, then the tilt about the view's X axis. At 75
    // degrees the barrel keeps sin 75 = 0.97 of its length across the picture.
    return Quaternion::Euler(-12, 0, 0) * Quaternion::Euler(0, 75, 0);
}

engine::MeshData UpperBody(const SoldierModel& model) {
    engine::MeshData mesh;
    for (const ModelPart& p : model.parts) {
        // rfind(prefix, 0) == 0 is a starts-with test. Any part not excluded here stays in, and
        // since RenderMesh fits the bounds of what remains, dropping the legs also enlarges the
        // head and shoulders.
        if (p.name.rfind("UpperLeg", 0) == 0 || p.name.rfind("LowerLeg", 0) == 0 ||
            p.name.rfind("Foot", 0) == 0)
            continue;
        if (p.name.rfind("LowerArm", 0) == 0 || p.name.rfind("Hand", 0) == 0 || p.name == "Hips") continue;
        mesh.Append(p.mesh, model.BoneToModel(p.bone));
    }
    return mesh;
}

Image Bust(const SoldierModel& model) {
    IconView view;
    view.width = view.height = 128;
    view.margin = 6;
    // Soldiers face +Z and the camera looks along +Z, so 180 of the 200 degrees only bring the
    // face round to the viewer.
    view.rotation =
        Quaternion::Euler(-5, 0, 0) * Quaternion::Euler(0, 200, 0);  // facing the viewer, turned a little
    // Where height limits the fit, the figure is (128 - 12) * 1.05 = 121.8 pixels tall around row
    // 70.4, so it spans 9.5 to 131.3 and the lower border crops it.
    view.zoom = 1.05f;
    view.centre = {0.5f, 0.55f};
    return RenderMesh(UpperBody(model), nullptr, 0, view);
}

}  // namespace

engine::Image WeaponItemIcon(const WeaponModel& model, const Skin& skin, const engine::Image& skinTexture) {
    IconView view;
    view.rotation = ThreeQuarterView();
    view.margin = 12;
    view.supersample = 2;  // the outline hides what a third sample would smooth
    Image shot = RenderMesh(model.mesh, &skinTexture, model.skinnedIndexCount, view);
    AddOutline(shot, 1.5f, {0.03f, 0.03f, 0.04f, 0.9f});
    AddShadow(shot, 3, 4, 3, {0, 0, 0, 0.45f});
    if (skin.tier < 2) return shot;
    Image icon(shot.width, shot.height);
    Canvas c(icon);
    const Color glow = skin.accent;
    // The shape function is zero on an ellipse with half axes 112 and 56 and negative inside:
    // (240, 64) gives 0, the centre -7. These numbers hold for a 256 x 128 icon.
    c.FillShape([&](float x, float y) { return (std::hypot((x - 128) / 2.0f, y - 64) - 56) / 8.0f; }, 0, 0,
                256, 128,
                RadialGradient({128, 64}, 118, {glow.r, glow.g, glow.b, 0.55f}, {glow.r, glow.g, glow.b, 0}));
    Composite(icon, shot, 0, 0);
    return icon;
}

engine::Image WeaponSilhouette(const WeaponModel& model, const Skin& skin) {
    IconView view;
    view.width = 192;
    view.height = 64;
    view.margin = 4;
    view.rotation = Quaternion::Euler(0, 90, 0);
    view.supersample = 2;
    Image shot = RenderMesh(model.mesh, nullptr, 0, view);
    // White for standard weapons; special skins keep a hint of their colour (gold stays gold in the feed).
    const Color tint = skin.tier == 0 ? Color{1, 1, 1, 1} : Color::Lerp({1, 1, 1, 1}, skin.base, 0.45f);
    // Tinting comes before the outline so that the edge stays dark. At 0.45 a base channel of 0
    // still ends at 0.55, which keeps tinted silhouettes pale.
    Recolor(shot, {tint.r, tint.g, tint.b, 1});
    AddOutline(shot, 1.2f, {0, 0, 0, 0.7f});
    return shot;
}

engine::Image SoldierBust(const SoldierModel& model) {
    return Bust(model);
}

engine::Image SoldierItemIcon(const SoldierModel& model, const engine::Image& bustImage) {
    Image icon(128, 128);
    Canvas c(icon);
    const Color team = TeamColor(model.team);
    c.Circle(64, 64, 62,
             RadialGradient({64, 48}, 70, {team.r, team.g, team.b, 0.9f},
                            {team.r * 0.4f, team.g * 0.4f, team.b * 0.4f, 0.95f}));
    Image bust = bustImage;
    AddOutline(bust, 1.5f, {0.02f, 0.02f, 0.03f, 0.9f});
    // keep the bust inside the disc
    for (int y = 0; y < bust.height; ++y) {
        for (int x = 0; x < bust.width; ++x) {
            // Measured from pixel centres: cover is full up to 59.5 pixels from (64, 64), half at
            // 60 and gone from 60.5. The fixed centre requires a 128 x 128 bust.
            const float inside =
                std::clamp(60.5f - std::hypot(x + 0.5f - 64.0f, y + 0.5f - 64.0f), 0.0f, 1.0f);
            uint8_t* p = bust.At(x, y);
            p[3] = static_cast<uint8_t>(p[3] * inside + 0.5f);
        }
    }
    Composite(icon, bust, 0, 0);
    c.Ring(64, 64, 61, 3, {1, 1, 1, 0.7f});
    return icon;
}

engine::Image SoldierPortraitRim(const engine::Image& bust, engine::Color color) {
    // the rim: where the bust's cover drops within two pixels
    Image edge(bust.width, bust.height);
    for (int y = 0; y < bust.height; ++y) {
        for (int x = 0; x < bust.width; ++x) {
            const int a = bust.At(x, y)[3];
            int minNeighbour = a;
            // The 5 x 5 window includes the pixel itself, so the minimum never exceeds a and the
            // difference stays in 0..255. An opaque pixel two away from a transparent one gets
            // 255, one deep inside gets 0. Outside the image counts as transparent, so a bust
            // cropped by the border has a rim there too.
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    const int n =
                        (xx < 0 || yy < 0 || xx >= bust.width || yy >= bust.height) ? 0 : bust.At(xx, yy)[3];
                    minNeighbour = std::min(minNeighbour, n);
                }
            }
            const int rimAlpha = a - minNeighbour;
            uint8_t* p = edge.At(x, y);
            p[0] = static_cast<uint8_t>(std::clamp(color.r, 0.0f, 1.0f) * 255 + 0.5f);
            p[1] = static_cast<uint8_t>(std::clamp(color.g, 0.0f, 1.0f) * 255 + 0.5f);
            p[2] = static_cast<uint8_t>(std::clamp(color.b, 0.0f, 1.0f) * 255 + 0.5f);
            p[3] = static_cast<uint8_t>(rimAlpha);
        }
    }
    return edge;
}

engine::Image ArmTexture(const SoldierModel& model, bool hand) {
    const SoldierLook look = LookOf(model.name, model.team);
    Image image(64, 64);
    const Color base = hand ? look.gloves : look.uniform;
    const uint32_t seed = HashText(model.name) + (hand ? 1u : 2u);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // woven fabric: a fine cross-hatch with a little noise
            const float weave = ((x + y) % 4 < 2 ? 0.94f : 1.04f) *
                                (0.92f + 0.16f * TileNoise(x / 64.0f, y / 64.0f, 8, seed));
            // The weave factor runs from about 0.94 * 0.92 = 0.86 to 1.04 * 1.08 = 1.12, so bright
            // colours can pass 1 and are clamped below. Later tests overwrite earlier ones: the
            // cuff band covers the seams.
            Color c{base.r * weave, base.g * weave, base.b * weave, 1};
            if (!hand && y >= 40 && y < 48) c = look.team;  // team band round the sleeve
            if (hand && (x % 16 == 0)) c = {base.r * 0.7f, base.g * 0.7f, base.b * 0.7f, 1};  // finger seams
            if (hand && y >= 56 && y < 60) c = look.team;                                     // cuff band
            uint8_t* p = image.At(x, y);
            p[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
            p[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
            p[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
            p[3] = 255;
        }
    }
    return image;
}

}  // namespace art
