/*
 * Owns a scene's objects and takes their components through waking, per-frame calls and teardown.
 * Flags on each component (awoken, enabledCalled, started, destroying) decide which callback may
 * run next, and they change before the callback runs so that a nested call does not repeat it.
 * Ordinary destruction is queued as handles and carried out by ProcessDestroyQueue. The component
 * lists hold bare pointers; a removal leaves a null in its place, which keeps indices steady while
 * a phase is walking the list, until ProcessDestroyQueue closes the gaps.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

Scene::Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    // Free children before parents' bookkeeping matters; no callbacks here (UnloadAll runs them).
    for (auto& go : objects_) go->MarkDead();
    objects_.clear();
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    auto go = std::make_unique<GameObject>(std::move(name));
    // Taken before the unique_ptr moves into objects_; the object itself stays where it is, so the
    // pointer remains good when the vector grows.
    GameObject* raw = go.get();
    raw->scene_ = this;
    objects_.push_back(std::move(go));
    if (parent) raw->transform()->SetParent(parent, false);
    return raw;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (auto& go : objects_)
        if (!go->transform()->parent() && go->IsAlive()) out.push_back(go.get());
    return out;
}

// A plain name matches an object at any depth, the first one in objects_ order. A path has to
// start at a root: "UI/Android/FireButton" looks for a root "UI" and asks its transform for
// "Android/FireButton". A leading slash is simply dropped, so "/Player" still searches at all
// depths.
GameObject* Scene::Find(std::string_view path, bool includeInactive) const {
    if (path.empty()) return nullptr;
    if (path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    if (slash == std::string_view::npos) {
        for (auto& go : objects_)
            if (go->name() == path && (includeInactive || go->activeInHierarchy())) return go.get();
        return nullptr;
    }
    std::string_view first = path.substr(0, slash), rest = path.substr(slash + 1);
    for (auto& go : objects_) {
        if (go->transform()->parent() || go->name() != first) continue;
        if (Transform* t = go->transform()->Find(rest)) {
            // An inactive match does not end the search, since a later root of the same name may
            // hold an active one.
            if (includeInactive || t->gameObject()->activeInHierarchy()) return t->gameObject();
        }
    }
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (auto& go : objects_)
        if (go->tag() == tag && go->activeInHierarchy()) return go.get();
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& go : objects_)
        if (go->tag() == tag && go->activeInHierarchy()) out.push_back(go.get());
    return out;
}

namespace {
// Indexed by Scene::Phase, so the order here has to stay fixed, update, late.
constexpr uint32_t kPhaseBits[] = {Component::kFixedUpdateCallback, Component::kUpdateCallback,
                                   Component::kLateUpdateCallback};
}  // namespace

// Remembers the component's index in each list it joins, so that Untrack can go straight to it. A
// class with just an Update callback lands in components_ and phases_[kUpdate], and its other
// phaseAt_ entries are not written.
void Scene::Track(Component* c) {
    c->trackedAt_ = components_.size();
    components_.push_back(c);
    const uint32_t bits = c->OverriddenCallbacks();
    for (int p = 0; p < kPhases; ++p) {
        if (!(bits & kPhaseBits[p])) continue;
        c->phaseAt_[p] = phases_[p].size();
        phases_[p].push_back(c);
    }
}

// Blanks the entries instead of erasing them, because a phase may be walking the list and the
// stored indices of later components must keep their meaning. A stored index is used only if the
// slot really holds c; otherwise the list is searched.
bool Scene::Untrack(Component* c) {
    auto it = c->trackedAt_ < components_.size() && components_[c->trackedAt_] == c
                  ? components_.begin() + static_cast<std::ptrdiff_t>(c->trackedAt_)
                  : std::find(components_.begin(), components_.end(), c);
    if (it == components_.end()) return false;
    *it = nullptr;
    componentsDirty_ = true;
    const uint32_t bits = c->OverriddenCallbacks();
    for (int p = 0; p < kPhases; ++p) {
        if (!(bits & kPhaseBits[p])) continue;
        auto& list = phases_[p];
        if (c->phaseAt_[p] < list.size() && list[c->phaseAt_[p]] == c) {
            list[c->phaseAt_[p]] = nullptr;
            continue;
        }
        // The newest come and go most (effects, feed rows): look from the back.
        auto rit = std::find(list.rbegin(), list.rend(), c);
        if (rit != list.rend()) *rit = nullptr;
    }
    return true;
}

// A component on an inactive object is tracked but not woken; that waits for a later
// ActivateComponent.
void Scene::OnComponentAttached(Component* c) {
    Track(c);
    if (c->gameObject()->activeInHierarchy()) ActivateComponent(c);
}

void Scene::ActivateComponent(Component* c) {
    if (c->state_.destroying || !c->gameObject()->activeInHierarchy()) return;
    if (!c->state_.awoken) {
        c->state_.awoken = true;
        c->Awake();
        // Awake may have destroyed the component or switched its object off, so the conditions are
        // tested again before OnEnable.
        if (c->state_.destroying || !c->gameObject()->activeInHierarchy()) return;
    }
    // Awake does not depend on enabled_, but OnEnable and the queue for Start do.
    if (c->enabled_ && !c->state_.enabledCalled) {
        c->state_.enabledCalled = true;
        c->OnEnable();
        // Switching a component off and on before its Start queues it twice; RunStarts drops the
        // second entry because started is set by then.
        if (!c->state_.started) pendingStart_.emplace_back(c);
    }
}

// Pairs each OnDisable with an earlier OnEnable. The started flag is left alone, so enabling the
// component again does not give it a second Start.
void Scene::DeactivateComponent(Component* c) {
    if (c->state_.enabledCalled) {
        c->state_.enabledCalled = false;
        c->OnDisable();
    }
}

void Scene::RunStarts() {
    while (!pendingStart_.empty()) {
        // Taken out of the member first, because a Start that activates components appends to
        // pendingStart_ while this loop runs.
        std::vector<Handle<Component>> batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto& h : batch) {
            Component* c = h.get();
            // A component disabled before its turn loses its place here, and ActivateComponent
            // queues it again later because started is still false.
            if (!c || c->state_.destroying || c->state_.started || !c->state_.enabledCalled) continue;
            c->state_.started = true;
            c->Start();
        }
        // Components created by a Start get theirs on the next frame, as in the component engine.
        break;
    }
}

namespace {
template <class F>
void ForEachRunning(std::vector<Component*>& list, F f) {
    // Walks by index and reads the size afresh, since a callback may attach components and make
    // the vector reallocate. Newcomers are reached in the same pass but skipped until RunStarts
    // has started them.
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c) continue;
        const auto& s = c->lifeState();
        if (s.destroying || !s.started || !s.enabledCalled) continue;
        f(c);
    }
}
}  // namespace

void Scene::RunFixedUpdate() {
    ForEachRunning(phases_[kFixed], [](Component* c) { c->FixedUpdate(); });
}
void Scene::RunUpdate() {
    ForEachRunning(phases_[kUpdate], [](Component* c) { c->Update(); });
}
void Scene::RunLateUpdate() {
    ForEachRunning(phases_[kLate], [](Component* c) { c->LateUpdate(); });
}

void Scene::Destroy(GameObject* go, float delay) {
    if (!go || go->scene_ != this) {
        if (go && go->scene_) go->scene_->Destroy(go, delay);
        return;
    }
    if (delay > 0.0f) {
        delayedDestroys_.push_back({Handle<GameObject>(go), delay});
        return;
    }
    destroyQueue_.emplace_back(go);
}

void Scene::Destroy(Component* c) {
    if (!c || !c->gameObject()) return;
    if (c == c->gameObject()->transform()) {
        LogWarning("Destroying a Transform is not allowed; destroy its GameObject instead");
        return;
    }
    Scene* s = c->gameObject()->scene_;
    if (s != this && s) {
        s->Destroy(c);
        return;
    }
    componentDestroyQueue_.emplace_back(c);
}

// The index moves on only when the entry stays, as erasing shifts the next one into slot i. With a
// delay of 0.05 and steps of 0.02, the remaining time goes 0.03, 0.01, -0.01, and the third call
// queues the object.
void Scene::TickDelayedDestroys(float dt) {
    for (size_t i = 0; i < delayedDestroys_.size();) {
        auto& d = delayedDestroys_[i];
        d.remaining -= dt;
        if (!d.target) {
            delayedDestroys_.erase(delayedDestroys_.begin() + i);
        } else if (d.remaining <= 0.0f) {
            destroyQueue_.push_back(d.target);
            delayedDestroys_.erase(delayedDestroys_.begin() + i);
        } else {
            ++i;
        }
    }
}

// Does at most 16 rounds, so callbacks that keep queueing destruction cannot hold up the frame
// forever; what is left waits for the next call. Must not be called from inside a phase callback,
// since closing the gaps shifts the entries that ForEachRunning is walking.
void Scene::ProcessDestroyQueue() {
    // Destroy callbacks may queue more destruction; keep going until the queues are empty.
    for (int guard = 0; guard < 16 && (!destroyQueue_.empty() || !componentDestroyQueue_.empty()); ++guard) {
        // Both queues are moved out before they are walked, because OnDisable and OnDestroy may
        // add to them.
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& h : comps)
            if (Component* c = h.get()) DetachComponentNow(c);
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& h : objs)
            if (GameObject* go = h.get()) DestroyNow(go);
    }
    if (componentsDirty_) {
        components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
        // The stored indices are rewritten after the gaps close: [A, null, B] becomes [A, B], and
        // B's index goes from 2 to 1.
        for (size_t i = 0; i < components_.size(); ++i) components_[i]->trackedAt_ = i;
        for (int p = 0; p < kPhases; ++p) {
            auto& list = phases_[p];
            list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
            for (size_t i = 0; i < list.size(); ++i) list[i]->phaseAt_[p] = i;
        }
        componentsDirty_ = false;
    }
}

void Scene::DetachComponentNow(Component* c) {
    GameObject* go = c->gameObject();
    if (c->state_.destroying) return;
    c->state_.destroying = true;
    if (c->state_.enabledCalled) {
        c->state_.enabledCalled = false;
        c->OnDisable();
    }
    if (c->state_.awoken) c->OnDestroy();
    // Has to come before the erase below, which frees c while Untrack still reads its indices.
    Untrack(c);
    auto& list = go->components_;
    for (auto i = list.begin(); i != list.end(); ++i) {
        if (i->get() == c) {
            list.erase(i);  // frees c; handles read null
            go->overriddenCallbacksKnown_ = false;
            ++GameObject::componentsVersion_;
            break;
        }
    }
}

void Scene::DestroyNow(GameObject* go) {
    if (!go->IsAlive()) return;
    // Children first, deepest last in the list order, like the component engine's teardown.
    auto children = go->transform()->children();
    // Walks a copy of the child list, since each child's DestroyNow removes it from this
    // transform's own list.
    for (Transform* child : children) DestroyNow(child->gameObject());
    for (auto& cp : go->components_) {
        Component* c = cp.get();
        if (c == go->transform() || c->state_.destroying) continue;
        c->state_.destroying = true;
        if (c->state_.enabledCalled) {
            c->state_.enabledCalled = false;
            c->OnDisable();
        }
        if (c->state_.awoken) c->OnDestroy();
    }
    // Done after all callbacks and for the Transform too, which the loop above skips.
    for (auto& cp : go->components_) Untrack(cp.get());
    if (Transform* p = go->transform()->parent()) {
        p->NoteTreeChanged();
        p->RemoveChild(go->transform());
    }
    go->transform()->parent_ = nullptr;
    GameObject::NoteActivityChanged();
    go->transform()->WorldChanged();
    go->MarkDead();
    for (auto i = objects_.begin(); i != objects_.end(); ++i) {
        if (i->get() == go) {
            objects_.erase(i);
            break;
        }
    }
}

void Scene::DestroyImmediate(GameObject* go) {
    if (!go || !go->IsAlive()) return;
    if (go->scene_ != this) {
        if (go->scene_) go->scene_->DestroyImmediate(go);
        return;
    }
    DestroyNow(go);
}

void Scene::MoveToScene(GameObject* go, Scene& target) {
    if (&target == this || !go) return;
    std::vector<GameObject*> subtree;
    std::vector<GameObject*> stack{go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        subtree.push_back(g);
        for (Transform* c : g->transform()->children()) stack.push_back(c->gameObject());
    }
    // Objects move by their owning pointer and their transforms are not touched, so links inside
    // the subtree survive and no lifecycle callback runs.
    for (GameObject* g : subtree) {
        for (auto i = objects_.begin(); i != objects_.end(); ++i) {
            if (i->get() == g) {
                target.objects_.push_back(std::move(*i));
                objects_.erase(i);
                break;
            }
        }
        g->scene_ = &target;
        for (auto& cp : g->components_) {
            // Untrack comes first because it relies on the indices that Track overwrites. The
            // pending Start below moves along as well, or the new scene would never run it.
            if (Untrack(cp.get())) target.Track(cp.get());
            for (auto ps = pendingStart_.begin(); ps != pendingStart_.end(); ++ps) {
                if (ps->get() == cp.get()) {
                    pendingStart_.erase(ps);
                    target.pendingStart_.emplace_back(cp.get());
                    break;
                }
            }
        }
    }
}

void Scene::UnloadAll() {
    for (GameObject* root : GetRootGameObjects()) DestroyNow(root);
    // Drops whatever the callbacks queued during teardown. The lists are emptied outright, nulls
    // included, so nothing is left for ProcessDestroyQueue to tidy.
    destroyQueue_.clear();
    componentDestroyQueue_.clear();
    delayedDestroys_.clear();
    pendingStart_.clear();
    components_.clear();
    for (auto& list : phases_) list.clear();
    componentsDirty_ = false;
}

void Destroy(GameObject* go, float delay) {
    if (go && go->scene()) go->scene()->Destroy(go, delay);
}

void Destroy(Component* c) {
    if (c && c->gameObject() && c->gameObject()->scene()) c->gameObject()->scene()->Destroy(c);
}

}  // namespace engine
