#pragma once
// Pointer events for interface widgets.
//
// Every frame the EventSystem replays the pointer events of the frame (the mouse as pointer -1
// while the cursor is free, every finger by its id) against the interface: the top-most graphic
// whose raycastTarget is on is hit (not one under a group that lets pointers through, not one
// clipped away by a mask), and the events go to the objects above it the way a component engine
// sends them:
//   enter / exit  to every object from the hit one up to where the old and new hovered chains meet;
//   down          to the nearest object (from the hit one up) that takes it, else to the nearest that
//                 takes clicks; up goes to that same object;
//   click         on release, when the object that takes clicks under the pointer is the one found
//                 at the press and no other object took over the pointer by dragging;
//   drag          (begin, drag, end) to the nearest object that takes drags, once the pointer has
//                 moved past the drag threshold (at once for objects that ask for no threshold).
// Components of the core engine receive them through their OnPointer... methods. Which events a
// component takes is declared by deriving from PointerReceiver or by registering its type.
#include <functional>
#include <map>
#include <optional>
#include <typeindex>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_render.h"

namespace engine {

struct PointerEventData {
    int pointerId = -1;  // -1 the mouse, 0 and up the fingers
    Vector2 position;    // screen pixels, y up
    Vector2 delta;       // since the last event of this pointer
    Vector2 pressPosition;
    Vector2 scrollDelta;
    int clickCount = 0;
    float clickTime = 0.0f;
    GameObject* pointerEnter = nullptr;           // the object hovered
    GameObject* pointerPress = nullptr;           // the object that took the press
    GameObject* rawPointerPress = nullptr;        // the object hit at the press
    GameObject* pointerDrag = nullptr;            // the object that takes drags
    GameObject* pointerCurrentRaycast = nullptr;  // the object hit now
    bool eligibleForClick = false;
    bool dragging = false;
    mutable bool used = false;
    void Use() const { used = true; }
};

}  // namespace engine

namespace engine::ui {

enum PointerEvents : unsigned {
    kPointerEnter = 1u << 0,
    kPointerExit = 1u << 1,
    kPointerDown = 1u << 2,
    kPointerUp = 1u << 3,
    kPointerClick = 1u << 4,
    kDrag = 1u << 5,  // begin drag, drag, end drag
    kScroll = 1u << 6,
    kSelect = 1u << 7,  // select / deselect / per-frame while selected
};

// A component that takes pointer events says which (and can take the extra ones here).
class PointerReceiver {
  public:
    virtual ~PointerReceiver() = default;
    virtual unsigned PointerEventMask() const = 0;
    // False: drags start on the first movement (sliders, joysticks).
    virtual bool UseDragThreshold() const { return true; }
    virtual void OnBeginDrag(const PointerEventData& /*e*/) {}
    virtual void OnEndDrag(const PointerEventData& /*e*/) {}
    virtual void OnScroll(const PointerEventData& /*e*/) {}
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
    // Every frame while selected (input fields read the keyboard here).
    virtual void OnUpdateSelected() {}
};

// Widgets that animate on unscaled time (tints, scrolling, carets) register while enabled; the
// event system ticks them every frame after routing the pointers.
class UiTicker {
  public:
    virtual ~UiTicker() = default;
    virtual void UiTick(float unscaledDeltaTime) = 0;
};
void RegisterTicker(Component* c);  // `c` is also a UiTicker
void UnregisterTicker(Component* c);

// For components that do not derive from PointerReceiver (game code): the events their type takes.
void RegisterPointerEvents(std::type_index type, unsigned mask);
template <class T>
void AcceptPointerEvents(unsigned mask) {
    RegisterPointerEvents(typeid(T), mask);
}
unsigned PointerEventsOf(const Component& c);

struct RaycastHit {
    GameObject* gameObject = nullptr;
    class Graphic* graphic = nullptr;
};

class EventSystem final : public System {
  public:
    EventSystem();
    ~EventSystem() override;
    static EventSystem* current();

    void BeginFrame() override;

    // Everything hit at a screen point, top-most first.
    std::vector<RaycastHit> RaycastAll(Vector2 screen) const;
    GameObject* RaycastTop(Vector2 screen) const;
    // Whether a pointer is over a raycast target (the game ignores such touches for looking around).
    bool IsPointerOverGameObject(int pointerId = -1) const;
    // The object a pointer pressed, while it is held.
    GameObject* PressedObject(int pointerId) const;

    GameObject* currentSelectedGameObject() const { return selected_.get(); }
    void SetSelectedGameObject(GameObject* go);

    float pixelDragThreshold = 10.0f;
    float clickInterval = 0.3f;  // clicks closer than this count up clickCount

  private:
    struct PointerState {
        PointerEventData data;
        Handle<GameObject> enter, press, rawPress, click, drag, lastRaycast;
        std::vector<Handle<GameObject>> hovered;  // enter chain, the hit object first
        bool down = false;
        bool dragging = false;
        bool eligibleForClick = false;
        float lastClickTime = -100.0f;
        Handle<GameObject> lastClicked;
    };
    PointerState& State(int id);
    void Move(PointerState& p, Vector2 position);
    void Press(PointerState& p, Vector2 position);
    void Release(PointerState& p, Vector2 position, bool removePointer);
    void Scroll(PointerState& p, Vector2 delta);
    void UpdateHover(PointerState& p, GameObject* hit);
    void Fill(PointerState& p);
    void TickWidgets();

    std::map<int, PointerState> pointers_;
    Handle<GameObject> selected_;
    // What can be hit, kept between raycasts until a callback runs.
    mutable std::vector<GraphicVisit> targets_;
    mutable bool targetsValid_ = false;
    bool routing_ = false;
};

// Where the event system runs within BeginFrame: after the input is applied, before whatever
// reacts to the widgets.
inline constexpr int kEventSystemPriority = -100;

// Adds the event system (and the input it reads) to the engine unless it is there already.
void InstallEventSystem();

}  // namespace engine::ui
