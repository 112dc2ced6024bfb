// Canvas scaling and rectangle arithmetic against hand-computed values.
#include <cmath>

#include "engine/ui/canvas.h"
#include "tests/engine/ui/ui_fixture.h"

namespace uitest {
namespace {

using engine::ui::CanvasScaler;
using engine::ui::RectTransform;

// Screen size, reference size and match weight, where 0 follows the width ratio and 1 the height
// ratio.
struct ScaleCase {
    float sw, sh, rw, rh, match;
    CanvasScaler::ScreenMatchMode mode;
    float expected;
};

TEST(CanvasScalerTest, ScaleWithScreenSizeMatchesHandValues) {
    using M = CanvasScaler::ScreenMatchMode;
    // For 2340x1080 against 1920x1080 the ratios are 1.21875 and 1. Expand takes the smaller and
    // Shrink the larger. The Expand row has match 0, which would otherwise select 1.21875, so it
    // also shows that match is ignored there.
    const ScaleCase cases[] = {
        {1920, 1080, 1920, 1080, 0.5f, M::MatchWidthOrHeight, 1.0f},
        {2340, 1080, 1920, 1080, 0.0f, M::MatchWidthOrHeight, 1.21875f},
        {2340, 1080, 1920, 1080, 1.0f, M::MatchWidthOrHeight, 1.0f},
        // Half way in log space: the geometric mean of the two ratios.
        {2340, 1080, 1920, 1080, 0.5f, M::MatchWidthOrHeight, 1.1039701f},
        {1280, 720, 1920, 1080, 0.5f, M::MatchWidthOrHeight, 0.6666667f},
        {1024, 768, 800, 600, 0.0f, M::MatchWidthOrHeight, 1.28f},
        {2340, 1080, 2800, 1080, 0.0f, M::MatchWidthOrHeight, 0.8357143f},
        {960, 1080, 1920, 1080, 0.25f, M::MatchWidthOrHeight, 0.5946036f},  // 2^(-0.75)
        {2340, 1080, 1920, 1080, 0.0f, M::Expand, 1.0f},
        {2340, 1080, 1920, 1080, 0.0f, M::Shrink, 1.21875f},
    };
    for (const ScaleCase& c : cases) {
        float s = CanvasScaler::ScaleWithScreen({c.sw, c.sh}, {c.rw, c.rh}, c.mode, c.match);
        EXPECT_NEAR(s, c.expected, 1e-5f)
            << c.sw << "x" << c.sh << " ref " << c.rw << "x" << c.rh << " match " << c.match;
    }
}

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, CanvasCoversTheScreenInReferenceUnits) {
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1920, 1080};
    scaler->matchWidthOrHeight = 1.0f;
    engine::ui::SetScreenSize(2340, 1080);
    // The scale factor and root rectangle are read only after a layout pass, which applies the new
    // screen size and scaler settings. Matching height gives 1080 / 1080 = 1.
    engine::ui::Canvas::LayoutAll();
    auto* root = canvasObject->GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(root->rect().width, 2340.0f);

    // Changed at run time (the high-resolution option): a larger reference makes everything smaller.
    scaler->referenceResolution = {2800, 1080};
    scaler->matchWidthOrHeight = 0.0f;
    engine::ui::Canvas::LayoutAll();
    EXPECT_NEAR(canvas->scaleFactor(), 2340.0f / 2800.0f, 1e-5f);
    EXPECT_NEAR(root->rect().width, 2800.0f, 1e-2f);
    // The root rectangle is the screen divided by the scale: 2340 / 0.8357 = 2800 wide and 1080 /
    // 0.8357 = about 1292.3 high.
    EXPECT_NEAR(root->rect().height, 1080.0f * 2800.0f / 2340.0f, 1e-2f);

    GameObject* box = Rect(canvasObject, "Box", {0, 0}, {100, 100});
    Vector3 c[4];
    box->GetComponent<RectTransform>()->GetWorldCorners(c);
    // World corners are in screen pixels, so 100 units shrink to about 83.6, while the box stays
    // centred at 2340 / 2 = 1170.
    EXPECT_NEAR(c[2].x - c[0].x, 100.0f * 2340.0f / 2800.0f, 1e-3f);
    EXPECT_NEAR((c[0].x + c[2].x) * 0.5f, 1170.0f, 1e-3f);
}

