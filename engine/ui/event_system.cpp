/*
 * Turns the input events of a frame into pointer, drag, scroll and selection callbacks on
 * interface objects. BeginFrame lays out the canvases, routes the events to Move, Press, Release
 * and Scroll, refreshes the hover and selection, and then ticks the widgets. Those four raycast
 * for the top graphic and climb its parents to an object whose event mask takes the event. What a
 * pointer holds between events lives in its PointerState as handles, because callbacks may destroy
 * objects. The raycast target list is cached while events are routed and dropped after callbacks
 * that may have changed the scene.
 */
#include "engine/ui/event_system.h"

#include "engine/core/stepped_list.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_render.h"

namespace engine::ui {

using input::EventType;
using input::InputEvent;

namespace {

// Built on the first call, so types can register from static initialisers in other source files
// whatever order those run in.
std::unordered_map<std::type_index, unsigned>& RegisteredMasks() {
    static std::unordered_map<std::type_index, unsigned> m;
    return m;
}

SteppedList<UiTicker>& Tickers() {
    static SteppedList<UiTicker> t;
    return t;
}

EventSystem*& Current() {
    static EventSystem* c = nullptr;
    return c;
}

bool Takes(const Component& c, unsigned bit) {
    if (!c.isActiveAndEnabled() || c.lifeState().destroying) return false;
    return (PointerEventsOf(c) & bit) != 0;
}

bool ObjectTakes(const GameObject* go, unsigned bit) {
    for (auto& c : go->components())
        if (Takes(*c, bit)) return true;
    return false;
}

// The nearest object from `go` up that takes the event.
GameObject* FindHandler(GameObject* go, unsigned bit) {
    // The search starts at the object itself. A hit on a label that takes no clicks inside a
    // button that does ends at the button.
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (ObjectTakes(t->gameObject(), bit)) return t->gameObject();
    return nullptr;
}

// Scrolling is the one case here that needs a PointerReceiver; the others are called on the
// component itself. Selection, begin drag and end drag go through SendReceivers instead.
void Call(Component& c, unsigned bit, const PointerEventData& e) {
    auto* r = dynamic_cast<PointerReceiver*>(&c);
    switch (bit) {
        case kPointerEnter:
            c.OnPointerEnter(e);
            break;
        case kPointerExit:
            c.OnPointerExit(e);
            break;
        case kPointerDown:
            c.OnPointerDown(e);
            break;
        case kPointerUp:
            c.OnPointerUp(e);
            break;
        case kPointerClick:
            c.OnPointerClick(e);
            break;
        case kDrag:
            c.OnDrag(e);
            break;
        case kScroll:
            if (r) r->OnScroll(e);
            break;
        default:
            break;
    }
}

// Sends to every component of the object that takes the event (every enabled one for enter and
// exit). Components may destroy or switch things off while it runs.
void Send(GameObject* go, unsigned bit, const PointerEventData& e) {
    if (!go) return;
    // Targets are gathered as handles before the first call, because a callback may add or remove
    // components and upset the loop over them. A component destroyed by an earlier callback then
    // reads as null and is passed over.
    std::vector<Handle<Component>> targets;
    for (auto& c : go->components()) {
        bool any = bit == kPointerEnter || bit == kPointerExit;
        if (any ? (c->isActiveAndEnabled() && !c->lifeState().destroying && c.get() != go->transform())
                : Takes(*c, bit))
            targets.emplace_back(c.get());
    }
    for (auto& h : targets)
        if (Component* c = h.get()) Call(*c, bit, e);
}

// The counterpart of Send for callbacks that only PointerReceiver has. The gathering loop keeps
// receivers only, so the cast in the second loop holds.
template <class F>
void SendReceivers(GameObject* go, unsigned bit, F fn) {
    if (!go) return;
    std::vector<Handle<Component>> targets;
    for (auto& c : go->components())
        if (Takes(*c, bit) && dynamic_cast<PointerReceiver*>(c.get())) targets.emplace_back(c.get());
    for (auto& h : targets)
        if (Component* c = h.get()) fn(*dynamic_cast<PointerReceiver*>(c));
}

// One active component that takes drags and declines the threshold is enough to decide for the
// whole object.
bool UsesThreshold(GameObject* go) {
    if (!go) return true;
    for (auto& c : go->components())
        if (auto* r = dynamic_cast<PointerReceiver*>(c.get());
            r && Takes(*c, kDrag) && !r->UseDragThreshold())
            return false;
    return true;
}

// Maps an event to the pointer it belongs to: the mouse for motion, wheel and left button, the
// event's own id for touches. The value -1000 means no pointer, so the other mouse buttons are not
// routed.
int PointerOf(const InputEvent& e) {
    switch (e.type) {
        case EventType::MouseMove:
        case EventType::MouseMotion:
        case EventType::MouseWheel:
            return input::kMousePointer;
        case EventType::MouseButton:
            return e.id == input::kMouseLeft ? input::kMousePointer : -1000;
        case EventType::TouchDown:
        case EventType::TouchMove:
        case EventType::TouchUp:
            return e.id;
        default:
            return -1000;
    }
}

bool IsMove(const InputEvent& e) {
    return e.type == EventType::MouseMove || e.type == EventType::MouseMotion ||
           e.type == EventType::TouchMove;
}

}  // namespace

// Gives a mask to component types that are not a PointerReceiver; a receiver's own mask is used
// first. Registering a type again replaces its mask.
void RegisterPointerEvents(std::type_index type, unsigned mask) {
    RegisteredMasks()[type] = mask;
}

unsigned PointerEventsOf(const Component& c) {
    if (auto* r = dynamic_cast<const PointerReceiver*>(&c)) return r->PointerEventMask();
    // typeid gives the exact dynamic type, so a class derived from a registered one needs its own
    // registration.
    auto it = RegisteredMasks().find(typeid(c));
    return it == RegisteredMasks().end() ? 0u : it->second;
}

void RegisterTicker(Component* c) {
    Tickers().Add(c, dynamic_cast<UiTicker*>(c));
}

void UnregisterTicker(Component* c) {
    if (auto* t = dynamic_cast<UiTicker*>(c)) Tickers().Remove(t);
}

EventSystem::EventSystem() {
    Current() = this;
}

EventSystem::~EventSystem() {
    // A newer instance may have become current in the meantime, and destroying an older one must
    // leave it in place.
    if (Current() == this) Current() = nullptr;
}

EventSystem* EventSystem::current() {
    return Current();
}

EventSystem::PointerState& EventSystem::State(int id) {
    auto [it, added] = pointers_.try_emplace(id);
    if (added) it->second.data.pointerId = id;
    return it->second;
}

// Hits come back topmost first: the targets are walked from the last collected to the first, and
// RaycastTop takes the front one.
std::vector<RaycastHit> EventSystem::RaycastAll(Vector2 screen) const {
    std::vector<RaycastHit> hits;
    if (!targetsValid_) {
        targets_.clear();
        for (const GraphicVisit& v : CollectGraphics())
            if (v.graphic->raycastTarget && v.raycastable) targets_.push_back(v);
        // Outside BeginFrame routing_ is false, so each such call collects the graphics anew and
        // sees the present layout.
        targetsValid_ = routing_;  // kept only while the frame's pointers are routed
    }
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
        const GraphicVisit& v = *it;
        // Tested again because a graphic in the cached list may have been switched since it was
        // collected.
        if (!v.graphic->raycastTarget) continue;
        if (v.clipped && !v.clip.Contains(screen)) continue;
        RectTransform* r = v.graphic->rectTransform();
        Vector2 local;
        // The test is made in the graphic's own space, so a rotated or scaled rectangle is hit by
        // its real shape.
        if (!r || !ScreenToLocal(v.localToWorld, screen, local) || !r->rect().Contains(local)) continue;
        hits.push_back({v.graphic->gameObject(), v.graphic});
    }
    return hits;
}

