/*
 * Keeps a soldier's four weapon slots: builds the models named by the bag, brings one kind into
 * the hand and runs its firing routine. Start loads the bag, copies its names, creates the models
 * and finds them again by name; WeaponHide then makes WeaponType the hand, filling
 * FrontWeaponName, WeaponItme and hand_. Switching, dropping and isEnd change WeaponType first and
 * call WeaponHide after it, so the two steps belong together. Update reads that shared state each
 * frame, passes control to the routine in hand_ and runs the timers. The user's soldier also
 * drives the HUD, which a bot skips.
 */
#include "combat/frame/weapon_frame.h"

#include <fstream>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "combat/catalogue/weapon_templates.h"
#include "combat/pool/pool.h"
#include "combat/pool/pool_templates.h"
#include "combat/pool/pooled_items.h"
#include "combat/seam/scene_fields.h"
#include "combat/thrown/pickup.h"
#include "engine/anim/animator.h"
#include "engine/audio/components.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "engine/ui/selectable.h"
#include "save/records.h"

namespace combat {

namespace rec = save::records;
using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using nlohmann::json;

namespace {

// The frame's authored pictures, templates and sounds that a soldier template leaves out.
const json& AuthoredDefaults() {
    // Parsed on the first call and kept for the rest of the program, so all weapon frames share
    // one copy. Parsing with exceptions off turns a missing or broken file into a discarded value,
    // and the empty object returned then has no keys to read.
    static const json defaults = [] {
        const std::string path = engine::Engine::ContentDir() + "/weapons/frame/WeaponFrame.json";
        std::ifstream in(path);
        json doc = json::parse(in, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            engine::LogError("weapon frame: " + path +
                             " is missing or not an object; no crosshair or kill pictures");
            return json::object();
        }
        return doc;
    }();
    return defaults;
}

// A bag name that the frame cannot serve is said once per name and slot.
void WarnUnservable(const std::string& name, std::uint8_t kind, const CatalogueEntry* entry) {
    static std::unordered_set<std::string> said;
    // The slot is part of the key: one name put in both the main and the minor slot is reported
    // twice, while drawing it again and again in one slot is reported once.
    const std::string key = name + "#" + std::to_string(kind);
    if (!said.insert(key).second) return;
    if (!entry) {
        engine::LogWarning("weapon frame: \"" + name +
                           "\" is no weapon of the catalogue; it is shown but never fires");
    } else {
        engine::LogWarning("weapon frame: \"" + name + "\" is a " + std::string(KindName(entry->kind)) +
                           " weapon in the " + std::string(KindName(static_cast<WeaponKind>(kind))) +
                           " slot; it is shown but never fires");
    }
}

// A dropped weapon is tossed, not thrown: a force of 1500 would fling our 3 kg pickups off at 10 m/s.
constexpr float kDropSpeed = 3.0f;

void SetLayerOfChildren(GameObject* model, int layer) {
    if (!model) return;
    // The loop sets the direct children, not the model object itself.
    for (Transform* child : model->transform()->children()) child->gameObject()->set_layer(layer);
}

}  // namespace

void WeaponFrame::Awake() {
    _transfrom = transform();
    // Links that are already set stay. The bag is sought on this object, then under the soldier,
    // and added here as a last resort, so BAG is set before Start uses it.
    if (!Move) Move = GetComponentInParent<Soldier>();
    if (!BAG) BAG = GetComponent<WeaponBAG>();
    if (!BAG && Move) BAG = Move->GetComponentInChildren<WeaponBAG>(true);
    if (!BAG) BAG = gameObject()->AddComponent<WeaponBAG>();
}

bool WeaponFrame::IsPlayer() const {
    return Move && Move->isPlayer;
}

void WeaponFrame::Start() {
    _transfrom = transform();
    // A frame that went through Deserialize has its defaults already. One added at run time gets
    // them here, before CreateWeapon needs WeaponPrefabs.
    if (!authoredDefaultsRead_) {
        engine::SceneLoadContext ctx(*gameObject()->scene());
        ReadAuthoredDefaults(ctx);
    }
    if (Transform* flash = transform()->Find("WeaponGunfireSprite")) {
        flash1PObject_ = flash->gameObject();
        flash1P_ = flash->gameObject()->GetComponent<engine::render::Billboard>();
    }
    if (Soldier* move = Move.get()) {
        if (Transform* t = move->transform()->Find("PlayerModel")) playerModel_ = t->gameObject();
        if (Transform* t = move->transform()->Find("Weapon3PPoint")) weapon3PPoint_ = t->gameObject();
        if (Transform* t = move->transform()->Find("DamageLookat")) damageLookat_ = t;
    }
    // Kept before any model is made: CreateWeapon hangs the third-person models on this parent and
    // FindWeapon searches the same one.
    rightHand_ = ThirdPersonParent();
    AimFromTheEye();
    const bool player = IsPlayer();
    // The order matters from here on: Load fills the bags, a bot's draw then writes into its first
    // bag, and only after that may LoadLoadoutNames copy the names that CreateWeapon builds from.
    if (BAG) BAG->Load(player);
    if (!player && BAG) BAG->BotStartRangeWeapon();
    if (player) DrawKillLimit();
    LoadLoadoutNames();
    CreateWeapon(FrontBagMain);
    CreateWeapon(FrontBagMinor);
    CreateWeapon(FrontBagMelee);
    CreateWeapon(FrontBagGrenade);
    if (player) {
        // The HUD has to be known before FindWeapon runs, since its call to WeaponHide fills in
        // the weapon name, the strip and the buttons.
        FindHudOfUser();
        PlaceWeaponRoot();
    } else {
        _transfrom->set_localPosition({99999.0f, 0.869f, 0.55f});
        // The bot's names have been copied out by now, so its bag component no longer needs to
        // run.
        if (BAG) BAG->set_enabled(false);
    }
    FindWeapon();
    if (Soldier* move = Move.get()) killFeed_ = FindKillFeed(move->HudRoot());
    ShotTimeA = 6;
    if (Match* game = Game.get(); game && game->IsKnifeMode()) {
        WeaponType = kMelee;
        WeaponHide();
    } else if (game && game->IsPistolMode()) {
        WeaponType = kMinor;
        WeaponHide();
    } else {
        SelectA = kMain;
        SelectB = kMinor;
    }
}

// Shots leave along the view: a muzzle authored on the weapon root moves to the view camera (a
// bot's weapon root sits far out of sight).
void WeaponFrame::AimFromTheEye() {
    Transform* muzzle = Muzzle.get();
    Transform* eye = Move ? Move->ViewCamera() : nullptr;
    // Only a muzzle hanging directly on the weapon root is moved. Once moved, its parent is the
    // eye, so a second call changes nothing, and a muzzle authored deeper in a model keeps its
    // place.
    if (!muzzle || !eye || muzzle->parent() != transform()) return;
    muzzle->SetParent(eye, false);
    muzzle->set_localPosition(Vector3::zero());
    muzzle->set_localRotation(engine::Quaternion::identity());
    muzzle->set_localScale(Vector3::one());
}

void WeaponFrame::DrawKillLimit() {
    // Time-limited matches run long, so they get the high range.
    const Match* game = Game.get();
    const bool timed =
        game && (game->GameTarget == rec::kTarget5Minutes || game->GameTarget == rec::kTarget10Minutes);
    KillTargeetMax = timed ? engine::Random::Range(155, 165) : engine::Random::Range(35, 55);
}

void WeaponFrame::LoadLoadoutNames() {
    const WeaponBAG::Bag* bag = nullptr;
    if (IsPlayer()) {
        // The stored bag in use; any other number leaves the names unset.
        const int front = engine::Prefs::GetInt(rec::kFrontBag);
        if (BAG) bag = BAG->BagAt(front);
        if (BAG && !bag)
            engine::LogWarning("the stored bag in use (" + std::string(rec::kFrontBag) + " = " +
                               std::to_string(front) +
                               ", an integer 1 to 3) names no bag; the user carries nothing");
    } else if (BAG) {
        bag = &BAG->BAG_1;
    }
    if (!bag) return;
    FrontBagMain = (*bag)[1];
    FrontBagMinor = (*bag)[2];
    FrontBagMelee = (*bag)[3];
    FrontBagGrenade = (*bag)[4];
}

void WeaponFrame::PlaceWeaponRoot() {
    // The right-hand view is the same model mirrored: the negative x scale flips it, and x moves
    // from 0.064 to -0.058 so that it sits on the other side.
    if (engine::Prefs::GetString(rec::kWeaponHand) == rec::kHandRight) {
        _transfrom->set_localPosition({-0.058f, 0.869f, 0.55f});
        _transfrom->set_localScale({-2.458763f, 2.458765f, 2.458765f});
    } else {
        _transfrom->set_localScale({2.458763f, 2.458765f, 2.458765f});
        _transfrom->set_localPosition({0.064f, 0.869f, 0.55f});
    }
}

void WeaponFrame::FindHudOfUser() {
    Soldier* move = Move.get();
    hud_.Find(move ? move->HudRoot() : nullptr);
    CrossHairRedByte = 50;
    CrossHairType = static_cast<std::uint8_t>(engine::Prefs::GetInt(rec::kCrosshairShape));
    CrossHairColour = engine::Prefs::GetInt(rec::kCrosshairColour);
    isShotMark = engine::Prefs::GetString(rec::kBulletHoles, std::string(rec::kYes)) == rec::kYes;
    isEnemyName = engine::Prefs::GetString(rec::kEnemyNames, std::string(rec::kYes)) == rec::kYes;
    if (SceneMainCamera)
        if (Transform* ts = SceneMainCamera->transform()->Find("CameraTS"))
            SceneMainCameraTS = ts->gameObject()->GetComponent<engine::render::Camera>();
    if (GameObject* button = hud_.MeleeType.get())
        if (auto* click = button->GetComponent<engine::ui::Button>()) {
            // The button can outlive this frame, so the listener holds a handle instead of the
            // bare pointer; a click after the frame is gone finds null and does nothing.
            engine::Handle<WeaponFrame> self(this);
            click->onClick.AddListener([self] {
                if (WeaponFrame* frame = self.get()) frame->Melee0();
            });
        }
}

void WeaponFrame::Update() {
    // The test on WeaponType lets this run once when isEnd comes on; without it WeaponHide would
    // restart the strip and reset the hand every frame.
    if (isEnd && WeaponType != kMelee) {
        WeaponType = kMelee;
        WeaponHide();
    }
    const bool player = IsPlayer();
    if (player) NameRadial();
    // Fire also works the sniper view of an isAWM weapon. Setting isAWMShot shuts this block until
    // the flag is cleared, so holding fire changes the view once instead of flickering every
    // frame.
    if (player && WeaponItme && WeaponItme->isAWM && isShot && !isAWMShot) {
        const WeaponClips& c = hand_.clips;
        // While one of these clips plays nothing is toggled and isAWMShot stays false, so a
        // trigger still held when the clip ends changes the view then.
        if (!WeaponClips::Playing(c.Prefire) && !WeaponClips::Playing(c.Reload) &&
            !WeaponClips::Playing(c.Select)) {
            if (Sniper == 0) {
                Sniper = 1;
                SniperType(1);
            } else {
                Sniper = 0;
                SniperType(0);
            }
            isAWMShot = true;
        }
    }
    if (player) OpenBagButton();
    DamageRotate();
    // A main weapon that has a name but no live model is looked up again. FindWeapon also puts the
    // match's starting kind in the hand, so outside pistol and knife matches a new main weapon
    // comes up at once.
    if (!FrontBagMainGameObject && !FrontBagMain.empty() && WeaponType != kNone) {
        FindWeapon();
        engine::LogInfo("Update调用了FindWeapon()");
    }
    WeaponNameHide();
    // The firing routine has already run this frame. A dead soldier's trigger is released here so
    // that it does not carry over into the next one, and the ShotCD reset below follows in the
    // same frame.
    if (Move && Move->HP < 1) isShot = false;
    KillStreakTimer();
    if (player) {
        Cross_Hair_Update();
        RecoilRecovery();
        CrossHairRed();
    }
    if (!isShot) ShotCD = 0;
}

void WeaponFrame::OpenBagButton() {
    Soldier* move = Move.get();
    if (!move || !move->AliveAndNotInMenu()) return;
    // A dead soldier, or one in a menu, has returned above and leaves the button as it was. G
    // clears isSelectBAG, so dropping a weapon hides the button even inside the bag zone.
    Show(hud_.OpenBagUI.get(), isSelectBAG && move->InBagZone());
}

void WeaponFrame::KillStreakTimer() {
    if (KillTime > 0.0f) {
        KillTime -= engine::Time::deltaTime;
        return;
    }
    // Counts frames after the timer has run out and acts on the first alone: 0 becomes 1, the
    // streak is cleared and the icon hidden, while 2, 3 and so on return early. Stopping at 255
    // keeps the count from wrapping round and repeating the reset. A new streak has to put it back
    // to 0 to be cleared in its turn.
    if (Killbyte < 255) ++Killbyte;
    if (Killbyte != 1) return;
    KillNumber = 0;
    if (IsPlayer())
        if (engine::ui::Image* icon = hud_.KillIcon.get()) {
            Show(icon->gameObject(), false);
            if (!KillIconSpr.empty()) icon->sprite = KillIconSpr[0];
        }
}

Transform* WeaponFrame::ThirdPersonParent() const {
    // Tries the most exact place first: the hand inside the body model, then the marked point,
    // then the soldier, and this object when there is no soldier.
    Soldier* move = Move.get();
    if (!move) return transform();
    if (Transform* model = move->BodyModel())
        if (Transform* hand = model->Find(kRightHandPath)) return hand;
    if (Transform* point = move->transform()->Find("Weapon3PPoint")) return point;
    return move->transform();
}

const std::string* WeaponFrame::FindTemplate(const std::string& wanted) const {
    const std::string* found = nullptr;
    // Element 0 is the fallback of MakeModel, so the search starts at 1; of duplicates the last
    // one wins. A name equal to element 0 gives null, yet MakeModel then picks that same element.
    // The returned pointer is good only while WeaponPrefabs stays unchanged.
    for (size_t i = 1; i < WeaponPrefabs.size(); ++i)
        if (WeaponPrefabs[i] == wanted) found = &WeaponPrefabs[i];
    return found;
}

GameObject* WeaponFrame::MakeModel(const std::string& name, bool thirdPerson, Transform* parent) {
    // M16 asks for M16_3P in the third person. There are three tries: the named template, the
    // first one in the list, and a new empty object when the chosen resource does not exist or
    // yields nothing.
    const std::string wanted = thirdPerson ? name + "_3P" : name;
    const std::string* chosen = FindTemplate(wanted);
    if (!chosen && !WeaponPrefabs.empty()) {
        if (!thirdPerson) engine::LogDebug("未找到：" + name);
        chosen = &WeaponPrefabs.front();
    }
    GameObject* go = nullptr;
    if (chosen && engine::Resources::Exists(*chosen)) go = engine::Instantiate(*chosen, parent);
    if (!go) go = gameObject()->scene()->CreateGameObject(name, parent);
    // Both models take the plain loadout name, without _3P, because FindWeapon searches the
    // children of each parent for exactly this name.
    go->set_name(name);
    if (!thirdPerson) {
        // The type has to be qualified because the member WeaponItme hides it inside this class.
        auto* item = go->GetComponent<combat::WeaponItme>();
        if (!item) item = go->AddComponent<combat::WeaponItme>();
        item->WeaponSound = WeaponSound;
    }
    return go;
}

void WeaponFrame::CreateWeapon(const std::string& weapon_name) {
    if (weapon_name.empty()) return;
    MakeModel(weapon_name, false, transform());
    GameObject* tp = MakeModel(weapon_name, true, rightHand_ ? rightHand_.get() : ThirdPersonParent());
    if (IsPlayer()) SetLayerOfChildren(tp, 0);
}

void WeaponFrame::FindWeapon() {
    Transform* hand = rightHand_ ? rightHand_.get() : ThirdPersonParent();
    auto find = [](Transform* parent, const std::string& name) -> GameObject* {
        if (name.empty() || !parent) return nullptr;
        // A destroyed object may still be listed under its parent, hence the IsAlive test; the
        // first live child with the name wins.
        for (Transform* child : parent->children())
            if (child->gameObject()->IsAlive() && child->gameObject()->name() == name)
                return child->gameObject();
        return nullptr;
    };
    // An empty main, minor or grenade name leaves the old handles in place. Melee is looked up
    // regardless, so an empty name clears its handles.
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
    auto flashOf = [](GameObject* model) -> GameObject* {
        Transform* t = model ? model->transform()->Find("3PGunFire") : nullptr;
        return t ? t->gameObject() : nullptr;
    };
    GunFireMainGameObject_3P = flashOf(FrontBagMainGameObject_3P.get());
    GunFireMinorGameObject_3P = flashOf(FrontBagMinorGameObject_3P.get());
    const Match* game = Game.get();
    // Pistol mode opens with the minor weapon, knife mode with melee, and anything else, no match
    // included, with the main one. This overrides whatever was in the hand.
    WeaponType = game && game->IsPistolMode() ? kMinor : (game && game->IsKnifeMode() ? kMelee : kMain);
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
    // The result is a reference, so an unknown kind needs an empty string that outlives the call.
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
    // Outside main to grenade nothing is touched, which also keeps the WeaponType - 1 index in
    // StartStripAnimators within its four rows.
    if (WeaponType < kMain || WeaponType > kGrenade) return;
    if (WeaponType == kGrenade && FrontBagGrenade.empty()) return;
    // Has to come before ResolveHand, which looks up the catalogue by this name, and
    // ShowHandOnHud, which prints it.
    FrontWeaponName = NameOf(WeaponType);
    for (std::uint8_t kind = kMain; kind <= kGrenade; ++kind) {
        Show(ModelOf(kind), kind == WeaponType);
        Show(Model3POf(kind), kind == WeaponType);
    }
    GameObject* model = ModelOf(WeaponType);
    WeaponItme = model ? model->GetComponent<combat::WeaponItme>() : nullptr;
    ResolveHand();
    const bool player = IsPlayer();
    if (player) {
        StartStripAnimators();
        const bool wideCrosshair = hand_.entry && (hand_.entry->routine == FiringRoutine::XM1014 ||
                                                   hand_.entry->routine == FiringRoutine::征服者);
        // Resting crosshair value: 7 for a main weapon with the XM1014 or 征服者 routine, 2 for other
        // main weapons, 1 for a minor one, 0 for melee and grenade. The current and the maximum
        // value start equal, so nothing carries over from the last weapon.
        const std::uint8_t rest =
            WeaponType == kMain ? (wideCrosshair ? 7 : 2) : (WeaponType == kMinor ? 1 : 0);
        CrossHairByte = MaxCrossHairByte = rest;
        SetKindButtons();
    }
    if (combat::WeaponItme* item = WeaponItme.get()) {
        if (WeaponCamera) WeaponCamera->fieldOfView = item->WeaponFov;
        if (Move)
            if (engine::anim::Animator* upper = Move->UpperBodyAnimator())
                if (!item->Weapon3PUpAnimation_Idle.empty()) upper->Play(item->Weapon3PUpAnimation_Idle, 1);
        // This points into the item and is no copy, so it is good only while that item lives;
        // drawing another weapon renews it.
        last3PState_ = &item->Weapon3PUpAnimation_Idle;
    }
    if (player) {
        ShowHandOnHud();
        PlaceMuzzleFlash();
        SniperType(0);
        Sniper = 0;
    }
    isReloadTime = 0;
    ShotTimeA = 6;
    // Cleared on the weapon coming up, not on the one put away: a grenade throw broken off by a
    // switch starts afresh when the grenade is drawn again.
    if (combat::WeaponItme* item = WeaponItme.get()) {
        item->isShotGrenade = false;
        item->isToGrenadeFire = false;
    }
}

void WeaponFrame::ResolveHand() {
    hand_.entry = FindCatalogueEntry(FrontWeaponName);
    // Servable means that the catalogue knows the name and that its routine belongs to the slot in
    // use. A weapon whose routine serves melee but which is listed as main fails the comparison,
    // and WeaponNameHide then returns before it reaches a routine.
    hand_.servable =
        hand_.entry && static_cast<std::uint8_t>(KindServedBy(hand_.entry->routine)) == WeaponType;
    if (!hand_.servable && !FrontWeaponName.empty()) WarnUnservable(FrontWeaponName, WeaponType, hand_.entry);
    GameObject* model = ModelOf(WeaponType);
    // Found anew on each change of hand, since states kept from the last model would play on one
    // that is now hidden. Without a model all states become null.
    hand_.clips.Find(model ? model->GetComponent<engine::anim::Animation>() : nullptr);
}

void WeaponFrame::StartStripAnimators() {
    // Rows are the kind in hand, columns the strip slot. With the minor weapon in hand, row 1
    // makes slot 2 play Select002_true and slots 1, 3 and 4 their _false states. The texts are
    // looked up in the animators, so they have to match the state names there exactly.
    static constexpr const char* kStates[4][4] = {
        {"Select001_ture", "Select002_false", "Select003_false", "Select004_false"},
        {"Select001_false", "Select002_true", "Select003_false", "Select004_false"},
        {"Select001_false", "Select002_false", "Select003_true", "Select004_false"},
        {"Select001_false", "Select002_false", "Select003_false", "Select004_true"},
    };
    for (size_t slot = 1; slot <= 4; ++slot) {
        GameObject* strip = hud_.SetlectAnimationUI[slot].get();
        if (!strip) continue;
        Restart(strip);
        if (auto* animator = strip->GetComponent<engine::anim::Animator>())
            animator->Play(kStates[WeaponType - 1][slot - 1]);
    }
}

void WeaponFrame::SetKindButtons() {
    const bool gun = WeaponType == kMain || WeaponType == kMinor;
    Show(hud_.ReloadButton.get(), gun);
    Show(hud_.MeleeType.get(), WeaponType == kMelee);
    // Follows the rule of G, which refuses any kind but main and minor.
    Show(hud_.GiveUpButton.get(), gun);
}

void WeaponFrame::ShowHandOnHud() {
    combat::WeaponItme* item = WeaponItme.get();
    // -1 marks that no count has been shown for this weapon yet; with the old numbers kept, two
    // weapons holding equal ammo would look like no change.
    shownMagazine_ = shownReserve_ = -1;
    Show(hud_.AMMOUI.get(), WeaponType != kMelee);
    if (engine::ui::Text* name = hud_.WeaponText.get()) name->text = FrontWeaponName;
    if (engine::ui::Image* icon = hud_.WeaponUI.get(); icon && item) icon->sprite = item->SelectDownUI;
    PlayerHnad();
    RefreshStrip();
}

void WeaponFrame::RefreshStrip() {
    const Match* game = Game.get();
    const bool pistols = game && game->IsPistolMode();
    const bool knives = game && game->IsKnifeMode();
    auto setIcon = [this](size_t slot, std::uint8_t kind) {
        engine::ui::Image* image = hud_.StripImage[slot].get();
        GameObject* model = ModelOf(kind);
        auto* item = model ? model->GetComponent<combat::WeaponItme>() : nullptr;
        if (image && item) image->sprite = item->SelectAnimationUI;
    };
    // A slot skipped here keeps the picture it has. That is how the empty picture set by DropInto
    // survives: the name is already cleared when WeaponHide leads back here.
    if (!FrontBagMain.empty() && !pistols && !knives) setIcon(1, kMain);
    if (!FrontBagMinor.empty() && !knives) setIcon(2, kMinor);
    setIcon(3, kMelee);
    if (!FrontBagGrenade.empty() && !knives) setIcon(4, kGrenade);
}

void WeaponFrame::PlaceMuzzleFlash() {
    combat::WeaponItme* item = WeaponItme.get();
    GameObject* flash = flash1PObject_.get();
    if (!item || !flash || !item->GunFireTransfrom) return;
    Transform* anchor = item->GunFireTransfrom.get();
    // A minor weapon moves the flash to its anchor and takes the anchor's scale. A main weapon
    // changes the scale only, to half: an anchor scale of 0.4 gives 0.2. Melee and grenade leave
    // the flash alone.
    if (WeaponType == kMinor) {
        flash->transform()->set_position(anchor->position());
        flash->transform()->set_localScale(anchor->localScale());
    } else if (WeaponType == kMain) {
        flash->transform()->set_localScale(anchor->localScale() * 0.5f);
    }
}

void WeaponFrame::PlayerHnad() {
    combat::WeaponItme* item = WeaponItme.get();
    Soldier* move = Move.get();
    if (!item || !move) return;
    const bool woman = move->PlayerGender == Playergender::Woman;
    const bool bl = move->PlayerCamp == Playercamp::BL;
    // One of four arm models is wanted: a woman of camp BL gets WomanBL, and any camp but BL
    // counts as GR. The loop below compares objects rather than fields, so a model used for two
    // fields stays visible.
    GameObject* wanted = woman ? (bl ? item->WomanBL.get() : item->WomanGR.get())
                               : (bl ? item->ManBL.get() : item->ManGR.get());
    for (GameObject* arm : {item->WomanBL.get(), item->WomanGR.get(), item->ManBL.get(), item->ManGR.get()})
        Show(arm, arm == wanted);
}

void WeaponFrame::Switch(std::uint8_t kind) {
    // Refused for an empty slot, for the kind already in hand, and while the hand holds nothing
    // from main to grenade.
    if (NameOf(kind).empty() || WeaponType == kind || WeaponType < kMain || WeaponType > kGrenade) return;
    WeaponType = kind;
    WeaponHide();
    // The pair remembers where to go back to. Starting from main and minor, a switch to melee
    // leaves SelectA at melee and SelectB at main, so SelectWeaponButton goes to main and the next
    // press returns to melee.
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
    // The pair itself is not changed, so repeated presses swing between its two kinds. A hand that
    // is neither of them is just shown again.
    if (WeaponType == SelectA) {
        WeaponType = SelectB;
    } else if (WeaponType == SelectB) {
        WeaponType = SelectA;
    }
    WeaponHide();
}

// The button shows MeleeType_0 while the heavy attack is set, MeleeType_1 while the light combo is.
void WeaponFrame::Melee0() {
    engine::ui::Image* image = hud_.MeleeTypeImage.get();
    auto shows = [image](const engine::ui::SpriteRef& face) {
        return image && image->sprite && face && image->sprite->name == face->name;
    };
    // The picture on the button decides which way to flip, compared by sprite name. MeleeType_0
    // gives way to MeleeType_1 with SetMelee_ 0; any other picture, or no image at all, gives
    // SetMelee_ 1.
    const bool heavyFace = shows(MeleeType_0);
    SetMelee_ = heavyFace ? 0 : 1;
    if (image) image->sprite = heavyFace ? MeleeType_1 : MeleeType_0;
}

void WeaponFrame::IsShotDown() {
    if (isInSetButton) return;
    // Stays on between frames, so a held button needs no further calls; IsShotUp or the soldier's
    // death clears it.
    isShot = true;
    if (Soldier* move = Move.get()) move->SetFireButtonHeld(true);
}

void WeaponFrame::IsShotUp() {
    if (isInSetButton) return;
    isShot = false;
    if (Soldier* move = Move.get()) move->SetFireButtonHeld(false);
}

void WeaponFrame::G() {
    if (isInSetButton || (WeaponType != kMain && WeaponType != kMinor)) return;
    combat::WeaponItme* item = WeaponItme.get();
    // Without a pickup model nothing is tossed, but the slot is still emptied below.
    if (item && item->P_Model) {
        Transform* point = weapon3PPoint_ ? weapon3PPoint_->transform() : transform();
        GameObject* dropped =
            Pool::Instantiate_Pool(item->P_Model.get(), point->position(), transform()->rotation());
        if (dropped) {
            // VelocityChange ignores mass, so the pickup leaves at kDropSpeed along the point's
            // forward direction whatever it weighs.
            if (auto* body = dropped->GetComponent<engine::Rigidbody>())
                body->AddForce(point->forward() * kDropSpeed, engine::ForceMode::VelocityChange);
            if (auto* pickup = dropped->GetComponent<WeaponQV>()) {
                // The ammo travels with the weapon. A pooled pickup may have been used before, so
                // both counts are written on every drop.
                pickup->MainAmmo = item->MaimAmmo;
                pickup->MinorAmmo = item->MinorAmmo;
            }
        }
    }
    DropInto(WeaponType);
    isSelectBAG = false;
}

// The weapon of `kind` has left the hand: its slot empties and the next weapon comes up.
void WeaponFrame::DropInto(std::uint8_t kind) {
    const Match* game = Game.get();
    const bool pistols = game && game->IsPistolMode();
    const bool player = IsPlayer();
    std::uint8_t next = kMelee;
    if (kind == kMinor) {
        FrontBagMinor.clear();
        // A pistol match does not bring up the main weapon even when the bag names one, so losing
        // the minor weapon there leaves melee.
        if (!FrontBagMain.empty() && !pistols) next = kMain;
    } else {
        // Only the name is cleared. The model handle stays so that WeaponHide below can switch the
        // old model off, and the empty name keeps Switch from returning to it.
        FrontBagMain.clear();
        if (!FrontBagMinor.empty()) next = kMinor;
    }
    if (player) {
        // Kinds double as slot numbers of the strip, main 1 to grenade 4, the same pairing that
        // RefreshStrip uses.
        if (engine::ui::Image* slot = hud_.StripImage[kind].get()) slot->sprite = NullSelectImage;
        Show(hud_.SelectButtons[kind].get(), false);
    }
    SelectA = next == kMelee ? kMelee : kMinor;
    SelectB = kMelee;
    WeaponType = next;
    WeaponHide();
}

void WeaponFrame::WeaponNameHide() {
    // servable is true only when there is an entry, so hand_.entry needs no test of its own. The
    // choice below goes by routine and not by weapon name, so catalogue entries can share one
    // routine.
    if (!hand_.servable || !WeaponItme) return;
    switch (hand_.entry->routine) {
        case FiringRoutine::M16:
            M16();
            break;
        case FiringRoutine::征服者:
            征服者();
            break;
        case FiringRoutine::AWM:
            AWM();
            break;
        case FiringRoutine::XM1014:
            XM1014();
            break;
        case FiringRoutine::沙漠之鹰:
            沙漠之鹰();
            break;
        case FiringRoutine::KNIFE:
            KNIFE();
            break;
        case FiringRoutine::Grenade:
            Grenade();
            break;
    }
}

void WeaponFrame::ReadAuthoredDefaults(engine::SceneLoadContext& ctx) {
    // What follows fills only fields that are still empty, so values from the soldier template
    // win; that is why Deserialize calls this last. The flag is set even when the file gave
    // nothing, which keeps Start from reading again.
    authoredDefaultsRead_ = true;
    const json& f = AuthoredDefaults();
    auto sprites = [&f](const char* key, std::vector<engine::ui::SpriteRef>& out) {
        if (out.empty()) fields::ReadSprites(f, key, out);
    };
    sprites("KillIconSpr", KillIconSpr);
    sprites("KillDisplaySpr", KillDisplaySpr);
    sprites("FireSpr_1P_001", FireSpr_1P_001);
    sprites("FireSpr_1P_002", FireSpr_1P_002);
    sprites("CrossHairSpr_0", CrossHairSpr_0);
    sprites("CrossHairSpr_1", CrossHairSpr_1);
    sprites("CrossHairSpr_2", CrossHairSpr_2);
    sprites("SniperTypes", SniperTypes);
    if (!NullSelectImage) fields::ReadSprite(f, "NullSelectImage", NullSelectImage);
    if (!MeleeType_0) fields::ReadSprite(f, "MeleeType_0", MeleeType_0);
    if (!MeleeType_1) fields::ReadSprite(f, "MeleeType_1", MeleeType_1);
    auto poolTemplate = [&ctx](const std::string& name) -> GameObject* {
        return name.empty() ? nullptr : PoolTemplates::Get(ctx.scene(), name);
    };
    if (!KillRecordItme) KillRecordItme = poolTemplate(engine::ReadString(f, "KillRecordItme"));
    if (!KillDisplayItme) KillDisplayItme = poolTemplate(engine::ReadString(f, "KillDisplayItme"));
    // An empty name still adds a null handle, so positions in MarkPrefabs stay those of the
    // authored list.
    if (MarkPrefabs.empty())
        for (const std::string& name : fields::ReadStrings(f, "MarkPrefabs", {}))
            MarkPrefabs.emplace_back(poolTemplate(name));
    if (KinfeHitClip.empty() && f.contains("KinfeHitClip"))
        KinfeHitClip = engine::audio::ReadClips(f, "KinfeHitClip");
    // Every weapon's two models, in catalogue order, unless the soldier template names its own.
    if (WeaponPrefabs.empty()) WeaponPrefabs = WeaponTemplateNames();
}

void WeaponFrame::Deserialize(const json& f, engine::SceneLoadContext& ctx) {
    // The present value is passed as the fallback, so a template that leaves the mask out keeps
    // it.
    MarkRadial_Mask = fields::ReadLayerMask(f, "MarkRadial_Mask", MarkRadial_Mask);
    MarkRadial_Mask_static = fields::ReadLayerMask(f, "MarkRadial_Mask_static", MarkRadial_Mask_static);
    fields::ReadComponent(f, "Muzzle", ctx, gameObject(), Muzzle);
    fields::ReadComponent(f, "Muzzle_static", ctx, gameObject(), Muzzle_static);
    fields::ReadComponent(f, "SceneMainCamera", ctx, gameObject(), SceneMainCamera);
    fields::ReadComponent(f, "WeaponCamera", ctx, gameObject(), WeaponCamera);
    fields::ReadComponent(f, "WeaponSound", ctx, gameObject(), WeaponSound);
    fields::ReadComponent(f, "WeaponSound_1", ctx, gameObject(), WeaponSound_1);
    fields::ReadObject(f, "HitFx", ctx, gameObject(), HitFx);
    WeaponPrefabs = fields::ReadStrings(f, "WeaponPrefabs", WeaponPrefabs);
    fields::ReadSprites(f, "KillIconSpr", KillIconSpr);
    fields::ReadSprites(f, "KillDisplaySpr", KillDisplaySpr);
    fields::ReadSprites(f, "CrossHairSpr_0", CrossHairSpr_0);
    fields::ReadSprites(f, "CrossHairSpr_1", CrossHairSpr_1);
    fields::ReadSprites(f, "CrossHairSpr_2", CrossHairSpr_2);
    fields::ReadSprites(f, "SniperTypes", SniperTypes);
    ReadAuthoredDefaults(ctx);
}

void WeaponFrame::RemapReferences(const engine::CloneMap& map) {
    // After a soldier is cloned these handles still point at the original's parts, and remapping
    // turns them to the clone's own. Without it the clone would aim from the original's muzzle and
    // play through its audio source. A new link into the soldier that Deserialize reads needs a
    // line here too.
    map.Remap(Muzzle);
    map.Remap(Muzzle_static);
    map.Remap(SceneMainCamera);
    map.Remap(WeaponCamera);
    map.Remap(WeaponSound);
    map.Remap(WeaponSound_1);
    map.Remap(HitFx);
    map.Remap(Move);
    map.Remap(BAG);
}

}  // namespace combat
