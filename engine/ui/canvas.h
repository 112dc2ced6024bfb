#pragma once
// Screen-space overlay canvases, their scalers, fade groups and rectangular masks.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

// The size of the screen the interface lays out for, in pixels (the renderer sets it every frame;
// headless runs keep what the app set, 1280 x 720 unless told otherwise).
void SetScreenSize(int width, int height);
int ScreenWidth();
int ScreenHeight();

// A root of interface objects drawn over the 3D view. A root canvas covers the screen: its
// rectangle is the screen divided by the scale factor, its Transform sits at the screen centre
// with the scale factor as scale, so world space below it is screen pixels.
class CanvasScaler;

class Canvas final : public ComponentT<Canvas> {
  public:
    int sortingOrder = 0;          // higher draws later (on top)
    bool overrideSorting = false;  // a nested canvas that sorts on its own (drop-down lists)

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    bool isRootCanvas() const;
    // The outermost canvas above this one (itself for a root).
    Canvas* rootCanvas() const;
    float scaleFactor() const { return scaleFactor_; }
    // Sizes the root canvas for the screen (scale from its CanvasScaler, if any).
    void FitScreen(int width, int height);

    // Root canvases and sorting nested ones that are active and enabled, in draw order.
    static std::vector<Canvas*> SortedCanvases();
    // Fits every root canvas to the screen and lays out all rectangles below them.
    static void LayoutAll();

    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;

  private:
    // Whether the last fit and layout still hold: same screen and scale, no rectangle changed
    // anywhere, no object joined or left the canvas's tree, the canvas not moved.
    bool LayoutHolds(int width, int height, float scale) const;
    // The scale its CanvasScaler asks for (1 without an enabled one).
    float ScaleFor(int width, int height) const;

    // The object's CanvasScaler, looked up again only after a component was added or removed
    // anywhere.
    mutable CanvasScaler* scaler_ = nullptr;
    mutable uint64_t scalerComponents_ = ~uint64_t{0};

    float scaleFactor_ = 1.0f;
    long order_ = 0;  // enable order, breaks ties between equal sorting orders
    struct Fitted {
        int width = -1, height = -1;
        float scale = 0.0f;
        uint64_t layout = 0, hierarchy = 0;
        uint32_t transform = 0;
    } fitted_;
};

class CanvasScaler final : public ComponentT<CanvasScaler> {
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1.0f;  // ConstantPixelSize
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;  // 0 = width, 1 = height

    float ScaleFor(int screenWidth, int screenHeight) const;
    // The scale of "scale with screen size": with match m, 2 ^ lerp(log2(w / rw), log2(h / rh), m);
    // Expand takes the smaller ratio, Shrink the larger.
    static float ScaleWithScreen(Vector2 screen, Vector2 reference, ScreenMatchMode mode, float match);

    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
};

// Fades and gates everything below it.
class CanvasGroup final : public ComponentT<CanvasGroup> {
  public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void OnEnable() override;
    void OnDisable() override;
    void Deserialize(const nlohmann::json& fields, SceneLoadContext& ctx) override;
};

// Clips what is drawn below it (and where it can be touched) to its rectangle.
class RectMask2D final : public ComponentT<RectMask2D> {
  public:
    void OnEnable() override;
    void OnDisable() override;
};

// The product of the alphas of the groups above (and on) an object.
float GroupAlpha(const GameObject* go);
// Whether the groups above (and on) a widget let it be used: false when one is not
// interactable. Which groups govern it is kept until a group is enabled or disabled or the
// hierarchy changes (their fields are read at every ask).
class GroupChain {
  public:
    GroupChain() = default;
    GroupChain(const GroupChain&) {}  // a copy looks its groups up anew
    GroupChain& operator=(const GroupChain&) { return *this; }
    bool AllowsInteraction(const GameObject* go);

  private:
    uint64_t groupsVersion_ = ~0ull, hierarchyVersion_ = ~0ull;
    std::vector<const CanvasGroup*> groups_;
};
// False when a group above (or on) the object lets pointers through.
bool GroupsBlockRaycasts(const GameObject* go);

}  // namespace engine::ui
