/*
 * Hands out named objects and takes them back by moving them out from under one root transform and
 * in again; the root sits in a static handle that Pool::Start sets. Being a child of that root is
 * what marks an instance as parked, so no separate list is kept. The two timed components start a
 * coroutine whenever they are enabled, which for pooled objects ends in Destroy_Pool.
 */
#include "combat/pool/pool.h"

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/core/transform.h"

namespace combat {

using engine::GameObject;
using engine::Transform;

void Pool::Start() {
    _transfrom = transform();
}

GameObject* Pool::Instantiate_Pool(GameObject* obj, const engine::Vector3& pos,
                                   const engine::Quaternion& rotate) {
    if (!obj) {
        engine::LogError("Pool.Instantiate_Pool: no template");
        return nullptr;
    }
    Transform* root = _transfrom.get();
    if (!root) {
        engine::LogError("Pool.Instantiate_Pool: this scene has no pool for " + obj->name());
        return nullptr;
    }
    for (Transform* child : root->children()) {
        GameObject* parked = child->gameObject();
        if (parked->name() != obj->name() || !parked->IsAlive()) continue;
        child->set_position(pos);
        child->set_rotation(rotate);
        child->SetParent(root->parent(), true);
        // Activated last, so its enable logic finds it already placed and out from under the root.
        parked->SetActive(true);
        return parked;
    }
    GameObject* made = engine::Instantiate(obj, pos, rotate, nullptr);
    // The copy needs the template's exact name, or the search above would miss it once it is
    // parked.
    if (made) made->set_name(obj->name());
    return made;
}

void Pool::Destroy_Pool(Transform* obj) {
    if (!obj) return;
    // Comes before the root check, so the object is switched off even in a scene without a pool.
    obj->gameObject()->SetActive(false);
    Transform* root = _transfrom.get();
    if (!root) {
        engine::LogError("Pool.Destroy_Pool: this scene has no pool for " + obj->gameObject()->name());
        return;
    }
    if (obj->parent() != root) obj->SetParent(root, true);
}

void Destroy::OnEnable() {
    StartCoroutine(RemoveLater());
}

engine::Task Destroy::RemoveLater() {
    // With Time 2, a pooled object goes back about 2.05 s after it was enabled.
    co_await engine::WaitSeconds{0.05f};
    if (!isPool) engine::Destroy(gameObject(), Time);
    co_await engine::WaitSeconds{Time};
    if (isPool) Pool::Destroy_Pool(transform());
}

void Destroy::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& /*ctx*/) {
    Time = engine::ReadFloat(fields, "Time", Time);
    isPool = engine::ReadBool(fields, "isPool", isPool);
}

void Lookat::OnEnable() {
    _transform = transform();
    GameObject* camera = GameObject::FindWithTag("MainCamera");
    Main = camera ? camera->transform() : nullptr;
    StartCoroutine(ReturnLater());
}

void Lookat::Update() {
    if (Transform* self = _transform.get())
        if (Transform* main = Main.get()) self->LookAt(main->position());
}

engine::Task Lookat::ReturnLater() {
    co_await engine::WaitSeconds{kLifetime};
    Pool::Destroy_Pool(transform());
}

}  // namespace combat
