// What the interface draws: fills, masks and fades through the CPU rasteriser, colour tags of
// texts down to their glyph quads, and toasts.
#include <cmath>
#include <string>

#include "engine/text/text_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/drawlist.h"
#include "engine/ui/toast.h"
#include "engine/ui/ui_render.h"
#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

using namespace engine::ui;
using engine::Color;

int CountLit(const engine::Image& img, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
    if (x1 < 0) x1 = img.width;
    if (y1 < 0) y1 = img.height;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (img.GetPixel(x, y).a > 0.5f) ++n;
    return n;
}

engine::Image Draw(int w = 800, int h = 600) {
    DrawList list;
    BuildDrawList(list, w, h);
    engine::Image img(w, h);
    Rasterize(list, img);
    return img;
}

class RenderTest : public UiTest {};

struct FillCase {
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float litShare;      // of the 100 x 100 square
    int probeX, probeY;  // a pixel (image rows top down) that must be lit
};

TEST_F(RenderTest, FillsCoverTheirShareOfTheRectangle) {
    using M = Image::FillMethod;
    const FillCase cases[] = {
        {M::Horizontal, 0, true, 0.5f, 0.5f, 360, 300},
        {M::Horizontal, 1, true, 0.25f, 0.25f, 440, 300},
        {M::Vertical, 0, true, 0.3f, 0.3f, 400, 340},
        {M::Radial360, 0, true, 0.25f, 0.25f, 370,
         330},                                           // from the bottom, clockwise: the lower-left quarter
        {M::Radial360, 2, false, 0.5f, 0.5f, 360, 300},  // from the top, counter-clockwise: the left half
        {M::Radial180, 0, true, 0.5f, 0.5f, 360, 280},   // around the bottom edge, from the left
        {M::Radial90, 0, true, 0.5f, 0.5f, 360, 290},    // around the bottom-left corner, from the top
        {M::Radial360, 0, true, 1.0f, 1.0f, 440, 260},
        {M::Radial360, 0, true, 0.0f, 0.0f, -1, -1},
    };
    GameObject* go = Rect(canvasObject, "Bar", {0, 0}, {100, 100});
    auto* img = go->AddComponent<Image>();
    img->type = Image::Type::Filled;
    for (const FillCase& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillClockwise = c.clockwise;
        img->fillAmount = c.amount;
        engine::Image out = Draw();
        EXPECT_NEAR(CountLit(out) / 10000.0f, c.litShare, 0.02f)
            << static_cast<int>(c.method) << " " << c.amount;
        if (c.probeX >= 0) {
            EXPECT_GT(out.GetPixel(c.probeX, c.probeY).a, 0.5f) << static_cast<int>(c.method);
        }
    }
}

TEST_F(RenderTest, SlicedImagesKeepTheirBordersUnstretched) {
    // A 64 x 64 picture: a red frame 16 pixels wide around a blue middle.
    engine::Image pic(64, 64, Color::red());
    for (int y = 16; y < 48; ++y)
        for (int x = 16; x < 48; ++x) pic.SetPixel(x, y, Color::blue());
    auto sprite = std::const_pointer_cast<Sprite>(MakeSprite("UI_Panel", pic));
    sprite->borderLeft = sprite->borderRight = sprite->borderTop = sprite->borderBottom = 16;
    SpriteLibrary::Add(sprite);
    GameObject* go = Rect(canvasObject, "Panel", {0, 0}, {300, 100});  // x 250..550, y 250..350
    auto* img = go->AddComponent<Image>();
    img->sprite = SpriteLibrary::Find("UI_Panel");
    img->type = Image::Type::Sliced;
    engine::Image out = Draw();
    EXPECT_EQ(out.GetPixel(250 + 8, 300), Color::red());
    EXPECT_EQ(out.GetPixel(250 + 20, 300), Color::blue());
    EXPECT_EQ(out.GetPixel(550 - 8, 300), Color::red());
    EXPECT_EQ(out.GetPixel(400, 250 + 8), Color::red());  // top edge (image rows go down)
    EXPECT_EQ(out.GetPixel(400, 300), Color::blue());
    img->fillCenter = false;
    out = Draw();
    EXPECT_EQ(out.GetPixel(400, 300).a, 0.0f);

    // Names nobody registered come from the resolver (the content's pictures) and are kept.
    int asked = 0;
    SpriteLibrary::SetResolver([&](std::string_view name) {
        ++asked;
        return name == "Crosshair_0_2" ? MakeSprite("Crosshair_0_2", engine::Image(8, 8, Color::white()))
                                       : nullptr;
    });
    EXPECT_TRUE(SpriteLibrary::Find("Crosshair_0_2"));
    EXPECT_EQ(SpriteLibrary::Find("Crosshair_0_2"), SpriteLibrary::Find("Crosshair_0_2"));
    EXPECT_FALSE(SpriteLibrary::Find("Nothing"));
    EXPECT_EQ(asked, 2);
    SpriteLibrary::SetResolver(nullptr);
    SpriteLibrary::Clear();
}

