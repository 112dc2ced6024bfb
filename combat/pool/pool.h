#pragma once
// The scene-wide object pool: short-lived things a match makes again and again (bullet holes,
// slash marks, kill-feed rows and icons, grenades, explosions, pickups) are parked and handed out
// instead of being made and destroyed each time. Instances are told apart only by their name,
// which is always exactly the name of the template they came from.
//
// Parked instances are the inactive children of the pool root (the transform of the scene's one
// Pool object); instances in use are never its children. Taking reactivates a parked instance,
// so its enable logic runs again; nothing else is reset. The pool never shrinks.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/task.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace combat {

class Pool final : public engine::ComponentT<Pool> {
  public:
    // The pool root of the running scene; null until a Pool starts (and after its scene is gone).
    static inline engine::Handle<engine::Transform> _transfrom;

    void Start() override;

    // A parked instance of `obj`'s name, placed at `pos` and `rotate` (world), moved under the
    // pool root's parent and activated; or a new copy of `obj` with no parent. Null, logged, for a
    // null template or a scene without a pool root.
    static engine::GameObject* Instantiate_Pool(engine::GameObject* obj, const engine::Vector3& pos,
                                                const engine::Quaternion& rotate);
    // Deactivates the instance and parks it under the pool root (a second return changes nothing).
    static void Destroy_Pool(engine::Transform* obj);
};

// Timed removal: `Time` seconds (after a 0.05 s settling wait) from when it was enabled, the object
// goes back to the pool, or with `isPool` false is destroyed for good.
class Destroy final : public engine::ComponentT<Destroy> {
  public:
    float Time = 0.0f;
    bool isPool = true;

    void OnEnable() override;
    // Fields: "Time", "isPool".
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;

  private:
    engine::Task RemoveLater();
};

// A marker that keeps facing the main camera and goes back to the pool 5 s after it was enabled.
class Lookat final : public engine::ComponentT<Lookat> {
  public:
    static constexpr float kLifetime = 5.0f;

    engine::Handle<engine::Transform> _transform;
    engine::Handle<engine::Transform> Main;

    void OnEnable() override;
    void Update() override;

  private:
    engine::Task ReturnLater();
};

}  // namespace combat