// sizeDelta is added to the span between the anchors, so it is the full size when they coincide
// and a negative inset when they stretch.
struct AnchorCase {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, pos, sizeDelta;
    float x0, y0, x1, y1;  // expected world corners (bottom-left, top-right) on an 800 x 600 screen
};

TEST_F(LayoutTest, AnchorsPivotAndSizeGiveTheHandComputedCorners) {
    // In the middle band the anchors lie at x 200 and 600, so the width is 400 + 0; the left pivot
    // sits at 200 + 5, giving 205 to 605. The offset pivot lies a quarter of the way along 200
    // units, so the left edge is 400 - 50 = 350.
    const AnchorCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, 350, 275, 450, 325},
        {"bottom-left", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, 10, 20, 110, 70},
        {"top-right", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, 690, 540, 790, 590},
        {"stretched with insets", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, 10, 20, 790, 580},
        {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {-100, 60}, 50, 535, 750, 595},
        {"middle band", {0.25f, 0.5f}, {0.75f, 0.5f}, {0, 0.5f}, {5, 0}, {0, 40}, 205, 280, 605, 320},
        {"offset pivot", {0.5f, 0}, {0.5f, 0}, {0.25f, 0}, {0, 100}, {200, 10}, 350, 100, 550, 110},
    };
    for (const AnchorCase& c : cases) {
        // Objects from earlier cases stay under the canvas. They do not disturb later ones, since
        // each rectangle depends on its parent and not on its siblings.
        GameObject* go = scene->CreateGameObject(c.what, canvasObject->transform());
        auto* r = go->AddComponent<RectTransform>();
        r->set_anchorMin(c.anchorMin);
        r->set_anchorMax(c.anchorMax);
        r->set_pivot(c.pivot);
        r->set_sizeDelta(c.sizeDelta);
        r->set_anchoredPosition(c.pos);
        engine::ui::Canvas::LayoutAll();
        Vector3 w[4];
        r->GetWorldCorners(w);
        EXPECT_NEAR(w[0].x, c.x0, 1e-3f) << c.what;
        EXPECT_NEAR(w[0].y, c.y0, 1e-3f) << c.what;
        EXPECT_NEAR(w[2].x, c.x1, 1e-3f) << c.what;
        EXPECT_NEAR(w[2].y, c.y1, 1e-3f) << c.what;
    }
}

TEST_F(LayoutTest, AnchoredPositionHoldsWhenTheScreenChanges) {
    GameObject* corner = Rect(canvasObject, "Corner", {-10, -10}, {100, 50}, {1, 1}, {1, 1});
    auto* r = corner->GetComponent<RectTransform>();
    engine::ui::SetScreenSize(1000, 700);
    engine::ui::Canvas::LayoutAll();
    Vector3 w[4];
    r->GetWorldCorners(w);
    // The top-right corner keeps its inset of 10 from the new edges: 1000 - 10 and 700 - 10.
    EXPECT_NEAR(w[2].x, 990.0f, 1e-3f);
    EXPECT_NEAR(w[2].y, 690.0f, 1e-3f);
    EXPECT_EQ(r->anchoredPosition(), (Vector2{-10, -10}));
}

TEST_F(LayoutTest, MovingTheTransformMovesTheAnchoredPosition) {
    GameObject* parent = Rect(canvasObject, "Android", {0, 0}, {400, 300});
    GameObject* button = Rect(parent, "FireButton", {10, 10}, {80, 80}, {0, 0}, {0.5f, 0.5f});
    auto* r = button->GetComponent<RectTransform>();
    engine::ui::Canvas::LayoutAll();
    // Local position = parent's bottom-left (-200, -150) + anchored position.
    EXPECT_EQ(button->transform()->localPosition(), (engine::Vector3{-190, -140, 0}));

    button->transform()->set_localPosition({-100, -50, 0});
    // Read without a layout pass in between: the anchored position follows the move at once, as
    // -100 - (-200) = 100 and -50 - (-150) = 100.
    EXPECT_EQ(r->anchoredPosition(), (Vector2{100, 100}));

    // A world position in screen pixels (how the layout file places controls).
    button->transform()->set_position({700, 500, 0});
    engine::ui::Canvas::LayoutAll();
    // The parent is centred at (400, 300), so its bottom-left corner, the button's anchor, is at
    // (200, 150) on screen.
    EXPECT_NEAR(r->anchoredPosition().x, 700 - 200, 1e-3f);
    EXPECT_NEAR(r->anchoredPosition().y, 500 - 150, 1e-3f);
    // The pass above must not pull the button back to where it was before the move.
    EXPECT_NEAR(button->transform()->position().x, 700, 1e-3f);
}