TEST_F(RenderTest, MasksClipAndGroupsFade) {
    GameObject* viewport = Rect(canvasObject, "Viewport", {0, 0}, {100, 100});
    viewport->AddComponent<RectMask2D>();
    GameObject* big = Rect(viewport, "Content", {0, 0}, {400, 400});
    big->AddComponent<Image>()->color = Color::red();
    engine::Image out = Draw();
    EXPECT_EQ(CountLit(out), 100 * 100);

    auto* group = viewport->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    out = Draw();
    EXPECT_NEAR(out.GetPixel(400, 300).a, 0.5f, 0.01f);
    group->alpha = 0.0f;
    DrawList list;
    BuildDrawList(list, 800, 600);
    EXPECT_TRUE(list.empty());
}

TEST_F(RenderTest, LaterSiblingsAndHigherCanvasesDrawOnTop) {
    Rect(canvasObject, "Back", {0, 0}, {100, 100})->AddComponent<Image>()->color = Color::red();
    Rect(canvasObject, "Front", {0, 0}, {50, 50})->AddComponent<Image>()->color = Color::blue();
    GameObject* overlay = scene->CreateGameObject("Overlay");
    overlay->AddComponent<Canvas>()->sortingOrder = 5;
    Rect(overlay, "Top", {20, 0}, {10, 10})->AddComponent<Image>()->color = Color::green();
    canvas->sortingOrder = 1;
    engine::Image out = Draw();
    EXPECT_EQ(out.GetPixel(360, 300), Color::red());
    EXPECT_EQ(out.GetPixel(400, 300), Color::blue());
    EXPECT_EQ(out.GetPixel(420, 300), Color::green());
}

TEST_F(RenderTest, ColourTagsReachTheGlyphs) {
    if (!text::TextSystem::Shared().HasFont()) GTEST_SKIP() << "no system font";
    GameObject* go = Rect(canvasObject, "KillFeed", {0, 0}, {400, 60});
    auto* t = go->AddComponent<Text>();
    t->fontSize = 24;
    t->color = Color::white();
    t->text = "<color=#FF0000>红</color>蓝";
    DrawList list;
    BuildDrawList(list, 800, 600);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.quads()[0].color, Color(1, 0, 0, 1));
    EXPECT_EQ(list.quads()[1].color, Color(1, 1, 1, 1));
    EXPECT_GE(list.quads()[0].texture.atlasPage, 0);

    // Plain text shows the tag as typed; a fading text fades the tagged glyphs too.
    t->richText = false;
    list.Clear();
    BuildDrawList(list, 800, 600);
    EXPECT_GT(list.size(), 10u);
    t->richText = true;
    t->color = {1, 1, 1, 0.5f};
    list.Clear();
    BuildDrawList(list, 800, 600);
    EXPECT_FLOAT_EQ(list.quads()[0].color.a, 0.5f);

    // The glyphs are drawn where the rectangle is (left aligned, top line) and are visible.
    engine::Image out = Draw();
    EXPECT_GT(CountLit(out, 200, 270, 260, 330), 20);
    EXPECT_EQ(CountLit(out, 0, 0, 800, 260), 0);
}

TEST_F(RenderTest, TextWrapsInItsRectangleAndReportsItsPreferredWidth) {
    if (!text::TextSystem::Shared().HasFont()) GTEST_SKIP() << "no system font";
    GameObject* go = Rect(canvasObject, "Help", {0, 0}, {100, 200});
    auto* t = go->AddComponent<Text>();
    t->fontSize = 20;
    t->text = "为了防止刷分，此地图只能用来刀战模式！";
    float wide = t->preferredWidth();
    EXPECT_GT(wide, 300.0f);
    EXPECT_GT(t->preferredHeight(), 60.0f);  // wrapped in 100 units
    DrawList list;
    BuildDrawList(list, 800, 600);
    for (const DrawQuad& q : list.quads()) {
        EXPECT_GE(q.v[0].x, 349.0f);
        EXPECT_LE(q.v[2].x, 451.0f);
    }
}

TEST_F(RenderTest, ToastsSitCentredNearTheBottomAndFadeOut) {
    if (!text::TextSystem::Shared().HasFont()) GTEST_SKIP() << "no system font";
    DrawList list;
    DrawToasts(list, 1280, 720, {{"已获得播放广告奖励\n第二行", 1.0f, 2.0f}});
    ASSERT_GT(list.size(), 3u);
    const DrawQuad& box = list.quads().front();
    float cx = (box.v[0].x + box.v[2].x) * 0.5f;
    EXPECT_NEAR(cx, 640.0f, 1.0f);
    EXPECT_GT(box.v[0].y, 720 * 0.6f);  // in the lower part of the screen
    EXPECT_LT(box.v[0].y, 720.0f);
    // Two lines of glyphs.
    float top = 1e9f, bottom = -1e9f;
    for (size_t i = 1; i < list.size(); ++i) {
        top = std::min(top, list.quads()[i].v[1].y);
        bottom = std::max(bottom, list.quads()[i].v[0].y);
    }
    EXPECT_GT(bottom - top, 50.0f);

    list.Clear();
    DrawToasts(list, 1280, 720, {{"gone", 2.0f, 2.0f}});
    EXPECT_TRUE(list.empty());

    // The provider (the device bridge) hands over the queue; the newest sits lowest.
    SetToastProvider([] { return std::vector<ToastView>{{"old", 0.5f}, {"new", 0.5f}}; });
    DrawToasts(list, 1280, 720);
    SetToastProvider(nullptr);
    ASSERT_FALSE(list.empty());
    EXPECT_GT(list.quads().front().v[0].y, 600.0f);  // the first box drawn is the newest, lowest one
}

}  // namespace
}  // namespace uitest
