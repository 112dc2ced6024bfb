/*
 * Carries a dropped weapon's pickup from its leaving the pool to its return. OnEnable resets the
 * flags and starts Expire, a collision arms OnTriggerEnter, and a hit box then leads through
 * GiveTo to TakeModel, which puts the weapon into the soldier's frame. The timer, the fall check
 * in Update and a successful GiveTo each hand the object back to the pool. DropWeaponPickup writes
 * its values after Instantiate_Pool, because OnEnable sets isDis to true.
 */
#include "combat/thrown/pickup.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "combat/catalogue/catalogue.h"
#include "combat/frame/frame_hud.h"
#include "combat/frame/hit_box.h"
#include "combat/frame/weapon_frame.h"
#include "combat/pool/pool.h"
#include "combat/seam/soldier.h"
#include "combat/thrown/lost.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"

namespace combat {

namespace {

using engine::GameObject;
using engine::Transform;

bool HasChildNamed(Transform* parent, const std::string& name) {
    for (Transform* child : parent->children())
        if (child->gameObject()->IsAlive() && child->gameObject()->name() == name) return true;
    return false;
}

void DestroyModel(GameObject* model) {
    if (!model) return;
    // Out of the root at once, so that the frame's search by name never meets it again.
    model->transform()->SetParent(nullptr, false);
    engine::Destroy(model);
}

}  // namespace

void WeaponQV::OnEnable() {
    // The pool reuses the object, so flags left over from its last use have to be set again here.
    isStart = false;
    isDis = true;
    lowestPoint_ = LowestPointOfMap(*gameObject()->scene());
    StartCoroutine(Expire());
}

engine::Task WeaponQV::Expire() {
    co_await engine::WaitSeconds{kLifetime};
    // isDis is read when the wait ends, not when it starts, so DropWeaponPickup can still clear it
    // after this coroutine is running.
    if (isDis) Pool::Destroy_Pool(transform());
}

void WeaponQV::Update() {
    if (transform()->position().y >= lowestPoint_) return;
    LogLost(*gameObject(), "fell out of the map");
    Pool::Destroy_Pool(transform());
}

void WeaponQV::OnCollisionEnter(const engine::Collision& /*collision*/) {
    isStart = true;
}

void WeaponQV::OnTriggerEnter(engine::Collider* other) {
    if (!isStart || !other || !other->CompareTag("HitBox")) return;
    const HitBox* box = other->GetComponent<HitBox>();
    Soldier* soldier = box ? box->Move.get() : nullptr;
    // GiveTo changes the soldier's frame, so a soldier with HP below 1 must be turned away before
    // it is called.
    if (soldier && soldier->HP >= 1 && GiveTo(*soldier)) Pool::Destroy_Pool(transform());
}

bool WeaponQV::GiveTo(Soldier& soldier) {
    WeaponFrame* frame = soldier.WeaponFrameOf();
    if (!frame || (WeaponType != WeaponFrame::kMain && WeaponType != WeaponFrame::kMinor)) return false;
    const bool main = WeaponType == WeaponFrame::kMain;
    std::string& slot = main ? frame->FrontBagMain : frame->FrontBagMinor;
    // Tested before the first change, so a refused weapon leaves the frame as it was.
    if (!slot.empty()) return false;
    TakeModel(*frame);
    frame->WeaponType = WeaponType;
    frame->WeaponHide();
    if (combat::WeaponItme* item = frame->WeaponItme.get()) {
        item->MaimAmmo = MainAmmo;
        item->MinorAmmo = MinorAmmo;
    }
    // The quick switch pairs the new weapon with the other gun, or with the blade.
    const bool otherGun = !(main ? frame->FrontBagMinor : frame->FrontBagMain).empty();
    // Taking a main with a minor in the bag pairs main and minor; taking it with no minor pairs
    // main and melee.
    frame->SelectA = otherGun ? WeaponFrame::kMain : WeaponType;
    frame->SelectB = otherGun ? WeaponFrame::kMinor : WeaponFrame::kMelee;
    if (soldier.isPlayer) Show(frame->Hud().SelectButtons[WeaponType].get(), true);
    return true;
}

// The hidden model of the same weapon comes back; another weapon gets new models in place of the
// hidden ones.
void WeaponQV::TakeModel(WeaponFrame& frame) {
    const bool main = WeaponType == WeaponFrame::kMain;
    std::string& slot = main ? frame.FrontBagMain : frame.FrontBagMinor;
    if (HasChildNamed(frame.transform(), WeaponName)) {
        slot = WeaponName;
        return;
    }
    frame.CreateWeapon(WeaponName);
    DestroyModel(frame.ModelOf(WeaponType));
    DestroyModel(frame.Model3POf(WeaponType));
    slot = WeaponName;
    // Comes last, once the old models have left the root and the slot holds the new name; an
    // earlier search could still meet the old ones.
    frame.FindWeapon();
}

void WeaponQV::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& /*ctx*/) {
    WeaponName = engine::ReadString(f, "WeaponName", WeaponName);
    const CatalogueEntry* entry = FindCatalogueEntry(WeaponName);
    const int kind = entry ? static_cast<int>(entry->kind) : WeaponType;
    // Without the field and without a catalogue entry the present WeaponType stays. The clamp
    // keeps to the two gun slots, so a kind of 3 becomes 2.
    WeaponType = static_cast<std::uint8_t>(std::clamp(engine::ReadInt(f, "WeaponType", kind), 1, 2));
}

GameObject* DropWeaponPickup(const DroppedWeapon& dropped) {
    if (!dropped.pickup) {
        engine::LogWarning("dropped weapon: the weapon in hand has no pickup; nothing drops");
        return nullptr;
    }
    GameObject* go = Pool::Instantiate_Pool(dropped.pickup, dropped.position, dropped.rotation);
    WeaponQV* pickup = go ? go->GetComponent<WeaponQV>() : nullptr;
    if (!pickup) return go;
    pickup->MainAmmo = dropped.MaimAmmo;
    pickup->MinorAmmo = dropped.MinorAmmo;
    pickup->isDis = dropped.isDis;
    return go;
}

}  // namespace combat
