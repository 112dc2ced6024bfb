// A bot: its set-up, its part of every frame (posture, movement gate, held and moving phases,
// aiming, weapon switches), the contact rule of its noticing trigger, roaming, and its minimap
// marker.
#include <cstring>

#include "combat/frame/hit_box.h"
#include "combat/frame/weapon_frame.h"
#include "combat/thrown/smoke.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "match/assists/aim_assist.h"
#include "match/assists/markers.h"
#include "match/player/noticing.h"
#include "match/player/player_move.h"
#include "save/records.h"

namespace match {

namespace rec = save::records;
using engine::GameObject;
using engine::Transform;
using engine::Vector3;

namespace {

void Show(GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}

// The agent plans a new way only once its goal has moved this far (a chased hit box moves every
// step; its neighbours on the same body are within a metre of it).
constexpr float kReplanDistance = 1.5f;
// A line test toward an enemy serves every box within this distance of it in the same step.
constexpr float kLineTestReuse = 1.5f;

bool IsHitLayer(int layer) {
    return layer == combat::kHitLayerGR || layer == combat::kHitLayerBL;
}

// Every soldier that has started, and the roster of their hit boxes, made again after a soldier
// joins or leaves.
struct SoldiersInPlay {
    std::vector<engine::Handle<PlayerMove>> soldiers;
    bool changed = true;
    NoticingRoster roster;
};

SoldiersInPlay& InPlay() {
    static SoldiersInPlay inPlay;
    return inPlay;
}

const NoticingRoster& Roster() {
    SoldiersInPlay& inPlay = InPlay();
    if (inPlay.changed) {
        std::erase_if(inPlay.soldiers, [](const engine::Handle<PlayerMove>& s) { return !s; });
        std::vector<Transform*> roots;
        for (const auto& soldier : inPlay.soldiers) roots.push_back(soldier->transform());
        inPlay.roster.Rebuild(roots);
        inPlay.changed = false;
    }
    return inPlay.roster;
}

}  // namespace

void PlayerMove::JoinPlay() {
    InPlay().soldiers.emplace_back(this);
    InPlay().changed = true;
}

void PlayerMove::LeavePlay() {
    InPlay().changed = true;
}

// A bot starts held, its agent off, until its behaviour releases it.
void PlayerMove::BotSetUp() {
    if (Transform* box = transform()->Find("EspBox")) EspBoxGame = box->gameObject();
    SilenceBotViews();
    CreateMinimapPoint();
    HideFromTheUserIfEnemy();
    SetModelLayer(combat::kModelLayer);
    TakeDifficulty();
    FindOwnHitLayer();
    TakeNoticingTrigger();
    switchesWeapons_ = SoldierBot::SwitchKinds(GameMode, true).Switches();
    SetAgentOn(false);
    isBanMove = true;
}

// A bot neither assists aim, hears, blocks the navigation nor looks through any camera.
void PlayerMove::SilenceBotViews() {
    if (auto* assist = GetComponentInChildren<match::AimAssist>(true)) assist->set_enabled(false);
    if (Listener) Listener->set_enabled(false);
    if (BotNavMeshObstacle) BotNavMeshObstacle->set_enabled(false);
    if (MainCamera)
        if (auto* cam = MainCamera->gameObject()->GetComponent<engine::render::Camera>())
            cam->set_enabled(false);
    for (auto* cam : {&WeaponCamera, &MinmapCamera, &MinmapPointCamera})
        if (*cam) (*cam)->gameObject()->SetActive(false);
}

// The marker on the minimap, under the minimap panel.
void PlayerMove::CreateMinimapPoint() {
    GameObject* disc = FindUI("Minmap/MinmapDown");
    Transform* panel = disc ? disc->transform()->parent() : nullptr;
    if (!MapPointPrefab || !panel) return;
    GameObject* marker = engine::Instantiate(MapPointPrefab.get(), MapPointPrefab->transform()->position(),
                                             MapPointPrefab->transform()->rotation());
    if (!marker) return;
    marker->transform()->SetParent(panel, true);
    marker->transform()->set_localPosition(MapPointPrefab->transform()->localPosition());
    marker->transform()->set_localScale(MapPointPrefab->transform()->localScale());
    marker->set_name(gameObject()->name());
    marker->SetActive(true);
    // The marker just made, not a lookup by name: bot names may repeat within a match.
    Minmappoint = marker->GetComponent<MinMapPoint>();
    if (!Minmappoint) Minmappoint = marker->AddComponent<MinMapPoint>();
}

void PlayerMove::HideFromTheUserIfEnemy() {
    if (!IsEnemyOfUser()) return;
    Show(MinMapPointSpr.get(), false);
    if (Minmappoint) Show(Minmappoint->gameObject(), false);
    Show(AimAssist.get(), false);
}

void PlayerMove::TakeDifficulty() {
    BotDefft =
        engine::Prefs::GetString(PlayerCamp == Playercamp::GR ? rec::kGRDifficulty : rec::kBLDifficulty);
    const SoldierBot::Timers timers = SoldierBot::DrawTimers(BotDefft);
    StartBotSelectTime = timers.StartBotSelectTime;
    BotMoveWaitTimeINT = timers.BotMoveWaitTimeINT;
    BotWaitTime = timers.BotWaitTime;
    BotDefftKN = timers.BotDefftKN;
    difficulty_ = SoldierBot::DifficultyOf(BotDefft);
}

// Hit boxes on this layer belong to the bot's own team (`Hit` element 1 is the reference box).
void PlayerMove::FindOwnHitLayer() {
    ownHitLayer_ = combat::HitLayerOf(PlayerCamp);
    if (Hit.size() > 1 && Hit[1]) ownHitLayer_ = Hit[1]->layer();
}

// --- Every frame -----------------------------------------------------------------

SoldierBot::FrameInput PlayerMove::BotFrameInput() const {
    SoldierBot::FrameInput in;
    in.dt = engine::Time::deltaTime;
    in.difficulty = difficulty_;
    in.alive = HP >= 1;
    in.paused = isAIStop;
    in.agentOn = AgentOn();
    in.held = isBanMove;
    in.state = lowerState_;
    in.BotSBehavior = BotSBehavior;
    in.BotSBehaviorTime = BotSBehaviorTime;
    in.BotSBehaviorRandamTime = BotSBehaviorRandamTime;
    in.BotMoveWaitTime = BotMoveWaitTime;
    in.BotMoveWaitTimeINT = BotMoveWaitTimeINT;
    in.BotDeathTime = BotDeathTime;
    in.BotWaitTime = BotWaitTime;
    return in;
}

void PlayerMove::BotFrame() {
    const SoldierBot::FrameOutput out = SoldierBot::Frame(BotFrameInput());
    BotSBehavior = out.BotSBehavior;
    BotSBehaviorTime = out.BotSBehaviorTime;
    BotSBehaviorRandamTime = out.BotSBehaviorRandamTime;
    BotMoveWaitTime = out.BotMoveWaitTime;
    BotDeathTime = out.BotDeathTime;
    if (out.newPosture) ApplyPosture();
    SetAgentSpeed(out.moves);
    if (out.looks) {
        LookAtTarget();
        BotSelectWeapon();
    }
    ApplyAgentSwitches(out);
    if (out.holds) ReleaseTrigger();
    isBanMove = out.held;
    if (out.lowerBodyForward) FaceLowerBodyForward();
    if (out.play != SoldierBot::Lower::Other) PlayLower(out.play);
}

// Most frames the lower body faces forward already; setting it again would have every bone and
// box below it read its pose anew.
void PlayerMove::FaceLowerBodyForward() {
    static const Vector3 kForward(-90, 90, 0);
    static const engine::Quaternion kForwardRotation = engine::Quaternion::Euler(kForward);
    Transform* lower = PlayerModelDown.get();
    if (!lower || std::memcmp(&lower->localRotation(), &kForwardRotation, sizeof kForwardRotation) == 0)
        return;
    lower->set_localEulerAngles(kForward);
}

// The posture's state is played with the rest of the frame's layer-2 state.
void PlayerMove::ApplyPosture() {
    const SoldierBot::Posture posture = SoldierBot::PostureForDraw(BotSBehavior);
    if (PlayerModel) PlayerModel->set_localPosition({0.0f, posture.modelHeight, 0.0f});
    if (posture.footsteps != SoldierBot::Footsteps::Unchanged && PlayerSoundFoot)
        PlayerSoundFoot->set_enabled(posture.footsteps == SoldierBot::Footsteps::On);
    if (posture.jump) Invoke("WaitBotJump", SoldierBot::kJumpSeconds);
}

void PlayerMove::SetAgentSpeed(bool moves) {
    engine::nav::NavMeshAgent* agent = BotNavMeshAgent.get();
    if (!agent) return;
    const float speed = moves ? SoldierBot::AgentSpeed(maxSpeed, BotSBehavior) : 0.0f;
    if (agent->speed() != speed) agent->set_speed(speed);
}

// The view turns to the target (for 简单 off by up to three units up or down), the upper body
// follows the view's yaw.
void PlayerMove::LookAtTarget() {
    if (!fpCam || !InitialAttackTarget) return;
    const Vector3 target = InitialAttackTarget->position();
    fpCam->LookAt(target + Vector3(0.0f, SoldierBot::LookHeight(difficulty_), 0.0f));
    if (PlayerModelUp) {
        const Vector3 e = PlayerModelUp->localEulerAngles();
        PlayerModelUp->set_localEulerAngles({e.x, fpCam->localEulerAngles().y + 90.0f, e.z});
    }
}

void PlayerMove::ApplyAgentSwitches(const SoldierBot::FrameOutput& out) {
    if (out.agentOn != AgentOn()) SetAgentOn(out.agentOn);
    engine::nav::NavMeshAgent* agent = BotNavMeshAgent.get();
    if (agent && agent->isStopped() != out.stopsAgent) {
        agent->set_isStopped(out.stopsAgent);
        steered_ = false;  // a stopped agent forgets where it was going
    }
}

void PlayerMove::WaitBotJump() {
    BotSBehavior = 0;
    PlayLower(SoldierBot::Lower::RunUp);
}

void PlayerMove::BotSelectWeapon() {
    if (!switchesWeapons_) return;
    if (!SoldierBot::SwitchDue(BotSelectTime, StartBotSelectTime, engine::Time::deltaTime)) return;
    combat::WeaponFrame* w = WeaponFrameOf();
    if (!w) return;
    w->SetMelee_ = static_cast<std::uint8_t>(engine::Random::Range(0, 2));
    const SoldierBot::KindRange kinds = SoldierBot::SwitchKinds(GameMode, !w->FrontBagGrenade.empty());
    w->WeaponType = static_cast<std::uint8_t>(engine::Random::Range(kinds.first, kinds.end));
    w->WeaponHide();
}

void PlayerMove::HoldForRoundStart() {
    isBanMove = true;
    BotDeathTime = 0.0f;
    SetAgentOn(false);
    PlayLower("Woman_Idle");
}

// --- The noticing trigger ----------------------------------------------------------

// The template's trigger sphere sets how near a hit box must be; the physics world no longer
// searches its contacts.
void PlayerMove::TakeNoticingTrigger() {
    for (auto* sphere : gameObject()->GetComponents<engine::SphereCollider>())
        if (sphere->isTrigger()) {
            noticing_ = sphere;
            sphere->set_enabled(false);
        }
}

// Every physics step, a few thousand contacts a step when sixteen bots crowd together. A held or
// paused bot would ignore every one of them.
void PlayerMove::Notice() {
    const engine::SphereCollider* trigger = noticing_.get();
    if (!trigger || isBanMove || isAIStop) return;
    inNoticeStep_ = true;
    roamSettled_ = false;
    Roster().ForEachStay(NoticingRoster::WorldSphere(*trigger), noticed_,
                         [this](engine::Collider* box) { ContactWith(box, true); });
    inNoticeStep_ = false;
    roamSettled_ = false;
    if (hasPendingGoal_) Steer(pendingGoal_);
}

// Contacts of the soldier's body with the map's zones and the like: the layer is tested before
// the tag.
void PlayerMove::OnTriggerStay(engine::Collider* other) {
    if (isPlayer) return;
    const GameObject* go = other->gameObject();
    ContactWith(other, IsHitLayer(go->layer()) && go->CompareTag("HitBox"));
}

void PlayerMove::ContactWith(engine::Collider* other, bool hitBox) {
    const bool ownTeam = other->gameObject()->layer() == ownHitLayer_;
    switch (SoldierBot::Classify(isPlayer, isBanMove, isAIStop, hitBox, ownTeam)) {
        case SoldierBot::Contact::Ignored:
            return;
        case SoldierBot::Contact::OwnTeam:
            FindEnemyByte_1 = 0;
            FindEnemy();
            return;
        case SoldierBot::Contact::Enemy:
            roamSettled_ = false;
            EngageEnemy(other);
            return;
    }
}

void PlayerMove::EngageEnemy(engine::Collider* box) {
    if (SoldierBot::LocksOn(FindEnemyByte_1)) TargetEnemyHP = SoldierOf(box);
    const PlayerMove* enemy = TargetEnemyHP.get();
    if (!enemy || enemy->HP <= 0 || !AgentOn()) return;
    FindEnemyByte = 0;
    Transform* target = box->transform();
    SetAttackTarget(target, true);
    const Vector3 position = target->position();
    SteerToward(position);
    if (combat::WeaponFrame* w = WeaponFrameOf())
        w->isShot = SoldierBot::Fires(BotDefftKN, !BotDefftKN && LineBlocked(position));
}

// A bot locks onto the same box step after step while it fights one enemy; a box's owner is set
// when the box wakes and never changes.
PlayerMove* PlayerMove::SoldierOf(engine::Collider* box) {
    if (box != lockedBox_.get() || !lockedHit_) {
        lockedBox_ = box;
        lockedHit_ = box->gameObject()->GetComponent<combat::HitBox>();
        lockedSoldier_ = lockedHit_ ? dynamic_cast<PlayerMove*>(lockedHit_->Move.get()) : nullptr;
    }
    return lockedSoldier_.get();
}

// Whether the navigation mesh has no straight way from the agent to the target, or a smoke cloud
// stands between the bot's eyes and it.
bool PlayerMove::LineBlocked(const Vector3& target) {
    const float step = engine::Time::fixedTime;
    if (step == lineTestTime_ && (target - lineTestTarget_).sqrMagnitude() < kLineTestReuse * kLineTestReuse)
        return lineBlocked_;
    lineTestTime_ = step;
    lineTestTarget_ = target;
    lineBlocked_ =
        BotNavMeshAgent->Raycast(target) || (fpCam && combat::SmokeBlocksLine(fpCam->position(), target));
    return lineBlocked_;
}

// A bot meets its own team's boxes a few dozen times in one noticing step; once a call has left
// the target, the agent and the goal as they were, the next one would too, so it only counts.
void PlayerMove::FindEnemy() {
    if (isBanMove || !Minmappoint) return;
    const bool givesUp = SoldierBot::GivesUp(FindEnemyByte);
    if (!givesUp && roamSettled_) return;
    const std::uint32_t changes = roamChanges_;
    if (givesUp) {
        ReleaseTrigger();
        ChooseRoamPoint();
    }
    Roam();
    roamSettled_ = inNoticeStep_ && changes == roamChanges_;
}

void PlayerMove::Roam() {
    if (!AgentOn()) return;
    if (!InitialAttackTarget) ChooseRoamPoint();  // the target's object is gone
    if (!InitialAttackTarget) return;
    if (targetIsHitBox_) {
        SteerToward(InitialAttackTarget->position());
    } else {
        Steer(InitialAttackTarget->position());
    }
    if (SoldierBot::ReachedRoamPoint(BotNavMeshAgent->remainingDistance(), targetIsHitBox_))
        ChooseRoamPoint();
}

void PlayerMove::ChooseRoamPoint() {
    ++roamChanges_;
    Transform* roam = SceneRoamPoint.get();
    if (!roam || roam->childCount() == 0) {
        if (!isPlayer && !warnedNoRoamPoints_) {
            engine::LogWarning("bot " + gameObject()->name() +
                               " has no roaming points (MapRoamPoint); it roams nowhere");
            warnedNoRoamPoints_ = true;
        }
        return;
    }
    SetAttackTarget(roam->GetChild(engine::Random::Range(0, roam->childCount())), false);
}

void PlayerMove::SetAttackTarget(Transform* target, bool isHitBox) {
    if (InitialAttackTarget.get() != target) InitialAttackTarget = target;
    targetIsHitBox_ = isHitBox;
}

// Within a step's contacts only the last goal counts (the agent moves after the step), so a chased
// hit box is planned for once, when the contacts are through.
void PlayerMove::SteerToward(const Vector3& target) {
    if (!inNoticeStep_) {
        Steer(target);
        return;
    }
    pendingGoal_ = target;
    hasPendingGoal_ = true;
}

void PlayerMove::Steer(const Vector3& target) {
    hasPendingGoal_ = false;
    engine::nav::NavMeshAgent* agent = BotNavMeshAgent.get();
    if (!agent || !agent->isActiveAndEnabled()) return;
    if (steered_ && (target - steeredTo_).sqrMagnitude() < kReplanDistance * kReplanDistance) return;
    agent->SetDestination(target);
    ++roamChanges_;
    steered_ = true;
    steeredTo_ = target;
}

// Switching the agent drops its path, so the next goal is planned afresh.
void PlayerMove::SetAgentOn(bool on) {
    steered_ = false;
    if (BotNavMeshAgent) BotNavMeshAgent->set_enabled(on);
}

bool PlayerMove::AgentOn() const {
    const engine::nav::NavMeshAgent* agent = BotNavMeshAgent.get();
    return agent && agent->enabled();
}

std::string PlayerMove::TargetName() const {
    const Transform* target = InitialAttackTarget.get();
    if (!target) return {};
    if (targetIsHitBox_)
        if (const auto* hit = target->gameObject()->GetComponent<combat::HitBox>())
            if (const combat::Soldier* owner = hit->Move.get()) return owner->gameObject()->name();
    return target->gameObject()->name();
}

void PlayerMove::ReleaseTrigger() {
    if (combat::WeaponFrame* w = WeaponFrameOf()) w->isShot = false;
}

void PlayerMove::MinMapLookat() {
    if (!Minmappoint || IsEnemyOfUser()) return;
    PlayerMove* user = MainPlayer ? MainPlayer.get() : _this.get();
    if (!user) return;
    const float distance = engine::Vector3::Distance(user->transform()->position(), transform()->position());
    if (SoldierBot::ShowsAsArrow(distance)) {
        Show(Minmappoint->gameObject(), true);
        Minmappoint->This = user->MinanLookat;
        Minmappoint->Enemy = transform();
        Show(MinMapPointSpr.get(), false);
    } else {
        Show(MinMapPointSpr.get(), true);
        Show(Minmappoint->gameObject(), false);
    }
}

}  // namespace match
