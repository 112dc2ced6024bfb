// Death and revival of a soldier: the one-shot transitions, the respawn after three seconds,
// Resurrection, the user's spawn protection and the bomb-mode death camera.
#include "combat/frame/weapon_frame.h"
#include "combat/seam/match.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "match/assists/aim_assist.h"
#include "match/assists/animation_play.h"
#include "match/assists/markers.h"
#include "match/assists/player_sound.h"
#include "match/player/player_move.h"
#include "save/records.h"

namespace match {

namespace rec = save::records;
using engine::GameObject;
using engine::Transform;
using engine::Vector3;

namespace {

// Accepts null, so callers can pass scene references or FindUI results that were never found
// without testing them first.
void Show(GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}

// Reads the stored count and writes it back one higher, so a stored 7 becomes 8. DeathTransition
// calls it for the user only; bot deaths never reach these records.
void AddToRecord(std::string_view name) {
    engine::Prefs::SetInt(name, engine::Prefs::GetInt(name) + 1);
}

// True only in the frame the press starts, so holding the button does not switch the death camera
// again and again. The touch count is tested before touch 0 is read, and later fingers are
// ignored.
bool PrimaryPointerPressed() {
    if (engine::Input::GetMouseButtonDown(engine::input::kMouseLeft)) return true;
    return engine::Input::touchCount() > 0 &&
           engine::Input::GetTouch(0).phase == engine::input::TouchPhase::Began;
}

// Sets the first three animation layers together. A dead soldier gets 1, 0, 0, so layer 0 alone
// shows; a living one gets 0, 1, 1, so layers 1 and 2 share the body.
void SetWeights(engine::anim::Animator* animator, float w0, float w1, float w2) {
    if (!animator) return;
    animator->SetLayerWeight(0, w0);
    animator->SetLayerWeight(1, w1);
    animator->SetLayerWeight(2, w2);
}

}  // namespace

// One list serves both hiding at death and showing at revival, so a button added here is handled
// in both directions.
void PlayerMove::SetDeathButtonsShown(bool shown) {
    for (auto* button : {&ShotButton, &Select_1, &Select_2, &Select_3, &Select_4, &SelectButton, &G_Button})
        Show(button->get(), shown);
}

void PlayerMove::SetHandColour(engine::Color c) {
    if (Hand) Hand->color = c;
    if (Arm) Arm->color = c;
}

// --- Dead ----------------------------------------------------------------------

void PlayerMove::DeadFrame(const SoldierLife::Output& life) {
    // HP is pinned to 0 for the whole dead frame and gets a living value only in the respawn
    // branch at the end. The next Update then feeds that value to SoldierLife::Step.
    const float dt = engine::Time::deltaTime;
    HP = 0;
    Dead_1byte = life.Dead_1byte;
    Dead_0byte = life.Dead_0byte;
    if (isPlayer) {
        // Each new press draws another teammate to watch, and it works before the wait in
        // deathWait has run out.
        if (IsBombMode() && PrimaryPointerPressed()) DeathCamera();
        if (!isBanMouse) TurnDeadBody(dt);
    } else if (AgentOn()) {
        SetAgentOn(false);
    }
    // Must run before Fall: the transition zeroes tempV3, so the body starts its fall from rest in
    // this same frame instead of keeping the speed of its last step.
    if (life.deathTransition) DeathTransition();
    if (isPlayer) Fall(dt);
    DeadTime = life.DeadTime;
    if (life.respawn) {
        // HP is set after Resurrection returns, so the soldier comes back to life even when
        // Resurrection stops early for lack of a weapon item.
        Resurrection();
        HP = life.HP;
    }
}

// The horizontal look turns the dead body the other way.
void PlayerMove::TurnDeadBody(float dt) {
    // The same yaw step is taken off the hit-box skeleton and the visible model so that they stay
    // aligned. With a turn of 4 degrees, a local yaw of 30 becomes 26 on both. RevivalTransition
    // wipes the accumulated angle.
    const Vector3 turn(0, SoldierView::TurnDegrees(roY, dt), 0);
    if (PlayerModelAnimation) {
        Transform* t = PlayerModelAnimation->transform();
        t->set_localEulerAngles(t->localEulerAngles() - turn);
    }
    if (PlayerModel) PlayerModel->set_localEulerAngles(PlayerModel->localEulerAngles() - turn);
}

// The user's body keeps its fall and stops sliding once on the ground.
void PlayerMove::Fall(float dt) {
    // Only the user gets here with a working controller, since DeathTransition switches a bot's
    // controller off.
    if (!playerCTRL || !playerCTRL->isActiveAndEnabled()) return;
    // On the ground only the sideways part is cleared. The downward part stays as it was, so Move
    // keeps pressing the body onto the floor; in the air it grows by gravity times dt each frame.
    if (Grounded()) {
        tempV3.x = 0.0f;
        tempV3.z = 0.0f;
    } else {
        tempV3.y -= gravity * dt;
    }
    playerCTRL->Move(tempV3 * 1.5f);
}

// Runs from DeadFrame when SoldierLife::Step reports the change from alive to dead. Much of what
// it switches off is switched on again by RevivalTransition, so a change on one side usually needs
// its counterpart on the other.
void PlayerMove::DeathTransition() {
    // Pose.
    for (auto* bone : {&PlayerModelUp, &PlayerModel_Up})
        if (*bone) (*bone)->set_localEulerAngles({270, 90, 0});
    for (auto* bone : {&PlayerModelDown, &PlayerModel_Down})
        if (*bone) (*bone)->set_localEulerAngles({-89.8991f, 90, 0});
    // Counted out of the bomb-mode round.
    if (IsBombMode())
        if (combat::Match* game = combat::Match::Current()) game->BlastUpdateUI(TeamName());
    combat::WeaponFrame* w = WeaponFrameOf();
    if (isPlayer) {
        SetDeathButtonsShown(false);
        // The search includes inactive children, so revival can find the same component again. The
        // match:: prefix is needed because the class has a field called AimAssist, which hides the
        // type of that name.
        if (auto* assist = GetComponentInChildren<match::AimAssist>(true)) assist->set_enabled(false);
        PlayVoice("Die_HighDamage_");
        if (BotNavMeshObstacle) BotNavMeshObstacle->set_enabled(false);
        if (w) w->isSelectBAG = false;
        for (auto& ui : DeathHidUI) Show(ui.get(), false);
        if (w) w->SniperType(0);
        Show(BackUI.get(), false);
        Show(BackUI.get(), true);
        AddToRecord(rec::kFrontDeath);
        AddToRecord(rec::kAllDeath);
        // Only bomb mode moves the view to a teammate; in other modes the user keeps looking at
        // the own body until the respawn.
        if (IsBombMode()) StartCoroutine(deathWait());
    } else {
        if (isEspBox) Show(EspBoxGame.get(), false);
        // The marker object used for aiming belongs to enemies of the user alone, so a teammate's
        // is left as it is.
        if (IsEnemyOfUser()) Show(AimAssist.get(), false);
        if (playerCTRL) playerCTRL->set_enabled(false);
        // On this minimap marker sprite 2 stands for dead and 3 for alive. The soldier's own
        // marker, set further down, uses 0 for dead and 1 for alive.
        if (Minmappoint) SetMarkerImage(Minmappoint->gameObject(), 2);
        isBanMove = true;
        BotDeathTime = 0.0f;
    }
    // Counts deaths of bots and the user alike, unlike the stored records above.
    ++DeathNumber;
    if (PlayerModel) {
        PlayerModel->gameObject()->SetActive(false);
        PlayerModel->gameObject()->SetActive(true);
    }
    // Takes the first child of the hit-box skeleton out of play while the soldier is dead. The
    // child count is tested first because an empty skeleton has no child 0.
    if (PlayerModelAnimation && PlayerModelAnimation->transform()->childCount() > 0)
        PlayerModelAnimation->transform()->GetChild(0)->gameObject()->SetActive(false);
    // The visible model normally copies the hit-box skeleton. That copying has to stop here, or it
    // would overwrite the death animation started just below.
    if (PlayerModel)
        if (auto* copy = PlayerModel->gameObject()->GetComponent<AnimationPlay>()) copy->set_enabled(false);
    if (PlayerModel_Ani) {
        // Layer 0 must have full weight before the death state is played on it, because its weight
        // is 0 while the soldier lives. With an empty ModelAnimation no state is started.
        SetWeights(PlayerModel_Ani.get(), 1, 0, 0);
        if (!ModelAnimation.empty()) PlayerModel_Ani->Play(ModelAnimation, 0);
    }
    // Death forces the third-person view so that the user can see the body. RevivalTransition
    // reads the stored choice again to undo this.
    is3P = true;
    SetMarkerImage(MinMapPointSpr.get(), 0);
    moveDirection = Vector3::zero();
    tempV3 = Vector3::zero();
    if (w) {
        Show(w->FrontBagMainGameObject_3P.get(), false);
        Show(w->FrontBagMinorGameObject_3P.get(), false);
    }
    DropWeapon();
}

// The pickup goes through the weapon side's hook (the pool); without one nothing is dropped.
void PlayerMove::DropWeapon() {
    combat::WeaponFrame* w = WeaponFrameOf();
    // WeaponItme holds the ammunition and the pickup template, and DropPickup is a hook that may
    // be unset; without either there is nothing to hand over.
    if (!w || !w->WeaponItme || !combat::Soldier::DropPickup) return;
    if (!SoldierLife::DropsWeapon(w->WeaponType, GameMode)) return;
    GameObject* pickup = w->WeaponItme->P_Model.get();
    if (!pickup) return;  // no pickup for this weapon
    combat::DroppedWeapon drop;
    drop.pickup = pickup;
    // The pickup appears where the soldier stands but keeps its template's own rotation, so it
    // does not take on the way the soldier was facing.
    drop.position = transform()->position();
    drop.rotation = pickup->transform()->rotation();
    // The rounds left in the weapon travel with the drop. A weapon with 12 and 40 in these two
    // fields leaves a pickup with 12 and 40.
    drop.MaimAmmo = w->WeaponItme->MaimAmmo;
    drop.MinorAmmo = w->WeaponItme->MinorAmmo;
    drop.isDis = !IsBombMode();
    combat::Soldier::DropPickup(drop);
}

// --- Alive ---------------------------------------------------------------------

void PlayerMove::AliveFrame(const SoldierLife::Output& life) {
    // The state bytes are stored before the transition runs, so the next Update passes the new
    // state to SoldierLife::Step. The transition comes at least one frame after Resurrection,
    // which runs inside a dead frame.
    Dead_0byte = life.Dead_0byte;
    Dead_1byte = life.Dead_1byte;
    if (life.revivalTransition) RevivalTransition();
    DeadTime = life.DeadTime;
}

void PlayerMove::RevivalTransition() {
    SetMarkerImage(MinMapPointSpr.get(), 1);
    if (isPlayer) {
        if (playerCTRL) playerCTRL->set_enabled(true);
        if (BotNavMeshObstacle) BotNavMeshObstacle->set_enabled(true);
        if (combat::WeaponFrame* w = WeaponFrameOf()) w->isSelectBAG = true;
        for (auto& ui : DeathHidUI) Show(ui.get(), true);
        // The same orientation that DeathTransition wrote as 270, since 270 - 360 = -90.
        if (PlayerModelUp) PlayerModelUp->set_localEulerAngles({-90, 90, 0});
        if (auto* assist = GetComponentInChildren<match::AimAssist>(true)) assist->set_enabled(true);
        SetDeathButtonsShown(true);
        Show(FindUI("CrossHair"), true);
        Show(FindUI("WeaponDown"), true);
        // Death set is3P to true, so the user's stored preference has to be read again here.
        is3P = engine::Prefs::GetString(rec::kThirdPerson) == rec::kYes;
        Show(BackUI.get(), false);
        if (combat::Match* game = combat::Match::Current())
            for (auto& text : game->DeathKillNumber)
                if (text) text->text.clear();
        StartCoroutine(WaitHandColor());
    } else {
        if (isEspBox) Show(EspBoxGame.get(), true);
        PlayLower("Woman_Idle");
        if (playerCTRL) playerCTRL->set_enabled(true);
        if (Minmappoint) SetMarkerImage(Minmappoint->gameObject(), 3);
        // Shows the object for enemies and also hides it for teammates, so a change of the user's
        // team is picked up at the next revival.
        Show(AimAssist.get(), IsEnemyOfUser());
    }
    if (PlayerModelAnimation && PlayerModelAnimation->transform()->childCount() > 0)
        PlayerModelAnimation->transform()->GetChild(0)->gameObject()->SetActive(true);
    // Assigning the whole rotation drops the yaw that TurnDeadBody built up while the soldier was
    // dead, for the skeleton and the model alike.
    if (PlayerModelAnimation) PlayerModelAnimation->transform()->set_localEulerAngles({kUprightPitch, 0, 0});
    if (PlayerModel) PlayerModel->set_localEulerAngles({kUprightPitch, 0, 0});
    SetWeights(PlayerModelAnimation.get(), 0, 1, 1);
    SetWeights(PlayerModel_Ani.get(), 0, 1, 1);
    // Clears the falling speed left over from Fall; otherwise the soldier would start the new life
    // with it.
    tempV3.y = 0.0f;
    if (PlayerModel)
        if (auto* copy = PlayerModel->gameObject()->GetComponent<AnimationPlay>()) copy->set_enabled(true);
}

// --- Resurrection --------------------------------------------------------------

void PlayerMove::SpawnPlacement() {
    // Any camp other than GR uses the BL root. Without a root, or with an empty one, the soldier
    // stays where it is.
    Transform* root = PlayerCamp == Playercamp::GR ? GRPoint.get() : BLPoint.get();
    if (root && root->childCount() > 0) {
        const int draw = engine::Random::Range(0, SoldierLife::kSpawnPoints);
        // The draw is made over a fixed number of points, and SpawnIndex fits it to the children
        // this map really has.
        Transform* point = root->GetChild(SoldierLife::SpawnIndex(draw, root->childCount()));
        transform()->set_position(point->position());
        transform()->set_rotation(point->rotation());
    }
    // Only the pitch is levelled. A view at (35, 10, 0) becomes (0, 10, 0), so the user does not
    // start out looking at the floor or the sky.
    if (fpCam) {
        Vector3 e = fpCam->localEulerAngles();
        fpCam->set_localEulerAngles({0, e.y, e.z});
    }
}

// Without a weapon item the revival only places the soldier.
void PlayerMove::Resurrection() {
    SpawnPlacement();
    combat::WeaponFrame* w = WeaponFrameOf();
    if (isPlayer && w) {
        w->MainPlayerHitNum = 0;
        w->KillTargeet = 0;
    }
    // Move_DeathLook is set only after DeathCamera has found a teammate; when the view never left,
    // there is nothing to bring back.
    if (isPlayer && IsBombMode() && Move_DeathLook) ReturnFromDeathCamera();
    if (!w || !w->WeaponItme) return;
    // The order counts: weapons missing from the holder are created first, then the models present
    // are filled, and last one of them is taken in hand.
    RefillLoadout();
    RefillAmmunition();
    TakeWeaponOfTheMode();
}

// The bomb-mode view of a teammate ends: the head pivot comes home.
void PlayerMove::ReturnFromDeathCamera() {
    // The pivot keeps its world pose while changing parent, then takes the weapon camera's pose.
    // Resetting the scale removes any factor picked up under the teammate.
    if (fpCam) {
        fpCam->SetParent(transform(), true);
        if (WeaponCamera) {
            fpCam->set_position(WeaponCamera->position());
            fpCam->set_rotation(WeaponCamera->rotation());
        }
        fpCam->set_localScale(Vector3::one());
    }
    if (Listener) Listener->set_enabled(true);
    if (Move_DeathLook->Listener) Move_DeathLook->Listener->set_enabled(false);
    // Cleared so that the next Resurrection does not bring the view home a second time. The caller
    // has checked the pointer, so it is used here without a test.
    Move_DeathLook.reset();
}

// The bag in use: its main and minor weapons are made when the holder lacks them.
void PlayerMove::RefillLoadout() {
    combat::WeaponFrame* w = WeaponFrameOf();
    if (w->BAG)
        if (const combat::WeaponBAG::Bag* bag = w->BAG->BagAt(w->BAG->FrontBAG)) {
            // Matches by object name among direct children. Objects no longer alive are skipped,
            // so a weapon already destroyed does not count as present.
            auto hasModel = [w](const std::string& name) {
                for (Transform* child : w->transform()->children())
                    if (child->gameObject()->IsAlive() && child->gameObject()->name() == name) return true;
                return false;
            };
            engine::Scene* scene = gameObject()->scene();
            if (!hasModel((*bag)[1])) {
                w->CreateWeapon((*bag)[1]);
                if (w->FrontBagMainGameObject) scene->Destroy(w->FrontBagMainGameObject.get());
                if (w->FrontBagMainGameObject_3P) scene->Destroy(w->FrontBagMainGameObject_3P.get());
            }
            if (!hasModel((*bag)[2])) {
                w->CreateWeapon((*bag)[2]);
                if (w->FrontBagMinorGameObject) scene->Destroy(w->FrontBagMinorGameObject.get());
                if (w->FrontBagMinorGameObject_3P) scene->Destroy(w->FrontBagMinorGameObject_3P.get());
            }
            // Bag entries 1 to 4 are main, minor, melee and grenade. Only the first two are
            // checked for a model; for the other two just the name is copied.
            w->FrontBagMain = (*bag)[1];
            w->FrontBagMinor = (*bag)[2];
            w->FrontBagMelee = (*bag)[3];
            w->FrontBagGrenade = (*bag)[4];
        }
}

void PlayerMove::RefillAmmunition() {
    combat::WeaponFrame* w = WeaponFrameOf();
    // Runs through the weapon kinds from main to grenade inclusive, so their values must stay
    // consecutive. A kind without a model or without a WeaponItme is passed over.
    for (std::uint8_t kind = combat::WeaponFrame::kMain; kind <= combat::WeaponFrame::kGrenade; ++kind)
        if (GameObject* model = w->ModelOf(kind))
            if (auto* item = model->GetComponent<combat::WeaponItme>()) item->AddAmmo();
}

// Knife fight: the melee weapon; pistol fight: the minor one; else the main weapon.
void PlayerMove::TakeWeaponOfTheMode() {
    combat::WeaponFrame* w = WeaponFrameOf();
    auto take = [w](std::uint8_t kind) {
        w->WeaponType = kind;
        w->WeaponHide();
    };
    if (GameMode == rec::kModeKnife) {
        // WeaponHide runs once for each kind, and the second call decides what stays in hand:
        // after minor and then melee, WeaponType is kMelee.
        take(combat::WeaponFrame::kMinor);
        take(combat::WeaponFrame::kMelee);
    } else if (GameMode == rec::kModePistol) {
        take(combat::WeaponFrame::kMelee);
        take(combat::WeaponFrame::kMinor);
        if (isPlayer) {
            Show(Select_2.get(), true);
            Show(Select_4.get(), true);
        }
    } else {
        take(combat::WeaponFrame::kMinor);
        take(combat::WeaponFrame::kMain);
        if (isPlayer)
            for (auto* s : {&Select_1, &Select_2, &Select_3, &Select_4}) Show(s->get(), true);
    }
}

// --- Spawn protection ----------------------------------------------------------

engine::Task PlayerMove::WaitHandColor() {
    // iswd is true for exactly as long as the protection steps run, and each step tints the hands.
    iswd = true;
    for (const SoldierLife::ProtectionStep& step : SoldierLife::SpawnProtection()) {
        SetHandColour(step.colour);
        // A step with a wait of 0 goes straight on, so the last step can restore a colour without
        // prolonging the protection.
        if (step.wait > 0.0f) co_await engine::WaitSeconds{step.wait};
    }
    iswd = false;
}

// --- Bomb mode: watching a teammate ----------------------------------------------

engine::Task PlayerMove::deathWait() {
    // The user sees the own body for 3.5 seconds before the view moves by itself. A press during
    // that time moves it sooner, and this call then draws again.
    co_await engine::WaitSeconds{3.5f};
    DeathCamera();
}

void PlayerMove::DeathCamera() {
    // Once the round is decided the view stays where it is.
    if (combat::Match* game = combat::Match::Current(); game && game->RoundDecided()) return;
    // The method can run several times in one death, so the teammate watched before is silenced
    // first; otherwise two listeners would be active.
    if (Move_DeathLook && Move_DeathLook->Listener) Move_DeathLook->Listener->set_enabled(false);
    Transform* list = PlayerCamp == Playercamp::GR ? PlayerListGR.get() : PlayerListBL.get();
    if (!list) return;
    // The living teammates (the user joined the list first, at index 0).
    std::vector<PlayerMove*> living;
    for (int i = 1; i < list->childCount(); ++i)
        if (auto* mate = list->GetChild(i)->gameObject()->GetComponent<PlayerMove>())
            if (mate != this && mate->HP > 0) living.push_back(mate);
    if (living.empty()) return;
    // The list size is the exclusive upper bound: with 3 living teammates the draw gives 0, 1 or
    // 2. The teammate being watched can be drawn again.
    PlayerMove* mate = living[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(living.size())))];
    Move_DeathLook = mate;
    if (fpCam) {
        // As a child of the teammate the pivot follows every move. It is put at that soldier's
        // weapon camera, with its world rotation set to identity.
        fpCam->SetParent(mate->transform(), true);
        if (mate->WeaponCamera) fpCam->set_position(mate->WeaponCamera->position());
        fpCam->set_rotation(engine::Quaternion::identity());
    }
    if (Listener) Listener->set_enabled(false);
    if (mate->Listener) mate->Listener->set_enabled(true);
}

}  // namespace match