TEST_F(LayoutTest, LocalScaleScalesTheRectangleOnScreen) {
    GameObject* go = Rect(canvasObject, "Scaled", {0, 0}, {100, 40});
    go->transform()->set_localScale({1.5f, 1.5f, 1.5f});
    auto* r = go->GetComponent<RectTransform>();
    engine::ui::Rect b = r->WorldBounds();
    EXPECT_NEAR(b.width, 150.0f, 1e-3f);
    EXPECT_NEAR(b.height, 60.0f, 1e-3f);
    // Scaling makes the half width 75, so 70 is inside and 80 outside. Unscaled it would be 50,
    // and the first point would miss.
    EXPECT_TRUE(r->ContainsScreenPoint({400 + 70, 300}));
    EXPECT_FALSE(r->ContainsScreenPoint({400 + 80, 300}));
}

}  // namespace

TEST_F(LayoutTest, PassesOverAnUnchangedInterfaceMoveNothingAndEveryChangeIsLaidOut) {
    using engine::Vector3;
    engine::ui::SetScreenSize(1000, 700);
    GameObject* panel = Rect(canvasObject, "Panel", {0, 0}, {400, 300});
    GameObject* corner = Rect(panel, "Corner", {-10, -10}, {20, 20}, {1, 1});
    engine::ui::Canvas::LayoutAll();
    // The anchor is the panel's top-right corner, (200, 150) from its centre, and the offset of
    // -10 on both axes gives (190, 140).
    EXPECT_EQ(corner->transform()->localPosition(), (Vector3{190, 140, 0}));

    // Moved by code between passes: it stays, and its anchored position follows.
    corner->transform()->set_localPosition({0, 0, 0});
    engine::ui::Canvas::LayoutAll();
    // The second pass finds nothing changed and must leave the corner alone, just as the first
    // must not restore its old place.
    engine::ui::Canvas::LayoutAll();
    EXPECT_EQ(corner->transform()->localPosition(), (Vector3{0, 0, 0}));
    // Measured from the anchor at (200, 150), the local origin is (-200, -150). The steps below
    // build on this offset.
    EXPECT_EQ(corner->GetComponent<RectTransform>()->anchoredPosition(), (engine::Vector2{-200, -150}));

    // The parent grows: the corner keeps to its anchor.
    panel->GetComponent<RectTransform>()->set_sizeDelta({600, 300});
    engine::ui::Canvas::LayoutAll();
    // Widening to 600 moves the anchor to x 300, so 300 - 200 = 100; the height is unchanged, so y
    // stays at 150 - 150 = 0.
    EXPECT_EQ(corner->transform()->localPosition(), (Vector3{100, 0, 0}));

    // Put under another parent as it is: laid out against the new parent on the next pass.
    GameObject* other = Rect(canvasObject, "Other", {0, 0}, {100, 100});
    engine::ui::Canvas::LayoutAll();
    // Passing false carries the anchored position over instead of the place on screen. The new
    // anchor is (50, 50), which with (-200, -150) gives (-150, -100).
    corner->transform()->SetParent(other->transform(), false);
    engine::ui::Canvas::LayoutAll();
    EXPECT_EQ(corner->transform()->localPosition(), (Vector3{-150, -100, 0}));

    // The canvas itself moved by code is fitted to the screen again.
    canvasObject->transform()->set_localPosition({0, 0, 0});
    engine::ui::Canvas::LayoutAll();
    // The root belongs at the middle of the 1000 x 700 screen, so a position set by code does not
    // last on a canvas as it does on its children.
    EXPECT_EQ(canvasObject->transform()->localPosition(), (Vector3{500, 350, 0}));
}

}  // namespace uitest