GameObject* EventSystem::RaycastTop(Vector2 screen) const {
    auto hits = RaycastAll(screen);
    return hits.empty() ? nullptr : hits.front().gameObject;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.enter.get() != nullptr;
}

GameObject* EventSystem::PressedObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end() || !it->second.down) return nullptr;
    return it->second.press.get();
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    if (selected_.get() == go) return;
    GameObject* old = selected_.get();
    // Changed before the callbacks run. If OnDeselect selects something else, the check below sees
    // it and go gets no OnSelect.
    selected_ = go;
    if (old) SendReceivers(old, kSelect, [](PointerReceiver& r) { r.OnDeselect(); });
    if (go && selected_.get() == go) SendReceivers(go, kSelect, [](PointerReceiver& r) { r.OnSelect(); });
}

// Copies the handles into the raw pointers that callbacks read. Call it again before sending after
// any callback, so that objects destroyed in between show as null.
void EventSystem::Fill(PointerState& p) {
    p.data.pointerEnter = p.enter.get();
    p.data.pointerPress = p.press.get();
    p.data.rawPointerPress = p.rawPress.get();
    p.data.pointerDrag = p.drag.get();
    p.data.pointerCurrentRaycast = p.lastRaycast.get();
    p.data.eligibleForClick = p.eligibleForClick;
    p.data.dragging = p.dragging;
    p.data.used = false;
}

