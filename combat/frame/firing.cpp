// The firing routines of the weapon frame: one per-frame state machine per family, driven by the
// trigger and reload flags, the clips of the model in hand and the flags its animation events raise.
#include <nlohmann/json.hpp>

#include "combat/frame/hit_box.h"
#include "combat/frame/weapon_frame.h"
#include "combat/pool/pool.h"
#include "combat/pool/pooled_items.h"
#include "combat/thrown/grenade.h"
#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/components.h"

namespace combat {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;
using engine::anim::AnimationState;

namespace {

constexpr engine::Color kFireTint{1.0f, 130.0f / 255.0f, 130.0f / 255.0f, 1.0f};
constexpr float kFlashSeconds = 0.025f;
// The speed a grenade leaves the hand with: with our 0.4 kg grenades and 0.02 s physics step a force
// of 8800 would send it off at 440 m/s. Thrown 30 degrees above level it lands about 25 m away.
constexpr float kThrowSpeed = 17.0f;
constexpr int kPellets = 5;

bool Playing(const AnimationState* s) {
    return WeaponClips::Playing(s);
}

bool WasdHeld() {
    using engine::Input;
    using engine::KeyCode;
    return Input::GetKey(KeyCode::W) || Input::GetKey(KeyCode::S) || Input::GetKey(KeyCode::A) ||
           Input::GetKey(KeyCode::D);
}

}  // namespace

bool WeaponFrame::Moving(bool withKeys) const {
    const Soldier* move = Move.get();
    if (!move) return false;
    // The keyboard is the user's: it never moves a bot.
    return move->Moving() || (withKeys && move->isPlayer && WasdHeld());
}

// Decides whether a movement clip may replace the current one: the soldier has to be moving, not
// banned from moving, and have Ctrl_ at 0.
bool WeaponFrame::FreeToMove(bool withKeys) const {
    const Soldier* move = Move.get();
    return move && Moving(withKeys) && !move->isBanMove && move->Ctrl_ == 0;
}

// Runs every frame of a routine, so the soldier takes on the speed and jump of the weapon in hand
// without a separate step on a switch. WeaponItme must be set here; it isn't tested.
void WeaponFrame::KeepSoldierInLine() {
    if (Soldier* move = Move.get()) {
        move->maxSpeed = WeaponItme->MoveSpeed;
        move->jumpForce = WeaponItme->JumpHight;
    }
}

void WeaponFrame::ShowAmmunition() {
    if (!IsPlayer()) return;
    // Texts change only when the numbers do, so a frame without a shot formats nothing.
    if (engine::ui::Text* t = hud_.MainText.get(); t && shownMagazine_ != WeaponItme->MaimAmmo) {
        shownMagazine_ = WeaponItme->MaimAmmo;
        t->text = std::to_string(shownMagazine_);
    }
    if (engine::ui::Text* t = hud_.MinorText.get(); t && shownReserve_ != WeaponItme->MinorAmmo) {
        shownReserve_ = WeaponItme->MinorAmmo;
        t->text = std::to_string(shownReserve_);
    }
}

// Compares the address of the string, not its contents, so a state is started once and not
// restarted every frame. Callers must therefore pass a field that outlives the call, such as those
// of WeaponItme, and not a temporary.
void WeaponFrame::Play3P(const std::string& state) {
    if (last3PState_ == &state || state.empty()) return;
    last3PState_ = &state;
    if (Soldier* move = Move.get())
        if (engine::anim::Animator* upper = move->UpperBodyAnimator()) upper->Play(state, 1);
}

// AWM and 沙漠之鹰 have no separate Fire clip in their shots: Prefire is the shot itself, so it takes
// FireAniSpeed. XM1014 adds the two clips of its shell by shell reload, both at ReloadSpeed.
void WeaponFrame::SetGunClipSpeeds(FiringRoutine routine) {
    WeaponClips& c = hand_.clips;
    const combat::WeaponItme& w = *WeaponItme;
    WeaponClips::Speed(c.Idle, w.IdleAniSpeed);
    if (c.Idle) c.Idle->set_wrapMode(engine::anim::WrapMode::Loop);
    WeaponClips::Speed(c.Run, w.RunAniSpeed);
    WeaponClips::Speed(c.Select, w.SelectSpeed);
    WeaponClips::Speed(c.Reload, w.ReloadSpeed);
    switch (routine) {
        case FiringRoutine::AWM:
        case FiringRoutine::沙漠之鹰:
            WeaponClips::Speed(c.Prefire, w.FireAniSpeed);
            break;
        case FiringRoutine::XM1014:
            WeaponClips::Speed(c.Prefire, w.PrefireSpeed);
            WeaponClips::Speed(c.Reload_1, w.ReloadSpeed);
            WeaponClips::Speed(c.Reload_2, w.ReloadSpeed);
            break;
        default:
            WeaponClips::Speed(c.Prefire, w.PrefireSpeed);
            WeaponClips::Speed(c.Fire, w.FireAniSpeed);
            break;
    }
}

// Has no case for firing: the shot routines start that state themselves, and it lasts until one of
// the clips tested here plays. Dropping isShot during a reload means a held trigger doesn't go on
// firing by itself afterwards.
void WeaponFrame::ThirdPersonState(bool releaseTriggerOnReload) {
    const WeaponClips& c = hand_.clips;
    if (Playing(c.Select) || Playing(c.Idle) || Playing(c.Run)) {
        Play3P(WeaponItme->Weapon3PUpAnimation_Idle);
    } else if (Playing(c.Reload)) {
        Play3P(WeaponItme->Weapon3PUpAnimation_Reload);
        if (releaseTriggerOnReload) isShot = false;
    }
}

// Steps every gun shares; false while the weapon is still being drawn.
bool WeaponFrame::GunFollowsMovement(FiringRoutine routine) {
    const WeaponClips& c = hand_.clips;
    // The gun routines return on false, so no shot, reload or ammunition change happens during the
    // draw.
    if (Playing(c.Select)) return false;
    const bool withKeys = routine == FiringRoutine::AWM || routine == FiringRoutine::XM1014;
    if (!FreeToMove(withKeys)) return true;
    bool busy = Playing(c.Reload);
    // What holds off the movement clip differs by family: AWM waits for Reload and Prefire, 沙漠之鹰
    // for Reload alone, the others for Reload, Fire and Prefire.
    if (routine == FiringRoutine::AWM) busy = busy || Playing(c.Prefire);
    if (routine != FiringRoutine::AWM && routine != FiringRoutine::沙漠之鹰)
        busy = busy || Playing(c.Fire) || Playing(c.Prefire);
    if (busy) return true;
    // In the air the weapon shows Idle, even when the soldier is moving.
    const bool grounded = Move && Move->Grounded();
    c.CrossFade(grounded ? c.Run : c.Idle);
    return true;
}

void WeaponFrame::CommonGunFrame(FiringRoutine routine) {
    SetGunClipSpeeds(routine);
    KeepSoldierInLine();
    ShowAmmunition();
    // Repeated every frame because SniperType(0) shows the crosshair again whenever the scope goes
    // down.
    if (routine == FiringRoutine::AWM && IsPlayer())
        if (engine::ui::Image* cross = hud_.CrossHair.get()) Show(cross->gameObject(), false);
    if (routine != FiringRoutine::AWM) ThirdPersonState(routine != FiringRoutine::沙漠之鹰);
}

// Counts ShotTime down as a side effect, so callers put it before the trigger test in their
// condition; the other way round, the interval would stand still while the trigger is up. An empty
// magazine or a blocking clip stops the count. From 0.1 with frames of 0.04 s it goes 0.06, 0.02,
// -0.02 and is true on the third frame. It then stays true until a shot sets ShotTime again.
bool WeaponFrame::IntervalRunOut(bool blocked) {
    if (WeaponItme->MaimAmmo <= 0 || blocked) return false;
    ShotTime -= engine::Time::deltaTime;
    return ShotTime <= 0.0f;
}

// The test comes before the step, so the counter can end one above the ceiling. With 8 sprites the
// callers pass 6, and the counter stops at 7, the last index.
void WeaponFrame::RaiseCrosshair(int ceiling) {
    if (CrossHairByte <= ceiling) ++CrossHairByte;
}

void WeaponFrame::AutomaticShot(FiringRoutine routine) {
    combat::WeaponItme& w = *WeaponItme;
    const WeaponClips& c = hand_.clips;
    ShotTime = w.ShotTime;
    w.Shot();
    const bool conqueror = routine == FiringRoutine::征服者;
    StartCoroutine(Gun_Fire(conqueror ? &FireSpr_1P_002 : &FireSpr_1P_001));
    // Both forms stop the count at 223, so it never wraps back to 1.
    if (conqueror ? ShotCD < 223 : ShotCD <= 222) ++ShotCD;
    // The first shot of a count passes 100 to the hit test, every later one passes 1.
    const int B = ShotCD == 1 ? 100 : 1;
    // Both clips start here because the 征服者 routine doesn't call FireClips, which picks the clip
    // for M16.
    if (conqueror) {
        c.Play(c.Fire);
        c.Play(c.Prefire);
        征服者HitRadial(B);
    } else {
        HitRadial(B);
    }
    // After the hit test the pointer is tested again and w is no longer used, so the code doesn't
    // depend on the record still being in hand. The calling routines make the same test once this
    // returns.
    if (WeaponItme) --WeaponItme->MaimAmmo;
    if (IsPlayer() && !isNoRecoil) {
        ShotBallistic();
        RaiseCrosshair(static_cast<int>(CrossHairSpr_0.size()) - 2);
        isSelectBAG = false;
    }
    if (WeaponItme) Play3P(WeaponItme->Weapon3PUpAnimation_Shot);
}

// Picks the clip from how long the trigger has been held: Prefire for the first two frames, Fire
// from the third. On release, ShotTimeA at 0 plays Prefire once more, then counts to 51 and rests
// there. These counters run in frames, not seconds.
void WeaponFrame::FireClips() {
    const WeaponClips& c = hand_.clips;
    if (WeaponItme->MaimAmmo <= 0 || Playing(c.Reload)) return;
    if (isShot) {
        ShotTimeA = 0;
        ++ShotTimeB;
        c.Play(ShotTimeB > 2 ? c.Fire : c.Prefire);
        return;
    }
    if (ShotTimeA > 50) {
        ShotTimeB = 0;
        return;
    }
    if (ShotTimeA == 0) c.Play(c.Prefire);
    ++ShotTimeA;
    ShotTimeB = 0;
}

// An empty magazine asks for its own reload over two frames. The first sets isReloadTime to 1 and
// raises isReload; the second plays the clip at the top, then moves to 2 and lowers the request.
// The counter keeps rising to 255, so there is no second request until the magazine has rounds
// again.
void WeaponFrame::MagazineReload(bool needsReserve, bool resetShotTimeA) {
    combat::WeaponItme& w = *WeaponItme;
    const WeaponClips& c = hand_.clips;
    if (w.MaimAmmo != w.Hid_MaimAmmo && (!needsReserve || w.MinorAmmo != 0) && isReload) c.Play(c.Reload);
    if (w.MaimAmmo == 0 && w.MinorAmmo != 0) {
        if (isReloadTime < 255) ++isReloadTime;
        if (isReloadTime == 1) isReload = true;
        if (isReloadTime == 2) {
            isReload = false;
            // Any value but 0 keeps FireClips from playing its release clip when the reload ends.
            if (resetShotTimeA) ShotTimeA = 6;
        }
    }
    if (w.MaimAmmo != 0) isReloadTime = 0;
}

// Rounds move only once isReloadFinish is up, so a reload cut short before that changes nothing.
// With room for 30 and 12 left, 18 are missing: a reserve of 90 gives 30 and 72, a reserve of 10
// gives 22 and 0. The flag is lowered at the end so that one reload fills once.
void WeaponFrame::RefillMagazine() {
    combat::WeaponItme& w = *WeaponItme;
    if (!w.isReloadFinish) return;
    const std::int32_t missing = w.Hid_MaimAmmo - w.MaimAmmo;
    if (missing >= w.MinorAmmo) {
        w.MaimAmmo += w.MinorAmmo;
        w.MinorAmmo = 0;
    }
    if (missing < w.MinorAmmo) {
        w.MaimAmmo += missing;
        w.MinorAmmo -= missing;
    }
    w.isReloadFinish = false;
}

void WeaponFrame::IdleWhenStill(bool withKeys, bool prefireBlocks) {
    const WeaponClips& c = hand_.clips;
    if (Moving(withKeys)) return;
    if (Playing(c.Reload) || (prefireBlocks && Playing(c.Prefire))) return;
    c.CrossFade(c.Idle);
}

// The order matters: shared steps first, then the shot, then clips and reload, which see the
// magazine after that shot. IdleWhenStill comes last, so it sees a reload started in the same
// frame and doesn't fade over it.
void WeaponFrame::M16() {
    if (WeaponType != kMain) return;
    CommonGunFrame(FiringRoutine::M16);
    if (!GunFollowsMovement(FiringRoutine::M16)) return;
    if (IntervalRunOut(WeaponClips::Playing(hand_.clips.Reload)) && isShot) AutomaticShot(FiringRoutine::M16);
    if (!WeaponItme) return;
    FireClips();
    MagazineReload(true, true);
    RefillMagazine();
    IdleWhenStill(false, true);
}

void WeaponFrame::征服者() {
    if (WeaponType != kMain) return;
    CommonGunFrame(FiringRoutine::征服者);
    if (!GunFollowsMovement(FiringRoutine::征服者)) return;
    if (IntervalRunOut(WeaponClips::Playing(hand_.clips.Reload)) && isShot)
        AutomaticShot(FiringRoutine::征服者);
    if (!WeaponItme) return;
    MagazineReload(true, true);
    RefillMagazine();
    IdleWhenStill(false, true);
}

// Fires when isAWMShot is set and the trigger is up, unlike the other guns, which fire while
// isShot is set.
void WeaponFrame::AWM() {
    if (WeaponType != kMain) return;
    CommonGunFrame(FiringRoutine::AWM);
    if (!GunFollowsMovement(FiringRoutine::AWM)) return;
    const WeaponClips& c = hand_.clips;
    // Prefire blocks the interval too, so ShotTime starts counting only after the shot's clip has
    // ended.
    const bool blocked = Playing(c.Reload) || Playing(c.Prefire);
    if (IntervalRunOut(blocked) && isAWMShot && !isShot) SniperShot();
    if (!WeaponItme) return;
    combat::WeaponItme& w = *WeaponItme;
    if (w.MaimAmmo != w.Hid_MaimAmmo && isReload) {
        c.Play(c.Reload);
        // A reload brings the scope down, and Sniper is cleared with it so the zoom step and the
        // view agree.
        if (Sniper != 0) {
            Sniper = 0;
            SniperType(0);
        }
    }
    MagazineReload(true, false);
    RefillMagazine();
    if (!WasdHeld() || !IsPlayer()) IdleWhenStill(true, true);
}

void WeaponFrame::SniperShot() {
    combat::WeaponItme& w = *WeaponItme;
    const WeaponClips& c = hand_.clips;
    // With x, y and z at zero the muzzle has no turn of its own, and this has to happen before
    // HitRadial.
    if (Transform* muzzle = Muzzle.get()) {
        engine::Quaternion q = muzzle->localRotation();
        muzzle->set_localRotation({0, 0, 0, q.w});
    }
    ShotTime = w.ShotTime;
    w.Shot();
    HitRadial(1);
    if (!WeaponItme) return;
    isSelectBAG = false;
    Sniper = 0;
    StartCoroutine(Gun_Fire(&FireSpr_1P_002));
    --w.MaimAmmo;
    if (engine::ui::Image* scope = hud_.SniperImage.get()) Show(scope->gameObject(), false);
    // SniperType(0) below returns at once for a bot, so the model's layer is put back here for
    // every soldier.
    if (GameObject* main = FrontBagMainGameObject.get())
        for (Transform* child : main->transform()->children()) child->gameObject()->set_layer(8);
    // Asks for the reload in the same frame as the last round, without waiting for the counter in
    // MagazineReload.
    if (w.MaimAmmo == 0) isReload = true;
    c.Play(c.Prefire);
    SniperType(0);
    ShotBallisticAWM();
    // One request gives one shot; left set, the rifle would fire again as soon as the interval ran
    // out.
    isAWMShot = false;
}

// Only Reload blocks the interval, so a shot is possible between shells while Reload_1 plays.
// ShotgunShot then lowers XM1014_ReloadFinish_ToIn, which stops the loading.
void WeaponFrame::XM1014() {
    if (WeaponType != kMain) return;
    CommonGunFrame(FiringRoutine::XM1014);
    if (!GunFollowsMovement(FiringRoutine::XM1014)) return;
    if (IntervalRunOut(WeaponClips::Playing(hand_.clips.Reload)) && isShot) ShotgunShot();
    if (!WeaponItme) return;
    ShotgunShellReload();
}

void WeaponFrame::ShotgunShot() {
    combat::WeaponItme& w = *WeaponItme;
    const WeaponClips& c = hand_.clips;
    ShotTime = w.ShotTime;
    c.Play(c.Prefire);
    w.XM1014_ReloadFinish_ToIn = false;
    w.Shot();
    StartCoroutine(Gun_Fire(&FireSpr_1P_002));
    for (int i = 0; i < kPellets; ++i) XM1014HitRadial();
    // One kill check for the volley: the last soldier its pellets hit.
    if (Soldier* victim = test_0.get(); victim && victim->HP <= 0) PlayerDeath(victim, test_1.get());
    // Cleared after each volley, so one that hits nobody can't count the previous victim again.
    test_0.reset();
    test_1.reset();
    if (!WeaponItme) return;
    --w.MaimAmmo;
    // One volley for each pull of the trigger; PistolShot does the same.
    isShot = false;
    if (IsPlayer()) {
        ShotBallistic();
        RaiseCrosshair(static_cast<int>(CrossHairSpr_0.size()) - 2);
        isSelectBAG = false;
    }
    Play3P(w.Weapon3PUpAnimation_Shot);
}

// Loads one shell at a time: Reload opens, Reload_1 plays while XM1014_ReloadFinish_ToIn is up,
// and Reload_2 closes once the magazine is full. It keeps its own copy of the two-frame request of
// MagazineReload, because RefillMagazine would fill everything at once.
void WeaponFrame::ShotgunShellReload() {
    combat::WeaponItme& w = *WeaponItme;
    const WeaponClips& c = hand_.clips;
    if (w.MinorAmmo == 0) w.XM1014_ReloadFinish_ToIn = false;
    if (w.MaimAmmo == 0 && w.MinorAmmo != 0) {
        if (isReloadTime < 255) ++isReloadTime;
        if (isReloadTime == 1) isReload = true;
        if (isReloadTime == 2) isReload = false;
    }
    if (w.MaimAmmo != w.Hid_MaimAmmo && w.MinorAmmo != 0 && isReload && !Playing(c.Reload_1) &&
        !Playing(c.Reload_2))
        c.Play(c.Reload);
    if (w.XM1014_ReloadFinish_ToIn) c.Play(c.Reload_1);
    if (w.MaimAmmo != 0) isReloadTime = 0;
    // Each finished clip moves a single shell and sets ShotTimeA to 0, which readies the closing
    // clip below.
    if (w.isReloadFinish) {
        ShotTimeA = 0;
        ++w.MaimAmmo;
        --w.MinorAmmo;
        w.isReloadFinish = false;
    }
    // With room for 7 and 6 loaded, the next shell makes 7, and the same call ends the loop, plays
    // Reload_2 and sets ShotTimeA to 1. Later frames only count on to 233, so the closing clip
    // plays once.
    if (w.MaimAmmo >= w.Hid_MaimAmmo) {
        w.XM1014_ReloadFinish_ToIn = false;
        if (ShotTimeA < 233) {
            if (ShotTimeA == 0) c.Play(c.Reload_2);
            ++ShotTimeA;
        }
    }
    const bool keys = IsPlayer() && WasdHeld();
    if (!keys && !Moving(true) && !Playing(c.Reload) && !Playing(c.Reload_1) && !Playing(c.Reload_2) &&
        !Playing(c.Prefire)) {
        c.CrossFade(c.Idle);
        w.XM1014_ReloadFinish_ToIn = false;
    }
}

void WeaponFrame::沙漠之鹰() {
    if (WeaponType != kMinor) return;
    CommonGunFrame(FiringRoutine::沙漠之鹰);
    if (!GunFollowsMovement(FiringRoutine::沙漠之鹰)) return;
    if (IntervalRunOut(WeaponClips::Playing(hand_.clips.Reload)) && isShot) PistolShot();
    if (!WeaponItme) return;
    combat::WeaponItme& w = *WeaponItme;
    // Dropping the trigger here means a pull made while the reload is requested isn't kept for
    // afterwards.
    if (w.MaimAmmo != w.Hid_MaimAmmo && isReload) {
        hand_.clips.Play(hand_.clips.Reload);
        isShot = false;
    }
    MagazineReload(true, false);
    RefillMagazine();
    IdleWhenStill(false, true);
}

void WeaponFrame::PistolShot() {
    combat::WeaponItme& w = *WeaponItme;
    const WeaponClips& c = hand_.clips;
    ShotTime = w.ShotTime;
    c.Play(c.Prefire);
    w.Shot();
    HitRadial(1);
    if (!WeaponItme) return;
    if (IsPlayer() && !isNoRecoil) {
        ShotBallistic();
        // Can bring the counter to 10, but Cross_Hair_Update takes anything above 8 back to 7.
        RaiseCrosshair(9);
    }
    if (IsPlayer()) isSelectBAG = false;
    --w.MaimAmmo;
    StartCoroutine(Gun_Fire(&FireSpr_1P_002));
    isShot = false;
    Play3P(w.Weapon3PUpAnimation_Shot);
}

// The blow isn't tied to the press: MeleeRadial runs in frames where MeleeAttackTime is 1, so the
// hit can fall in the middle of a swing.
void WeaponFrame::KNIFE() {
    if (WeaponType != kMelee) return;
    combat::WeaponItme& w = *WeaponItme;
    const WeaponClips& c = hand_.clips;
    WeaponClips::Speed(c.Idle, w.IdleAniSpeed);
    WeaponClips::Speed(c.Run, w.RunAniSpeed);
    WeaponClips::Speed(c.Select, w.SelectSpeed);
    WeaponClips::Speed(c.Bigshot, w.Melee_Bigshot_Speed);
    WeaponClips::Speed(c.Combo_1, w.Melee_Combo1_Speed);
    WeaponClips::Speed(c.Combo_2, w.Melee_Combo2_Speed);
    KeepSoldierInLine();
    ShowAmmunition();
    if (Playing(c.Select) || Playing(c.Idle) || Playing(c.Run)) Play3P(w.Weapon3PUpAnimation_Idle);
    MeleeAttacks();
    if (WeaponItme && WeaponItme->MeleeAttackTime == 1) MeleeRadial();
}

// A swing always plays to its end before the next choice. SetMelee_ picks the kind: 1 is Bigshot,
// 0 the combo. Holding the trigger goes from Combo_1 to Combo_2 once isToCombo_2 is up; letting go
// lowers that flag, and the chain starts again at Combo_1.
void WeaponFrame::MeleeAttacks() {
    combat::WeaponItme& w = *WeaponItme;
    const WeaponClips& c = hand_.clips;
    if (Playing(c.Select) || Playing(c.Combo_1) || Playing(c.Combo_2) || Playing(c.Bigshot)) return;
    if (FreeToMove(false)) c.CrossFade(Move && Move->Grounded() ? c.Run : c.Idle);
    if (isShot && SetMelee_ == 1) {
        c.Play(c.Bigshot);
        Play3P(w.Weapon3PUpAnimation_Shot);
    }
    if (isShot && SetMelee_ == 0 && !w.isToCombo_2 && !Playing(c.Bigshot)) {
        c.Play(c.Combo_1);
        // Melee has no reload, so the record's Reload state carries the first swing of the combo
        // in third person.
        Play3P(w.Weapon3PUpAnimation_Reload);
    }
    if (!isShot && w.isToCombo_2) w.isToCombo_2 = false;
    // Bigshot may have been started a few lines above, and this test keeps the combo from
    // replacing it.
    if (isShot && w.isToCombo_2 && !Playing(c.Bigshot)) {
        c.Play(c.Combo_2);
        Play3P(w.Weapon3PUpAnimation_Attack_Kinfe);
    }
    if (!Moving(false) && !Playing(c.Bigshot) && !Playing(c.Combo_2) && !Playing(c.Combo_1))
        c.CrossFade(c.Idle);
}

// A throw has three stages: a pressed trigger plays Prefire, isToGrenadeFire with the trigger up
// plays Fire, and isShotGrenade releases the grenade. Holding keeps it in the hand. After a short
// press it still goes, as soon as isToGrenadeFire rises.
void WeaponFrame::Grenade() {
    if (WeaponType != kGrenade) return;
    combat::WeaponItme& w = *WeaponItme;
    const WeaponClips& c = hand_.clips;
    WeaponClips::Speed(c.Idle, w.IdleAniSpeed);
    WeaponClips::Speed(c.Run, w.RunAniSpeed);
    WeaponClips::Speed(c.Select, w.SelectSpeed);
    WeaponClips::Speed(c.Prefire, w.PrefireSpeed);
    WeaponClips::Speed(c.Fire, w.FireAniSpeed);
    KeepSoldierInLine();
    if (Playing(c.Select) || Playing(c.Idle) || Playing(c.Run)) Play3P(w.Weapon3PUpAnimation_Idle);
    ShowAmmunition();
    if (Playing(c.Select)) return;
    if (FreeToMove(false) && !w.isToGrenadeFire && !Playing(c.Prefire) && !Playing(c.Fire))
        c.CrossFade(Move && Move->Grounded() ? c.Run : c.Idle);
    if (isShot && !w.isToGrenadeFire) c.Play(c.Prefire);
    if (w.isToGrenadeFire && !isShot) {
        Play3P(w.Weapon3PUpAnimation_Shot);
        c.Play(c.Fire);
    }
    if (w.isShotGrenade) ThrowGrenade();
    if (!WeaponItme) return;
    // LastGrenadeThrown empties FrontBagGrenade, and that test then keeps the idle clip from
    // starting after the switch.
    if (!Moving(false) && !Playing(c.Prefire) && !Playing(c.Fire) && !WeaponItme->isToGrenadeFire &&
        !FrontBagGrenade.empty())
        c.CrossFade(c.Idle);
}

void WeaponFrame::ThrowGrenade() {
    combat::WeaponItme& w = *WeaponItme;
    if (GameObject* thrown = w.P_Model.get(); thrown && Muzzle) {
        GameObject* grenade = Pool::Instantiate_Pool(thrown, Muzzle->position(), Muzzle->rotation());
        if (grenade) {
            // VelocityChange sets the speed without regard to mass, so kThrowSpeed holds whatever
            // the body weighs.
            if (auto* body = grenade->GetComponent<engine::Rigidbody>())
                body->AddForce(Muzzle->forward() * kThrowSpeed, engine::ForceMode::VelocityChange);
            if (auto* projectile = grenade->GetComponent<combat::Grenade>()) {
                projectile->GrenadeSpr = w.SelectUpUI;
                projectile->ShotPlayer = Move ? Move->gameObject() : nullptr;
                if (w.GrenadeType == combat::WeaponItme::Grenade::Flashbang)
                    projectile->FlashbangFX = hud_.FlashbangFX ? hud_.FlashbangFX : FindFlashOverlay();
            }
        }
    }
    if (IsPlayer()) {
        isSelectBAG = false;
    } else {
        // A bot's count is set to 1, so each of its throws takes the last-grenade path below and
        // changes weapon.
        w.MaimAmmo = 1;
    }
    if (Soldier* move = Move.get()) {
        switch (w.GrenadeType) {
            case combat::WeaponItme::Grenade::Grenade:
                move->PlayVoice("Fireinthehole_Grenade_");
                break;
            case combat::WeaponItme::Grenade::Smoke:
                move->PlayVoice("Fireinthehole_Smoke_");
                break;
            case combat::WeaponItme::Grenade::Flashbang:
                move->PlayVoice("Fireinthehole_Flashbang_");
                break;
        }
    }
    // Lowered before any switch; otherwise the next frame would throw again. A count of 2 then
    // drops to 1 and the weapon stays in hand, while a count of 1 goes to LastGrenadeThrown.
    w.isShotGrenade = false;
    if (w.MaimAmmo > 1) {
        --w.MaimAmmo;
    } else {
        LastGrenadeThrown();
    }
    if (IsPlayer()) Show(hud_.SelectButtons[4].get(), false);
}

GameObject* WeaponFrame::FindFlashOverlay() const {
    Transform* root = Move ? Move->HudRoot() : nullptr;
    Transform* t = root ? root->Find(hud_path::kFlashbangFX) : nullptr;
    return t ? t->gameObject() : nullptr;
}

// Picks the next weapon in the order main, minor, melee. Pistol mode passes over the main weapon
// even when the bag has one, so with both carried the minor comes up. The new WeaponType is set
// before WeaponHide, and the Grenade routine returns at its first line from then on.
void WeaponFrame::LastGrenadeThrown() {
    const Match* game = Game.get();
    const bool pistols = game && game->IsPistolMode();
    if (IsPlayer())
        if (engine::ui::Image* slot = hud_.StripImage[4].get()) slot->sprite = NullSelectImage;
    std::uint8_t next = kMelee;
    if (!FrontBagMain.empty() && !pistols) {
        next = kMain;
    } else if (!FrontBagMinor.empty()) {
        next = kMinor;
    }
    SelectA = next;
    SelectB = kMelee;
    FrontBagGrenade.clear();
    WeaponType = next;
    WeaponHide();
}

// Type is read only before the wait. What is shown or tinted after it is fetched and tested again,
// since the weapon or the HUD may have changed in the meantime; player is kept from the start, so
// whoever set the tint also removes it.
engine::Task WeaponFrame::Gun_Fire(const std::vector<engine::ui::SpriteRef>* Type) {
    const bool player = IsPlayer();
    if (flash1P_ && Type && !Type->empty()) {
        const auto& picture =
            (*Type)[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(Type->size())))];
        if (picture) flash1P_->sprite = picture->texture;
    }
    Show(flash1PObject_.get(), true);
    // The user sees the third-person flash only in that view; for a bot it is enough that the main
    // flash object exists.
    const bool thirdPersonFlash = player ? (Move && Move->is3P) : static_cast<bool>(GunFireMainGameObject_3P);
    Show(GunFireMainGameObject_3P.get(), thirdPersonFlash);
    Show(GunFireMinorGameObject_3P.get(), thirdPersonFlash);
    if (player) {
        if (engine::ui::Image* icon = hud_.WeaponUI.get()) icon->color = kFireTint;
        if (engine::ui::Text* text = hud_.MainText.get()) text->color = kFireTint;
    }
    co_await engine::WaitSeconds{kFlashSeconds};
    Show(flash1PObject_.get(), false);
    if (GunFireMainGameObject_3P) {
        Show(GunFireMainGameObject_3P.get(), false);
        Show(GunFireMinorGameObject_3P.get(), false);
    }
    if (player) {
        if (engine::ui::Image* icon = hud_.WeaponUI.get()) icon->color = engine::Color::white();
        if (engine::ui::Text* text = hud_.MainText.get()) text->color = engine::Color::white();
    }
}

