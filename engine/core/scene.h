#pragma once
// A loaded scene: owns its GameObjects and drives their components' lifecycle.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/gameobject.h"

namespace engine {

class Scene {
  public:
    explicit Scene(std::string name = "Untitled", int buildIndex = -1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }

    // Creates an object in this scene, optionally under a parent (which must be in this scene).
    GameObject* CreateGameObject(std::string name = "GameObject", Transform* parent = nullptr);
    // Objects without a parent, in creation order.
    std::vector<GameObject*> GetRootGameObjects() const;
    size_t objectCount() const { return objects_.size(); }

    // Lookup in this scene. A path starts at a root object ("UI/Android/FireButton").
    GameObject* Find(std::string_view nameOrPath, bool includeInactive = false) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_)
            if (c && !c->lifeState().destroying && (includeInactive || c->gameObject()->activeInHierarchy()))
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : components_)
            if (c && !c->lifeState().destroying && (includeInactive || c->gameObject()->activeInHierarchy()))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    // Every live component, in the order they were added.
    const std::vector<Component*>& components() const { return components_; }

    // Marks an object (and its subtree) or a component for destruction at the end of the frame.
    void Destroy(GameObject* go, float delay = 0.0f);
    void Destroy(Component* c);
    // Destroys now, running OnDisable/OnDestroy.
    void DestroyImmediate(GameObject* go);
    // Destroys every object with its callbacks (scene unload).
    void UnloadAll();

    // Moves a root object (with its subtree) into another scene (used to keep objects across loads).
    void MoveToScene(GameObject* go, Scene& target);

    // Frame phases, called by the engine.
    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void ProcessDestroyQueue();
    // Counts down delayed destroys (Destroy with a delay).
    void TickDelayedDestroys(float dt);

    // Called by GameObject/Component when their activation changes.
    void OnComponentAttached(Component* c);
    void ActivateComponent(Component* c);
    void DeactivateComponent(Component* c);

  private:
    void DestroyNow(GameObject* go);
    void DetachComponentNow(Component* c);
    // The per-step lists: every component, and those whose class has each step callback.
    void Track(Component* c);
    bool Untrack(Component* c);  // leaves a null that ProcessDestroyQueue removes; false if not here

    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> components_;
    enum Phase { kFixed, kUpdate, kLate, kPhases };
    std::vector<Component*> phases_[kPhases];  // each in the order of components_
    std::vector<Handle<Component>> pendingStart_;
    std::vector<Handle<GameObject>> destroyQueue_;
    std::vector<Handle<Component>> componentDestroyQueue_;
    struct DelayedDestroy {
        Handle<GameObject> target;
        float remaining;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    bool componentsDirty_ = false;
    friend class GameObject;
    friend class Transform;
};

// Destroys an object at the end of the frame (after `delay` seconds of game time when given).
void Destroy(GameObject* go, float delay = 0.0f);
void Destroy(Component* c);

}  // namespace engine