// Moving between two buttons in one panel sends exit to the first and enter to the second, while
// the panel, which contains both, gets neither.
void EventSystem::UpdateHover(PointerState& p, GameObject* hit) {
    // The enter handle also reads null once its object is destroyed. The hovered list is then
    // still filled, and its remaining objects are owed an exit.
    if (p.enter.get() == hit && (hit || p.hovered.empty())) return;
    targetsValid_ = false;  // the callbacks may change what lies where
    Fill(p);
    // With no new target, or with the old one gone, there is no chain to compare, so everything
    // still hovered gets its exit. A new target is then entered all the way up from an empty
    // state.
    if (!hit || !p.enter) {
        for (auto& h : p.hovered)
            if (GameObject* go = h.get()) Send(go, kPointerExit, p.data);
        p.hovered.clear();
        p.enter = nullptr;
        if (!hit) return;
    }
    if (p.enter.get() == hit) return;
    // The nearest object above both the old and the new target keeps the pointer.
    GameObject* common = nullptr;
    if (GameObject* old = p.enter.get()) {
        for (Transform* a = old->transform(); a && !common; a = a->parent())
            for (Transform* b = hit->transform(); b; b = b->parent())
                if (a == b) {
                    common = a->gameObject();
                    break;
                }
        for (Transform* t = old->transform(); t && t->gameObject() != common; t = t->parent()) {
            GameObject* go = t->gameObject();
            Send(go, kPointerExit, p.data);
            // Dead handles are swept out along with the object that was just left.
            std::erase_if(p.hovered, [go](const Handle<GameObject>& h) { return !h || h.get() == go; });
        }
    }
    p.enter = hit;
    // Filled again so that enter callbacks see the new object in pointerEnter; the exits above
    // carried the old one.
    Fill(p);
    for (Transform* t = hit->transform(); t && t->gameObject() != common; t = t->parent()) {
        GameObject* go = t->gameObject();
        Send(go, kPointerEnter, p.data);
        p.hovered.emplace_back(go);
        if (!hit->IsAlive()) break;
    }
}

// Updates the hover first, then the drag. A drag begins once the pointer has gone far enough from
// where it was pressed, and the same move then sends the first OnDrag.
void EventSystem::Move(PointerState& p, Vector2 position) {
    p.data.delta = position - p.data.position;
    p.data.position = position;
    GameObject* hit = RaycastTop(position);
    p.lastRaycast = hit;
    UpdateHover(p, hit);
    if (!p.down || !p.drag) return;
    GameObject* drag = p.drag.get();
    if (!p.dragging) {
        bool threshold = UsesThreshold(drag);
        float moved = (position - p.data.pressPosition).magnitude();
        // The distance is measured in a straight line from the press: with a threshold of 10, a
        // move of 6 across and 8 down is exactly 10 and starts the drag.
        if (!threshold || moved >= pixelDragThreshold) {
            Fill(p);
            // Fill has just copied p.dragging, which is still false, so the flag is set by hand
            // for OnBeginDrag.
            p.data.dragging = true;
            SendReceivers(drag, kDrag, [&](PointerReceiver& r) { r.OnBeginDrag(p.data); });
            p.dragging = true;
        }
    }
    // OnBeginDrag may have destroyed the dragged object, so the handle is tested again.
    if (!p.dragging || !p.drag) return;
    if (p.press.get() != p.drag.get()) {
        // Another object took the pointer over: the pressed one lets go and gets no click.
        Fill(p);
        // On later moves press is already null, so this branch runs again without sending a second
        // pointer-up.
        if (GameObject* pressed = p.press.get()) Send(pressed, kPointerUp, p.data);
        p.eligibleForClick = false;
        p.press = nullptr;
        p.rawPress = nullptr;
    }
    Fill(p);
    Send(p.drag.get(), kDrag, p.data);
    targetsValid_ = false;
}