// Euler angles read from 0 to 360, so a camera slightly raised reads just under 360. Level or less
// than 5 degrees up, the kick raises it further; beyond that it goes back down by the same amount,
// which holds the climb near 5 degrees. With a kick of 2: 0, -2, -4, -6, then -4.
void WeaponFrame::ShotBallistic() {
    if (!IsPlayer() || isNoRecoil || !WeaponItme) return;
    Transform* cam = Move->ViewCamera();
    if (!cam) return;
    const Vector3 e = cam->localEulerAngles();
    const float kick = WeaponItme->Stability_DownToUp;
    BallisticCamera += (e.x > 355.0f || e.x == 0.0f) ? -kick : kick;
    cam->set_localEulerAngles({BallisticCamera, e.y, 0});
}

// The same rule with a fixed kick of 3 degrees in place of the record's: 0, -3, -6, then back to
// -3.
void WeaponFrame::ShotBallisticAWM() {
    if (!IsPlayer() || isNoRecoil) return;
    Transform* cam = Move->ViewCamera();
    if (!cam) return;
    const Vector3 e = cam->localEulerAngles();
    BallisticCamera += (e.x > 355.0f || e.x == 0.0f) ? -3.0f : 3.0f;
    cam->set_localEulerAngles({BallisticCamera, e.y, 0});
}

// Brings the camera back to level once the trigger is up, the magazine is empty or a reload is
// requested. The x read here is a quaternion component, not degrees; its sign tells the direction,
// negative being up. At -1 degree, with Stability_UpToDown at 20 and a frame of 0.02 s, the pitch
// becomes -0.6.
void WeaponFrame::RecoilRecovery() {
    Transform* cam = Move ? Move->ViewCamera() : nullptr;
    if (!cam || !WeaponItme) return;
    if (!isShot || WeaponItme->MaimAmmo == 0 || isReload) {
        const float x = cam->localRotation().x;
        if (x < 0.0f) {
            BallisticCamera += WeaponItme->Stability_UpToDown * engine::Time::deltaTime;
            cam->set_localEulerAngles({BallisticCamera, 0, 0});
        } else if (x > 0.0f && x < 0.1f) {
            cam->set_localEulerAngles({0, 0, 0});
        }
    }
    // Applies while firing too, so no call leaves the camera tilted below level.
    if (cam->localRotation().x > 0.0f) cam->set_localEulerAngles({0, 0, 0});
}

}  // namespace combat
