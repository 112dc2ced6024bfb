#include "combat/frame/weapon_frame.h"

#include <nlohmann/json.hpp>

#include "combat/seam/scene_fields.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/prefs/prefs.h"
#include "save/records.h"

namespace combat {

namespace rec = save::records;
using engine::GameObject;
using engine::Transform;
using engine::Vector3;

void WeaponFrame::Awake() {
    _transfrom = transform();
    if (!Move) Move = GetComponentInParent<Soldier>();
    if (!BAG) BAG = GetComponent<WeaponBAG>();
    if (!BAG && Move) BAG = Move->GetComponentInChildren<WeaponBAG>(true);
    if (!BAG) BAG = gameObject()->AddComponent<WeaponBAG>();
}

bool WeaponFrame::IsPlayer() const {
    return Move && Move->isPlayer;
}

std::string WeaponFrame::Mode() const {
    if (Match* game = Game.get()) return game->GameMode;
    return engine::Prefs::GetString(rec::kGameMode);
}

void WeaponFrame::Start() {
    _transfrom = transform();
    const bool player = IsPlayer();
    if (BAG) BAG->Load(player);
    if (BAG) {
        // The user's names come from the bag in use, a bot's from its first bag.
        const WeaponBAG::Bag* bag = player ? BAG->BagAt(BAG->FrontBAG) : &BAG->BAG_1;
        if (bag) {
            FrontBagMain = (*bag)[1];
            FrontBagMinor = (*bag)[2];
            FrontBagMelee = (*bag)[3];
            FrontBagGrenade = (*bag)[4];
        }
    }
    CreateWeapon(FrontBagMain);
    CreateWeapon(FrontBagMinor);
    CreateWeapon(FrontBagMelee);
    CreateWeapon(FrontBagGrenade);
    if (player) {
        if (engine::Prefs::GetString(rec::kWeaponHand) == rec::kHandRight) {
            _transfrom->set_localPosition({-0.058f, 0.869f, 0.55f});
            _transfrom->set_localScale({-2.458763f, 2.458765f, 2.458765f});
        } else {
            _transfrom->set_localScale({2.458763f, 2.458765f, 2.458765f});
            _transfrom->set_localPosition({0.064f, 0.869f, 0.55f});
        }
    } else {
        _transfrom->set_localPosition({99999.0f, 0.869f, 0.55f});
        if (BAG) BAG->set_enabled(false);
    }
    FindWeapon();
    ShotTimeA = 6;
    const std::string mode = Mode();
    if (mode == rec::kModeKnife) {
        WeaponType = kMelee;
        WeaponHide();
    } else if (mode == rec::kModePistol) {
        WeaponType = kMinor;
        WeaponHide();
    } else {
        SelectA = kMain;
        SelectB = kMinor;
    }
}

void WeaponFrame::Update() {
    if (isEnd && WeaponType != kMelee) {
        WeaponType = kMelee;
        WeaponHide();
    }
    if (!FrontBagMainGameObject && !FrontBagMain.empty() && WeaponType != kNone) {
        FindWeapon();
        engine::LogInfo("Update调用了FindWeapon()");
    }
    Soldier* move = Move.get();
    if (move && WeaponItme) {
        move->maxSpeed = WeaponItme->MoveSpeed;
        move->jumpForce = WeaponItme->JumpHight;
    }
    if (move && move->HP < 1) isShot = false;
    if (!isShot) ShotCD = 0;
}

Transform* WeaponFrame::ThirdPersonParent() const {
    Soldier* move = Move.get();
    if (!move) return transform();
    if (Transform* model = move->BodyModel())
        if (Transform* hand = model->Find(kRightHandPath)) return hand;
    if (Transform* point = move->transform()->Find("Weapon3PPoint")) return point;
    return move->transform();
}

GameObject* WeaponFrame::MakeModel(const std::string& name, bool thirdPerson, Transform* parent) {
    // The last template of that name, or the first template when there is none.
    std::string wanted = thirdPerson ? name + "_3P" : name;
    std::string chosen;
    for (const std::string& t : WeaponPrefabs)
        if (t == wanted) chosen = t;
    if (chosen.empty() && !WeaponPrefabs.empty()) {
        if (!thirdPerson) engine::LogInfo("未找到：" + name);
        chosen = WeaponPrefabs.front();
    }
    GameObject* go = nullptr;
    if (!chosen.empty() && engine::Resources::Exists(chosen)) go = engine::Instantiate(chosen, parent);
    if (!go) go = gameObject()->scene()->CreateGameObject(name, parent);
    go->set_name(name);
    if (!thirdPerson && !go->GetComponent<combat::WeaponItme>()) go->AddComponent<combat::WeaponItme>();
    return go;
}

void WeaponFrame::CreateWeapon(const std::string& weapon_name) {
    if (weapon_name.empty()) return;
    MakeModel(weapon_name, false, transform());
    GameObject* tp = MakeModel(weapon_name, true, ThirdPersonParent());
    if (IsPlayer())
        for (Transform* child : tp->transform()->children()) child->gameObject()->set_layer(0);
}

void WeaponFrame::FindWeapon() {
    Transform* hand = ThirdPersonParent();
    auto find = [](Transform* parent, const std::string& name) -> GameObject* {
        if (name.empty() || !parent) return nullptr;
        for (Transform* child : parent->children())
            if (child->gameObject()->IsAlive() && child->gameObject()->name() == name)
                return child->gameObject();
        return nullptr;
    };
    if (!FrontBagMain.empty()) {
        FrontBagMainGameObject = find(transform(), FrontBagMain);
        FrontBagMainGameObject_3P = find(hand, FrontBagMain);
    }
    if (!FrontBagMinor.empty()) {
        FrontBagMinorGameObject = find(transform(), FrontBagMinor);
        FrontBagMinorGameObject_3P = find(hand, FrontBagMinor);
    }
    FrontBagMeleeGameObject = find(transform(), FrontBagMelee);
    FrontBagMeleeGameObject_3P = find(hand, FrontBagMelee);
    if (!FrontBagGrenade.empty()) {
        FrontBagGrenadeGameObject = find(transform(), FrontBagGrenade);
        FrontBagGrenadeGameObject_3P = find(hand, FrontBagGrenade);
    }
    const std::string mode = Mode();
    WeaponType = mode == rec::kModePistol ? kMinor : (mode == rec::kModeKnife ? kMelee : kMain);
    WeaponHide();
}

GameObject* WeaponFrame::ModelOf(std::uint8_t kind) const {
    switch (kind) {
        case kMain:
            return FrontBagMainGameObject.get();
        case kMinor:
            return FrontBagMinorGameObject.get();
        case kMelee:
            return FrontBagMeleeGameObject.get();
        case kGrenade:
            return FrontBagGrenadeGameObject.get();
        default:
            return nullptr;
    }
}

GameObject* WeaponFrame::Model3POf(std::uint8_t kind) const {
    switch (kind) {
        case kMain:
            return FrontBagMainGameObject_3P.get();
        case kMinor:
            return FrontBagMinorGameObject_3P.get();
        case kMelee:
            return FrontBagMeleeGameObject_3P.get();
        case kGrenade:
            return FrontBagGrenadeGameObject_3P.get();
        default:
            return nullptr;
    }
}

const std::string& WeaponFrame::NameOf(std::uint8_t kind) const {
    static const std::string none;
    switch (kind) {
        case kMain:
            return FrontBagMain;
        case kMinor:
            return FrontBagMinor;
        case kMelee:
            return FrontBagMelee;
        case kGrenade:
            return FrontBagGrenade;
        default:
            return none;
    }
}

void WeaponFrame::WeaponHide() {
    if (isInSetButton) return;
    if (WeaponType < kMain || WeaponType > kGrenade) return;
    if (WeaponType == kGrenade && FrontBagGrenade.empty()) return;
    FrontWeaponName = NameOf(WeaponType);
    for (std::uint8_t kind = kMain; kind <= kGrenade; ++kind) {
        if (GameObject* go = ModelOf(kind)) go->SetActive(kind == WeaponType);
        if (GameObject* go = Model3POf(kind)) go->SetActive(kind == WeaponType);
    }
    GameObject* model = ModelOf(WeaponType);
    WeaponItme = model ? model->GetComponent<combat::WeaponItme>() : nullptr;
    SniperType(0);
    Sniper = 0;
    isReloadTime = 0;
    ShotTimeA = 6;
}

void WeaponFrame::Switch(std::uint8_t kind) {
    if (NameOf(kind).empty() || WeaponType == kind || WeaponType < kMain || WeaponType > kGrenade) return;
    WeaponType = kind;
    WeaponHide();
    SelectB = SelectA;
    SelectA = kind;
}

void WeaponFrame::Main_() {
    Switch(kMain);
}
void WeaponFrame::Minor_() {
    Switch(kMinor);
}
void WeaponFrame::Melee_() {
    Switch(kMelee);
}
void WeaponFrame::Grenade_() {
    Switch(kGrenade);
}

void WeaponFrame::SelectWeaponButton() {
    if (isInSetButton) return;
    if (WeaponType == SelectA) {
        WeaponType = SelectB;
    } else if (WeaponType == SelectB) {
        WeaponType = SelectA;
    }
    WeaponHide();
}

void WeaponFrame::IsShotDown() {
    if (isInSetButton) return;
    isShot = true;
    if (Soldier* move = Move.get()) move->SetFireButtonHeld(true);
}

void WeaponFrame::IsShotUp() {
    if (isInSetButton) return;
    isShot = false;
    if (Soldier* move = Move.get()) move->SetFireButtonHeld(false);
}

void WeaponFrame::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    MarkRadial_Mask = fields::ReadLayerMask(f, "MarkRadial_Mask", MarkRadial_Mask);
    MarkRadial_Mask_static = fields::ReadLayerMask(f, "MarkRadial_Mask_static", MarkRadial_Mask_static);
    fields::ReadComponent(f, "Muzzle", ctx, gameObject(), Muzzle);
    WeaponPrefabs = fields::ReadStrings(f, "WeaponPrefabs", WeaponPrefabs);
}

void WeaponFrame::RemapReferences(const engine::CloneMap& map) {
    map.Remap(Muzzle);
    map.Remap(Move);
    map.Remap(BAG);
}

}  // namespace combat