// Finds separate handlers for press, click and drag, which may be three different objects, and
// keeps them for Move and Release.
void EventSystem::Press(PointerState& p, Vector2 position) {
    p.data.delta = position - p.data.position;
    p.data.position = position;
    p.data.pressPosition = position;
    p.eligibleForClick = true;
    p.dragging = false;
    p.down = true;
    GameObject* hit = RaycastTop(position);
    p.lastRaycast = hit;

    // A press on anything that does not take selection ends the current selection.
    if (GameObject* sel = selected_.get(); sel && FindHandler(hit, kSelect) != sel)
        SetSelectedGameObject(nullptr);

    UpdateHover(p, hit);
    Fill(p);
    GameObject* pressed = FindHandler(hit, kPointerDown);
    GameObject* click = FindHandler(hit, kPointerClick);
    if (pressed) Send(pressed, kPointerDown, p.data);
    // An object that takes clicks but not presses still counts as the pressed one, so
    // PressedObject reports it and double clicks are counted on it.
    if (!pressed) pressed = click;

    float now = Time::unscaledTime;
    // Counts from the release of the last click to this press. With an interval of 0.3, a click
    // finished at 1.0 and a press at 1.2 on the same object give a count of 2.
    if (pressed && pressed == p.lastClicked.get() && now - p.lastClickTime < clickInterval)
        ++p.data.clickCount;
    else
        p.data.clickCount = 1;
    p.data.clickTime = now;

    p.press = pressed;
    p.rawPress = hit;
    p.click = click;
    p.drag = FindHandler(hit, kDrag);
    // An object that declines the threshold begins its drag on the press itself, before the
    // pointer has moved.
    if (p.drag && !UsesThreshold(p.drag.get())) {
        Fill(p);
        p.data.dragging = true;
        SendReceivers(p.drag.get(), kDrag, [&](PointerReceiver& r) { r.OnBeginDrag(p.data); });
        p.dragging = true;
    }
    targetsValid_ = false;
}

// Sends pointer-up, then the click, then the end of the drag, and clears the state only
// afterwards, because Fill reads it for each of these callbacks. Without a press before it, only
// the hover is updated.
void EventSystem::Release(PointerState& p, Vector2 position, bool removePointer) {
    p.data.delta = position - p.data.position;
    p.data.position = position;
    GameObject* hit = RaycastTop(position);
    p.lastRaycast = hit;
    Fill(p);
    if (p.down) {
        if (GameObject* pressed = p.press.get()) Send(pressed, kPointerUp, p.data);
        GameObject* clickHere = FindHandler(hit, kPointerClick);
        // The click needs the same handler under the press and the release: sliding off a button
        // before letting go gives a pointer-up and no click. A drag handled by the pressed object
        // itself does not cancel the click.
        if (p.eligibleForClick && p.click && p.click.get() == clickHere) {
            Fill(p);
            Send(clickHere, kPointerClick, p.data);
            p.lastClicked = clickHere;
            p.lastClickTime = Time::unscaledTime;
        }
        if (p.dragging && p.drag) {
            Fill(p);
            SendReceivers(p.drag.get(), kDrag, [&](PointerReceiver& r) { r.OnEndDrag(p.data); });
        }
    }
    targetsValid_ = false;
    p.down = false;
    p.dragging = false;
    p.eligibleForClick = false;
    p.press = nullptr;
    p.rawPress = nullptr;
    p.click = nullptr;
    p.drag = nullptr;
    // A pointer that goes away, such as a lifted finger, leaves everything it hovered; the mouse
    // stays and hovers what it was released over.
    if (removePointer)
        UpdateHover(p, nullptr);
    else
        UpdateHover(p, hit);
}

// Uses the pointer's last known position. The delta is set after Fill and cleared after sending,
// so later events of this pointer do not carry it.
void EventSystem::Scroll(PointerState& p, Vector2 delta) {
    GameObject* hit = RaycastTop(p.data.position);
    GameObject* target = FindHandler(hit, kScroll);
    if (!target) return;
    Fill(p);
    p.data.scrollDelta = delta;
    Send(target, kScroll, p.data);
    p.data.scrollDelta = {};
    targetsValid_ = false;
}

