// The user's side of the controller: set-up of the touch controls and the health display, look
// input, first- and third-person view, the minimap disc, the bag and menu keys, spray paint.
#include <functional>
#include <string>

#include "combat/frame/weapon_frame.h"
#include "engine/audio/components.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/selectable.h"
#include "match/assists/aim_assist.h"
#include "match/player/player_move.h"
#include "match/player/zones.h"
#include "save/records.h"

namespace match {

namespace rec = save::records;
using engine::GameObject;
using engine::Input;
using engine::KeyCode;
using engine::Transform;
using engine::Vector3;

namespace {

// Touch buttons come from the touch kit or are interface buttons; either takes these.
void OnClick(GameObject* go, std::function<void()> fn) {
    // A control missing from the scene is skipped, so a screen without that button still sets up.
    if (!go) return;
    // The touch kit's component is tried first and the interface button in the else branch, so an
    // object carrying both gets one listener and one tap runs fn once.
    if (auto* touch = go->GetComponent<engine::touch::TouchButton>()) {
        touch->onClick.AddListener(std::move(fn));
    } else if (auto* button = go->GetComponent<engine::ui::Button>()) {
        button->onClick.AddListener(std::move(fn));
    }
}

// For controls that must act the moment a finger lands or lifts, which a click does not tell
// apart. An empty up means the release is of no interest; it is tested before being added because
// calling an empty std::function throws.
void OnPressRelease(GameObject* go, std::function<void()> down, std::function<void()> up) {
    if (!go) return;
    if (auto* touch = go->GetComponent<engine::touch::TouchButton>()) {
        touch->onDown.AddListener(std::move(down));
        if (up) touch->onUp.AddListener(std::move(up));
    } else if (auto* button = go->GetComponent<engine::ui::Button>()) {
        button->onPress.AddListener(std::move(down));
        if (up) button->onRelease.AddListener(std::move(up));
    }
}

void Show(GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}

// A menu that was not found counts as closed. activeSelf reads the object's own switch, whatever
// its parents are set to.
bool IsOpen(const engine::Handle<GameObject>& go) {
    return go && go->activeSelf();
}

}  // namespace

// The order matters in two places: FindMenusAndBagZone fills EcsUI before OpenMenu shows it, and
// WireControls fills Select_1 to Select_4 before HideSelectsOfTheMode hides their pictures.
// Swapped, the later step would find empty handles and silently do nothing.
void PlayerMove::UserSetUp() {
    // The user's soldier is driven by the movement steps; an active agent would steer the same
    // transform. UserFrame repeats this switch-off.
    if (BotNavMeshAgent) BotNavMeshAgent->set_enabled(false);
    IgnoreNoticingTriggers();
    Show(MinMapPointSpr.get(), false);
    FindHealthDisplay();
    SetModelLayer(combat::kFirstPersonLayer);
    FindMenusAndBagZone();
    FindDeathHiddenUI();
    Show(AimAssist.get(), false);
    BackUI = FindUI("DeathBack");
    TakeStoredGender();
    ApplyHandSkins();
    ApplyPortrait();
    OpenMenu();
    WireControls();
    HideSelectsOfTheMode();
}

// The trigger through which bots notice hit boxes: the user's soldier ignores those contacts.
void PlayerMove::IgnoreNoticingTriggers() {
    // The isTrigger test spares solid sphere colliders on the same object, which keep colliding.
    for (auto* sense : gameObject()->GetComponents<engine::SphereCollider>())
        if (sense->isTrigger()) sense->set_enabled(false);
}

void PlayerMove::FindHealthDisplay() {
    if (GameObject* bar = FindUI("PlayerUI/In")) {
        PlayerHPImage = bar->GetComponent<engine::ui::Image>();
        PlayerHPImageAnimator = bar->GetComponent<engine::anim::Animator>();
    }
    if (GameObject* text = FindUI("PlayerUI/HP/Text")) PlayerHPText = text->GetComponent<engine::ui::Text>();
}

// The zone is looked up by the team's name, so the team must be settled before this runs. If the
// zone is not found, BAGTesting stays empty and OpenBagAllowed refuses the bag.
void PlayerMove::FindMenusAndBagZone() {
    EcsUI = FindUI("EcsUI");
    BagUI = FindUI("BagUI");
    if (GameObject* zone = gameObject()->scene()->Find(std::string("TestingBAG_") + TeamName(), true))
        BAGTesting = zone->GetComponent<Testing>();
}

// What the death hides: the minimap (but in the bomb mode), the health display, the crosshair,
// the weapon panel and, in the bomb mode, the whole touch-control layer.
void PlayerMove::FindDeathHiddenUI() {
    // Slots 0 and 4 exclude each other: the bomb mode fills 4 and leaves 0 null, other modes do
    // the reverse. Whoever walks the array must expect null entries.
    const bool bomb = IsBombMode();
    DeathHidUI[0] = bomb ? nullptr : FindUI("Minmap");
    DeathHidUI[1] = FindUI("PlayerUI");
    DeathHidUI[2] = FindUI("CrossHair");
    DeathHidUI[3] = FindUI("WeaponDown");
    DeathHidUI[4] = bomb ? FindUI("Android") : nullptr;
}

// A stored value matching neither name, such as the empty string before a choice was saved, leaves
// PlayerGender as it was.
void PlayerMove::TakeStoredGender() {
    const std::string gender = engine::Prefs::GetString(rec::kPlayerGender);
    if (gender == rec::kGenderMan) PlayerGender = Playergender::Man;
    if (gender == rec::kGenderWoman) PlayerGender = Playergender::Woman;
}

// The first-person hands and arms wear the skins of the model and team.
void PlayerMove::ApplyHandSkins() {
    // The picture name is model, part, team: model M in team T takes "MHandT" for the hands and
    // "MArmT" for the arms. Names of other models or teams in the list match nothing and are
    // passed over.
    for (const std::string& name : HandTexture) {
        if (name == PlayerModelName + "Hand" + TeamName() && Hand)
            Hand->mainTexture = engine::render::Library::FindImage(name);
        if (name == PlayerModelName + "Arm" + TeamName() && Arm)
            Arm->mainTexture = engine::render::Library::FindImage(name);
    }
}

void PlayerMove::ApplyPortrait() {
    if (GameObject* up = FindUI("PlayerUI/Up")) PlayerUI_Up = up->GetComponent<engine::ui::Image>();
    if (GameObject* in = FindUI("PlayerUI/In")) PlayerUI_In = in->GetComponent<engine::ui::Image>();
    if (GameObject* down = FindUI("PlayerUI/Down")) PlayerUI_Down = down->GetComponent<engine::ui::Image>();
    for (const auto& spr : PlayerSPR) {
        // Empty list entries must be skipped before their name is read.
        if (!spr) continue;
        if (spr->name == PlayerModelName + "Up" && PlayerUI_Up) PlayerUI_Up->sprite = spr;
        // One picture serves as both the backing and the filling of the health bar. PlayerUI_In is
        // the same image as PlayerHPImage, so HealthDisplay's fillAmount later decides how much of
        // it shows over the backing.
        if (spr->name == PlayerModelName + "Down") {
            if (PlayerUI_Down) PlayerUI_Down->sprite = spr;
            if (PlayerUI_In) PlayerUI_In->sprite = spr;
        }
    }
}

// The match starts with the menu open.
void PlayerMove::OpenMenu() {
    // isBanMouse stops Look and makes AliveAndNotInMenu answer false while the menu is up. The
    // freed cursor is locked again when Escape closes the menu in Keys.
    Show(EcsUI.get(), true);
    isBanMouse = true;
    Input::SetCursorLocked(false);
}

// Turns off the picture alone: the button object stays active and the listener WireControls added
// stays in place. The pistol mode loses the first select, the knife mode all four.
void PlayerMove::HideSelectsOfTheMode() {
    auto hideImage = [](const engine::Handle<GameObject>& button) {
        if (button)
            if (auto* image = button->GetComponent<engine::ui::Image>()) image->set_enabled(false);
    };
    if (GameMode == rec::kModePistol) hideImage(Select_1);
    if (GameMode == rec::kModeKnife)
        for (auto* s : {&Select_1, &Select_2, &Select_3, &Select_4}) hideImage(*s);
}

void PlayerMove::WireControls() {
    // The callbacks hold a handle instead of a bare this, because the buttons can outlive the
    // soldier; once it is destroyed, get() gives null and the tap does nothing.
    engine::Handle<PlayerMove> self(this);
    // Wraps a weapon-frame method as a callback. The frame is fetched at the moment of the tap,
    // not now, so set-up does not depend on it existing yet and a tap without one is ignored.
    auto weapon = [self](void (combat::WeaponFrame::*op)()) {
        return [self, op] {
            if (PlayerMove* m = self.get())
                if (combat::WeaponFrame* w = m->WeaponFrameOf()) (w->*op)();
        };
    };
    auto own = [self](void (PlayerMove::*op)()) {
        return [self, op] {
            if (PlayerMove* m = self.get()) (m->*op)();
        };
    };
    if (GameObject* stick = FindUI("Android/MoveJoystck"))
        MoveJoystck = stick->GetComponentInChildren<engine::touch::Joystick>(true);
    CtrlButton = FindUI("Android/SquatButton");
    JumpButton = FindUI("Android/JumpButton");
    ShotButton = FindUI("Android/FireButton");
    Select_1 = FindUI("Android/SelectMainButton");
    Select_2 = FindUI("Android/SelectMinorButton");
    Select_3 = FindUI("Android/SelectMeleeButton");
    Select_4 = FindUI("Android/SelectGrenadeButton");
    ReloadButton = FindUI("Android/ReloadButton");
    B_Button = FindUI("OpenBagUI/B");
    G_Button = FindUI("Android/GiveUpButton");
    T_Button = FindUI("Android/PaintButton");
    SelectButton = FindUI("Android/FastSelectButton");
    if (ShotButton) ShotButtonImage = ShotButton->GetComponent<engine::ui::Image>();

    OnClick(CtrlButton.get(), own(&PlayerMove::Ctrl));
    // Jump acts on the press instead of the completed click, so it does not wait for the finger to
    // lift; the empty release handler is dropped by OnPressRelease.
    OnPressRelease(JumpButton.get(), own(&PlayerMove::Jump), {});
    // Firing and reloading need both edges, since the weapon frame has separate calls for the
    // press and the release.
    OnPressRelease(ShotButton.get(), weapon(&combat::WeaponFrame::IsShotDown),
                   weapon(&combat::WeaponFrame::IsShotUp));
    OnClick(Select_1.get(), weapon(&combat::WeaponFrame::Main_));
    OnClick(Select_2.get(), weapon(&combat::WeaponFrame::Minor_));
    OnClick(Select_3.get(), weapon(&combat::WeaponFrame::Melee_));
    OnClick(Select_4.get(), weapon(&combat::WeaponFrame::Grenade_));
    OnPressRelease(ReloadButton.get(), weapon(&combat::WeaponFrame::IsReloadDown),
                   weapon(&combat::WeaponFrame::IsReloadtUp));
    OnClick(B_Button.get(), own(&PlayerMove::b));
    OnClick(G_Button.get(), weapon(&combat::WeaponFrame::G));
    OnClick(T_Button.get(), own(&PlayerMove::Point_T));
    OnClick(SelectButton.get(), weapon(&combat::WeaponFrame::SelectWeaponButton));
}

// --- Every frame -------------------------------------------------------------

void PlayerMove::UserFrame() {
    ReleaseFireButtonIfIdle();
    HP = SoldierView::ProtectedHealth(HP, iswd);
#ifndef __ANDROID__
    Keys();
#endif
    if (!isBanMouse) Look();
#ifndef __ANDROID__
    JumpKey();
#endif
    if (BotNavMeshAgent) BotNavMeshAgent->set_enabled(false);
    ViewSwitch();
    TurnMinimapDisc();
    HealthDisplay();
    HP = SoldierView::CappedHealth(HP);
    ThirdPersonCamera();
    // The joystick's directions for the movement steps.
    DirectionFlags();
}

// Lets the fire button receive touches again once isShot is clear. Polling this per frame means no
// release event has to arrive for the button to recover.
void PlayerMove::ReleaseFireButtonIfIdle() {
    combat::WeaponFrame* w = WeaponFrameOf();
    if (w && !w->isShot && ShotButtonImage) ShotButtonImage->raycastTarget = true;
}

void PlayerMove::JumpKey() {
    // GetKeyDown is true for a single frame, so holding the key does not jump again on landing.
    // The Grounded test rules out a second jump in the air.
    if (Input::GetKeyDown(KeyCode::Space) && !isBanMove && HP > 0 && Grounded()) {
        // Only the vertical speed is set here; the movement steps carry it out, and the horizontal
        // motion is kept.
        moveDirection.y = jumpForce;
        isFootSound = false;
    }
}

// The minimap disc turns with the soldier's yaw.
void PlayerMove::TurnMinimapDisc() {
    if (!MinanRot) return;
    const float z = MinanRot->localEulerAngles().z;
    // LerpAngle takes the short way across 360: with the disc at 350, the soldier at 10 and a
    // frame of 0.02 s, the factor is 0.1 and the disc goes to 352, not back through 180.
    const float a = engine::Mathf::LerpAngle(z, transform()->eulerAngles().y, 5.0f * engine::Time::deltaTime);
    MinanRot->set_localEulerAngles({0, 0, a});
}

void PlayerMove::Keys() {
    if (Input::GetKeyDown(KeyCode::B) && OpenBagAllowed()) {
        BagUI->SetActive(true);
        isBanMouse = true;
        // The pictures are refreshed at opening, so the bag shows the current state instead of
        // that of the last visit.
        if (combat::WeaponFrame* w = WeaponFrameOf())
            if (w->BAG) w->BAG->UpdateBAGImage();
    } else if (IsOpen(BagUI) && !IsOpen(EcsUI) &&
               (Input::GetKeyDown(KeyCode::Escape) || Input::GetKeyDown(KeyCode::B))) {
        BagUI->SetActive(false);
        isBanMouse = false;
    }
    if (Input::GetKeyDown(KeyCode::Escape) && EcsUI && !IsOpen(EcsUI) && !IsOpen(BagUI)) {
        EcsUI->SetActive(true);
        isBanMouse = true;
    } else if (Input::GetKeyDown(KeyCode::Escape) && IsOpen(EcsUI) && !IsOpen(BagUI)) {
        EcsUI->SetActive(false);
        isBanMouse = false;
        Input::SetCursorLocked(true);
    }
}

// True implies that BagUI exists, which is why Keys and b use it without a test of their own. The
// soldier must be alive, inside its team's zone and allowed by isSelectBAG, with neither the bag
// nor the menu open.
bool PlayerMove::OpenBagAllowed() {
    combat::WeaponFrame* w = WeaponFrameOf();
    return BagUI && !IsOpen(BagUI) && !IsOpen(EcsUI) && BAGTesting && BAGTesting->isPlayer && w &&
           w->isSelectBAG && HP > 0;
}

// The button opens but does not close: with the bag already open OpenBagAllowed is false and the
// tap is ignored.
void PlayerMove::b() {
    if (!OpenBagAllowed()) return;
    BagUI->SetActive(true);
    isBanMouse = true;
    if (combat::WeaponFrame* w = WeaponFrameOf())
        if (w->BAG) w->BAG->UpdateBAGImage();
}

void PlayerMove::Look() {
    combat::WeaponFrame* w = WeaponFrameOf();
    SoldierView::LookInput in;
    in.horizontalShot = Input::GetAxis("Horizontal_Shot");
    in.verticalShot = Input::GetAxis("Vertical_Shot");
    in.horizontal = Input::GetAxis("Horizontal");
    in.vertical = Input::GetAxis("Vertical");
    // A nonzero Sniper counts as scoped, which lets ReadLook treat the look input differently
    // under a scope.
    in.scoped = w && w->Sniper != 0;
    in.mouseSense = mouseSense;
    in.mouseSense_1 = mouseSense_1;
    const SoldierView::Look look = SoldierView::ReadLook(in);
    roX = look.roX;
    roY = look.roY;
    roXShot = look.roXShot;
    roYShot = look.roYShot;
    const float dt = engine::Time::deltaTime;
    // The two axis pairs are applied as separate turns, so their effects add up when both are in
    // use in one frame.
    Turn(roXShot, roYShot, dt);
    Turn(roX, roY, dt);
}

// Pitch turns the head pivot and, the other way, the hit-box upper body; yaw turns the soldier.
void PlayerMove::Turn(float pitch, float yaw, float dt) {
    const float pitchDegrees = SoldierView::TurnDegrees(pitch, dt);
    if (pitch != 0.0f && fpCam)
        fpCam->set_localEulerAngles(fpCam->localEulerAngles() + Vector3(pitchDegrees, 0, 0));
    if (yaw != 0.0f)
        transform()->set_localEulerAngles(transform()->localEulerAngles() +
                                          Vector3(0, SoldierView::TurnDegrees(yaw, dt), 0));
    if (pitch != 0.0f && PlayerModelUp) PlayerModelUp->Rotate({-pitchDegrees, 0, 0});
}

void PlayerMove::ViewSwitch() {
    switch (SoldierView::ViewSwitch(is3P, is3p_0_byte, is3p_1_byte)) {
        case SoldierView::Switch::ToThirdPerson:
            SwitchToThirdPerson();
            break;
        case SoldierView::Switch::ToFirstPerson:
            SwitchToFirstPerson();
            break;
        case SoldierView::Switch::None:
            break;
    }
}

namespace {

// SetParent with false does not preserve the world pose, and the resets then place the child
// exactly on its new parent. With either end missing nothing moves, so the child keeps its old
// parent.
void Reparent(Transform* child, Transform* parent) {
    if (!child || !parent) return;
    child->SetParent(parent, false);
    child->set_localPosition(Vector3::zero());
    child->set_localRotation(engine::Quaternion::identity());
    child->set_localScale(Vector3::one());
}

}  // namespace

void PlayerMove::SwitchToThirdPerson() {
    if (MainCamera) MainCamera->set_localPosition({0, 0, -kThirdPersonDistance});
    if (combat::WeaponFrame* w = WeaponFrameOf()) {
        // The camera now stands 6 units back, so the muzzle moves to the head pivot; left on the
        // camera it would sit behind the soldier.
        Reparent(w->Muzzle.get(), fpCam.get());
        Vector3 p = w->transform()->localPosition();
        // The first-person weapon is moved far out of sight instead of being deactivated, so its
        // components keep running.
        w->transform()->set_localPosition({p.x, 9999.0f, 0.0f});
    }
    SetModelLayer(combat::kModelLayer);
    SetThirdPersonWeaponLayer(combat::kModelLayer);
}

void PlayerMove::SwitchToFirstPerson() {
    if (MainCamera) MainCamera->set_localPosition(Vector3::zero());
    if (combat::WeaponFrame* w = WeaponFrameOf()) {
        Reparent(w->Muzzle.get(), MainCamera.get());
        Vector3 p = w->transform()->localPosition();
        // Undoes the 9999 of the third-person switch. x survives both switches, while y and z come
        // from these fixed values, so a different resting place for the weapon must be changed
        // here too.
        w->transform()->set_localPosition({p.x, 0.869f, 0.55f});
    }
    SetModelLayer(combat::kFirstPersonLayer);
    SetThirdPersonWeaponLayer(combat::kFirstPersonLayer);
}

void PlayerMove::HealthDisplay() {
    const SoldierView::HealthDisplay shown = SoldierView::ShowHealth(HP);
    if (PlayerHPText) PlayerHPText->text = shown.text;
    if (PlayerHPImage) {
        PlayerHPImage->fillAmount = shown.fill;
        PlayerHPImage->color = shown.colour;
    }
    // The animator runs just while ShowHealth asks for flashing.
    if (PlayerHPImageAnimator) PlayerHPImageAnimator->set_enabled(shown.flashes);
}

// Keeps scenery from coming between camera and soldier: the ray runs backwards from the head, and
// a wall 3 units behind puts the camera at 3 instead of 6. Ignoring triggers keeps zones and
// noticing spheres from pulling the camera in. The default mask covers layers 0 and 10.
void PlayerMove::ThirdPersonCamera() {
    if (!is3P || !fpCam || !MainCamera) return;
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(fpCam->position(), -fpCam->forward(), hit, kThirdPersonReach, is3PLayerMask,
                                 engine::QueryTriggerInteraction::Ignore)) {
        MainCamera->set_position(hit.point);
    } else {
        // A local offset matches the ray's direction as long as the camera hangs directly under
        // fpCam without a turn of its own.
        MainCamera->set_localPosition({0, 0, -kThirdPersonDistance});
    }
}

void PlayerMove::Point_T() {
    if (InTouchEditor()) return;
    // One spray object is made on first use and then moved, so a new spray takes the previous one
    // away from its old place and the count does not grow.
    if (!T_Texture) {
        if (!T_Prefabs) return;
        T_Texture = engine::Instantiate(T_Prefabs.get());
        // The template may be inactive in the scene, and a copy would inherit that.
        if (T_Texture) T_Texture->SetActive(true);
    }
    if (!T_Texture || !fpCam) return;
    if (auto* sound = T_Texture->GetComponent<engine::audio::AudioSource>()) sound->Play();
    // Position and rotation are taken from the head pivot, not the camera, so the spray starts
    // from the same place in third-person view.
    T_Texture->transform()->set_position(fpCam->position());
    T_Texture->transform()->set_rotation(fpCam->rotation());
}

}  // namespace match