void EventSystem::BeginFrame() {
    // Layout comes first so that the raycasts below test this frame's rectangles.
    Canvas::LayoutAll();
    targetsValid_ = false;
    routing_ = true;
    const input::InputState& in = input::Input::state();
    const bool locked = in.cursorLocked();

    // A locked cursor is no pointer: let go of whatever it held, without a click.
    if (locked) {
        if (auto it = pointers_.find(input::kMousePointer); it != pointers_.end()) {
            // Cleared before Release, which then sends pointer-up and end drag but no click.
            // Erasing the entry makes the mouse start afresh once the cursor is unlocked.
            it->second.eligibleForClick = false;
            Release(it->second, it->second.data.position, true);
            pointers_.erase(it);
        }
    }

    const auto& events = in.frameEvents();
    for (size_t i = 0; i < events.size(); ++i) {
        const InputEvent& e = events[i];
        int id = PointerOf(e);
        if (id == -1000) continue;
        if (id == input::kMousePointer && locked) continue;
        if (IsMove(e)) {
            // Only the last of a run of moves of this pointer matters.
            bool later = false;
            // Looks for this pointer's next event, passing over those of others. In move, move,
            // press the first move is dropped and the second is handled before the press; its
            // delta covers both, since the position was not updated in between.
            for (size_t j = i + 1; j < events.size(); ++j) {
                if (PointerOf(events[j]) != id) continue;
                later = IsMove(events[j]);
                break;
            }
            if (later) continue;
            Move(State(id), e.position);
            continue;
        }
        switch (e.type) {
            case EventType::MouseButton:
                // A button release counts only if its press was routed; one pressed while the
                // cursor was locked has no state here to let go of.
                if (e.down)
                    Press(State(id), e.position);
                else if (State(id).down)
                    Release(State(id), e.position, false);
                break;
            case EventType::MouseWheel:
                Scroll(State(id), e.delta);
                break;
            case EventType::TouchDown:
                if (State(id).down) Release(State(id), State(id).data.position, true);  // a lost finger up
                // Set beforehand so that the press of a new finger reports a delta of zero instead
                // of the distance from an older position.
                State(id).data.position = e.position;
                Press(State(id), e.position);
                break;
            case EventType::TouchUp: {
                PointerState& p = State(id);
                // The last stretch is routed as a move, so a drag gets its final position before
                // it ends.
                if (p.data.position != e.position) Move(p, e.position);
                Release(p, e.position, true);
                // Erased last, because p refers into this entry and Release still works on it.
                pointers_.erase(id);
                break;
            }
            default:
                break;
        }
    }

    // Things move under a resting pointer too: keep the hovered objects current.
    if (!locked && in.mousePresent()) {
        PointerState& m = State(input::kMousePointer);
        GameObject* hit = RaycastTop(in.mousePosition());
        if (hit != m.enter.get()) UpdateHover(m, hit);
    }

    targetsValid_ = false;  // the cache holds raw pointers: never beyond the routing
    routing_ = false;
    if (GameObject* sel = selected_.get()) {
        // An object that was switched off loses the selection. The others are updated after the
        // pointers, so a press in this frame has already changed the selection.
        if (!sel->activeInHierarchy())
            SetSelectedGameObject(nullptr);
        else
            SendReceivers(sel, kSelect, [](PointerReceiver& r) { r.OnUpdateSelected(); });
    }
    TickWidgets();
}

void EventSystem::TickWidgets() {
    // Unscaled time keeps widgets moving at their normal pace when game time is slowed or stopped.
    const float dt = Time::unscaledDeltaTime;
    Tickers().ForEach([dt](UiTicker& t) { t.UiTick(dt); });
}

static_assert(kEventSystemPriority > input::kInputPriority, "pointers are routed once the input is applied");

// May be called more than once: a second event system is not added when one is already there. The
// input core goes in first, since BeginFrame reads its state.
void InstallEventSystem() {
    input::InstallCore();
    if (!Engine::Get().GetSystem<EventSystem>())
        Engine::Get().AddSystem(std::make_unique<EventSystem>(), kEventSystemPriority);
}

}  // namespace engine::ui
