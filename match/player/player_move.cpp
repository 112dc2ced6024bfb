// The soldier's set-up when the scene starts, the frame dispatch and the scene fields.
#include "match/player/player_move.h"

#include <nlohmann/json.hpp>

#include "combat/frame/hit_box.h"
#include "combat/frame/weapon_frame.h"
#include "combat/seam/match.h"
#include "combat/seam/scene_fields.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "match/assists/aim_assist.h"
#include "match/assists/animation_play.h"
#include "match/assists/player_sound.h"
#include "match/player/zones.h"
#include "save/records.h"

namespace match {

namespace rec = save::records;
using engine::GameObject;
using engine::Transform;
using engine::Vector3;

// The running match decides the user's team. The stored preference is used only when there is no
// match or its team is still empty.
bool PlayerMove::IsEnemyOfUser() const {
    std::string userTeam;
    if (combat::Match* game = combat::Match::Current()) userTeam = game->MyTeam;
    if (userTeam.empty()) userTeam = engine::Prefs::GetString(rec::kMyTeam);
    return userTeam != TeamName();
}

bool PlayerMove::IsBombMode() const {
    return GameMode == rec::kModeBomb;
}

// Takes a slash-separated path below the UI root, such as Minmap/MinmapDown. Returns null when the
// root or the path is missing, so callers must test the result or pass it to something that
// accepts null.
GameObject* PlayerMove::FindUI(std::string_view path) const {
    if (!UI) return nullptr;
    Transform* t = UI->Find(path);
    return t ? t->gameObject() : nullptr;
}

void PlayerMove::OnDestroy() {
    // The static pointer is cleared only while it still names this soldier, so destroying a bot,
    // or an old user after a new one has started, leaves the current one registered.
    if (_this.get() == this) _this.reset();
    LeavePlay();
}

// --- Set-up ----------------------------------------------------------------

void PlayerMove::TakeOwnComponents() {
    thisForm = transform();
    GameObject* self = gameObject();
    Listener = self->GetComponent<engine::audio::AudioListener>();
    // A listener on the soldier itself wins; failing that, one on a child is taken, even an
    // inactive one.
    if (!Listener) Listener = self->GetComponentInChildren<engine::audio::AudioListener>(true);
    BotNavMeshAgent = self->GetComponent<engine::nav::NavMeshAgent>();
    BotNavMeshObstacle = self->GetComponent<engine::nav::NavMeshObstacle>();
    playerCTRL = self->GetComponent<engine::CharacterController>();
    // Falling, ground checks and revival all go through the controller, so a soldier without one
    // gets a default and a warning instead of standing still.
    if (!playerCTRL) {
        engine::LogWarning("soldier " + self->name() + " has no character controller; it gets a default one");
        playerCTRL = self->AddComponent<engine::CharacterController>();
    }
    // A pivot given in the scene data is kept; the search by name only fills a gap. MainCamera is
    // looked up under the pivot and so must come after it.
    if (!fpCam) fpCam = transform()->Find("fpCam");
    if (fpCam) MainCamera = fpCam->Find("Camera");
    if (GameObject* ui = self->scene()->Find("UI", true)) UI = ui->transform();
}

void PlayerMove::CreateVisibleModel() {
    // Needs the name set by ChooseModel. With model name A and team text BL the wanted template is
    // ABLModel.
    const std::string wanted = PlayerModelName + TeamName() + "Model";
    std::string chosen;
    for (const std::string& name : PlayerModelPrefabs)
        if (name == wanted) chosen = name;
    // The resources are consulted only when the soldier lists no templates at all. A list that
    // lacks the wanted name ends in the error below, and the soldier then has no visible model.
    if (chosen.empty() && PlayerModelPrefabs.empty() && engine::Resources::Exists(wanted)) chosen = wanted;
    if (chosen.empty()) {
        engine::LogError("soldier " + gameObject()->name() + ": no model template " + wanted);
        return;
    }
    GameObject* model = engine::Instantiate(chosen, transform());
    if (!model) return;
    Transform* t = model->transform();
    t->set_localPosition({0.0f, 0.21f, 0.0f});
    t->set_localEulerAngles({kUprightPitch, 0.0f, 0.0f});
    t->set_localScale(Vector3::one() * kVisibleModelScale);
    // The instance is named with GR whatever the team, because FindVisibleModel looks it up under
    // exactly that name. Change both together.
    model->set_name(PlayerModelName + "GRModel");
    thirdHit = model->GetComponentInChildren<combat::ThirdHit>(true);
}

// The mode is read with the own components already, so that the first revival follows its rules.
void PlayerMove::Start() {
    // The order of these calls carries dependencies: the model name comes before the model, the
    // spawn roots before the first Resurrection, and the visible model and skeleton before the
    // weights and the user or bot set-up.
    Publish();
    TakeOwnComponents();
    GameMode = engine::Prefs::GetString(rec::kGameMode);
    WeaponFrameOf();
    ChooseModel();
    CreateVisibleModel();
    // SpawnPlacement inside Resurrection reads these roots; looked up any later, the soldier would
    // stay at its scene position for the first life.
    FindSpawnRoots();
    Resurrection();
    PutHitBoxesOnTeamLayer();
    TakeSounds();
    FindVisibleModel();
    WidenKnifeHitBoxes();
    // Must follow FindVisibleModel, since it hands the hit-box skeleton to the model's copying
    // component.
    FindSceneObjects();
    FindSkeletons();
    Ctrl_ = 0;
    MinanLookat = transform()->Find("PointLookat");
    FindUser();
    SetSkeletonWeights();
    if (isPlayer) {
        UserSetUp();
    } else {
        BotSetUp();
    }
    PickFirstDestination();
    // Joined last, when everything above is in place. OnDestroy makes the matching LeavePlay call.
    JoinPlay();
}

void PlayerMove::Publish() {
    // Only the user's soldier registers itself as the static instance; a bot leaves the pointer
    // alone.
    if (isPlayer) _this = this;
    roX = roY = roXShot = roYShot = 0.0f;
    tempV3 = Vector3::zero();
}

// The user wears the stored model; a bot draws its model and gender.
void PlayerMove::ChooseModel() {
    if (isPlayer) {
        PlayerModelName = engine::Prefs::GetString(rec::kFrontPlayer);
        return;
    }
    // The upper bound is exclusive, as the index draw in DeathCamera also relies on, so the draw
    // is 1 to 9 and ModelForDraw turns it into a model and gender.
    const SoldierBot::Model drawn = SoldierBot::ModelForDraw(engine::Random::Range(1, 10));
    PlayerModelName = std::string(drawn.model);
    PlayerGender = drawn.man ? Playergender::Man : Playergender::Woman;
}

void PlayerMove::FindSpawnRoots() {
    // Found even when inactive. If a map lacks this object, both roots stay as they were, and
    // SpawnPlacement copes with a null root.
    if (GameObject* birth = gameObject()->scene()->Find("BirthPhint", true)) {
        GRPoint = birth->transform()->Find("GR");
        BLPoint = birth->transform()->Find("BL");
    }
}

void PlayerMove::PutHitBoxesOnTeamLayer() {
    // The layer follows the camp, so hits can be told apart by team. Empty slots in the list are
    // skipped.
    const int hitLayer = combat::HitLayerOf(PlayerCamp);
    for (auto& h : Hit)
        if (h) h->set_layer(hitLayer);
}

// The clip library (with the transport ship's own footsteps) and the voice and footstep sources.
void PlayerMove::TakeSounds() {
    // A component set in the scene or already on the object is preferred; a new one is added only
    // when there is none, so playerSound is set from here on.
    if (!playerSound) playerSound = GetComponent<PlayerSound>();
    if (!playerSound) playerSound = gameObject()->AddComponent<PlayerSound>();
    const std::string& map = gameObject()->scene()->name();
    if (map == "运输船" || map == "新运输船") playerSound->FootClip_Metal = playerSound->FootClip_ysc;
    // Placed after the footstep change above, so that change also applies to soldiers whose two
    // sources came from the scene.
    if (PlayerSoundAudio && PlayerSoundFoot) return;
    auto sources = gameObject()->GetComponents<engine::audio::AudioSource>();
    while (sources.size() < 2) sources.push_back(gameObject()->AddComponent<engine::audio::AudioSource>());
    // At least two sources exist by now. A soldier with one gets a second: the first speaks, the
    // other plays steps, and a field already filled is not replaced.
    if (!PlayerSoundAudio) PlayerSoundAudio = sources[0];
    if (!PlayerSoundFoot) PlayerSoundFoot = sources[1];
}

void PlayerMove::FindVisibleModel() {
    GameMode = engine::Prefs::GetString(rec::kGameMode);
    // Finds the instance by the fixed name CreateVisibleModel gave it. Both fields end up null
    // when no model was created, and later code tests for that.
    PlayerModel = transform()->Find(PlayerModelName + "GRModel");
    PlayerModel_Ani =
        PlayerModel ? PlayerModel->gameObject()->GetComponent<engine::anim::Animator>() : nullptr;
}

void PlayerMove::WidenKnifeHitBoxes() {
    // Only knife mode widens the boxes. The factor applies to the current radius, so 0.2 becomes
    // 0.5; a second call would widen it again, which is why this belongs in the one-time set-up.
    if (GameMode != rec::kModeKnife) return;
    for (auto& h : Hit)
        if (h)
            if (auto* capsule = h->GetComponent<engine::CapsuleCollider>())
                capsule->set_radius(capsule->radius() * 2.5f);
}

// The hit-box skeleton (which the visible model copies), the markers, roaming points, team lists
// and the minimap disc.
void PlayerMove::FindSceneObjects() {
    if (Transform* skeleton = transform()->Find("HitBoxAnimation"))
        PlayerModelAnimation = skeleton->gameObject()->GetComponent<engine::anim::Animator>();
    // The skeleton's animator has to be found first, because it is passed on here as the source of
    // the copied pose.
    if (PlayerModel)
        if (auto* copy = PlayerModel->gameObject()->GetComponent<AnimationPlay>())
            copy->SetSkeleton(PlayerModelAnimation.get());
    if (Transform* marker = transform()->Find("MinmanPoint")) MinMapPointSpr = marker->gameObject();
    engine::Scene* scene = gameObject()->scene();
    if (GameObject* roam = scene->Find("MapRoamPoint", true)) SceneRoamPoint = roam->transform();
    if (GameObject* gr = scene->Find("PlayerListGR", true)) PlayerListGR = gr->transform();
    if (GameObject* bl = scene->Find("PlayerListBL", true)) PlayerListBL = bl->transform();
    // Relies on the UI root that TakeOwnComponents found; without it MinanRot is left unset.
    if (GameObject* disc = FindUI("Minmap/MinmapDown")) MinanRot = disc->transform();
}

// The user's soldier: the one whose hit box is on the main camera, else the session's.
void PlayerMove::FindUser() {
    // The camera's hit box may belong to something other than a PlayerMove. The cast then gives
    // null and the match is asked instead.
    if (engine::render::Camera* cam = engine::render::Camera::main())
        if (auto* box = cam->gameObject()->GetComponent<combat::HitBox>())
            MainPlayer = dynamic_cast<PlayerMove*>(box->Move.get());
    if (!MainPlayer)
        if (combat::Match* game = combat::Match::Current())
            MainPlayer = dynamic_cast<PlayerMove*>(game->User());
}

void PlayerMove::SetSkeletonWeights() {
    if (!PlayerModelAnimation) return;
    // The weights of a living soldier, the same as RevivalTransition sets: layer 0 is kept for the
    // death animation and stays silent.
    PlayerModelAnimation->SetLayerWeight(0, 0.0f);
    PlayerModelAnimation->SetLayerWeight(1, 1.0f);
    PlayerModelAnimation->SetLayerWeight(2, 1.0f);
}

void PlayerMove::PickFirstDestination() {
    ChooseRoamPoint();
}

void PlayerMove::FindSkeletons() {
    if (Transform* skeleton = transform()->Find("HitBoxAnimation")) {
        // These upper and lower body bones are what DeathTransition poses, here on the hit-box
        // skeleton and below on the visible model.
        PlayerModelUp = skeleton->Find(AnimationPlay::kUpperBody);
        PlayerModelDown = skeleton->Find(AnimationPlay::kLowerBody);
        // The same scale as the visible model, so the hit boxes cover the body the players see.
        skeleton->set_localScale(Vector3::one() * kVisibleModelScale);
    }
    if (PlayerModel) {
        PlayerModel_Up = PlayerModel->Find(AnimationPlay::kUpperBody);
        PlayerModel_Down = PlayerModel->Find(AnimationPlay::kLowerBody);
    }
}

// --- Every frame -------------------------------------------------------------

void PlayerMove::Update() {
    // The user or bot frame runs before the life step, so a change it makes to HP is judged in
    // this same frame.
    if (isPlayer) {
        UserFrame();
    } else {
        MinMapLookat();
        BotFrame();
    }
    SoldierLife::Input in;
    in.HP = HP;
    // The two state bytes and DeadTime make a round trip: they go in here, come back in the
    // output, and DeadFrame or AliveFrame stores them for the next frame.
    in.Dead_0byte = Dead_0byte;
    in.Dead_1byte = Dead_1byte;
    in.DeadTime = DeadTime;
    in.dt = engine::Time::deltaTime;
    in.bombMode = IsBombMode();
    in.isPlayer = isPlayer;
    in.difficulty = BotDefft;
    const SoldierLife::Output life = SoldierLife::Step(in);
    // Exactly one of the two runs each frame. The respawn frame still counts as dead, so the
    // revival work waits for a later Update.
    if (life.dead) {
        DeadFrame(life);
    } else {
        AliveFrame(life);
    }
}

// --- What the weapon side asks ---------------------------------------------------

bool PlayerMove::Grounded() const {
    // Without a controller the soldier counts as airborne.
    return playerCTRL && playerCTRL->isGrounded();
}

bool PlayerMove::IsTurningView() const {
    // Any of the four look values differing from exactly zero counts as turning; Publish starts
    // them all at zero.
    return roX != 0.0f || roY != 0.0f || roXShot != 0.0f || roYShot != 0.0f;
}

bool PlayerMove::InBagZone() const {
    return BAGTesting && BAGTesting->isPlayer;
}

void PlayerMove::PlayVoice(std::string_view line) {
    if (!playerSound || !PlayerSoundAudio) return;
    // The clip is chosen by gender, line and team. If the library has no match, nothing is played.
    if (auto clip = playerSound->FindPlayerClip(GenderText(), line, TeamName()))
        PlayerSoundAudio->PlayOneShot(clip);
}

void PlayerMove::SetFireButtonHeld(bool held) {
    // The flag is inverted: while fire is held the button image stops catching touches, and it
    // catches them again on release.
    if (ShotButtonImage) ShotButtonImage->raycastTarget = !held;
}

void PlayerMove::Flinch() {
    // Works on the component found in the visible model, so a soldier without a model simply does
    // not flinch.
    if (combat::ThirdHit* flinch = thirdHit.get()) {
        flinch->Hit();
        flinch->set_enabled(true);
    }
}

void PlayerMove::SetAimAssistUpdate(bool on) {
    // Switches only the component's update flag; whether the component itself is enabled is
    // decided by death and revival.
    if (auto* assist = GetComponentInChildren<match::AimAssist>(true)) assist->isupdate = on;
}

// --- Helpers -------------------------------------------------------------------

bool PlayerMove::InTouchEditor() {
    combat::WeaponFrame* w = WeaponFrameOf();
    return w && w->isInSetButton;
}

void PlayerMove::PlayLower(std::string_view state, int layer) {
    if (PlayerModelAnimation) PlayerModelAnimation->Play(state, layer);
    // The lower-body state is tracked only when the call can reach layer 2, directly or through
    // -1, which names no particular layer. A call for another layer leaves the record alone.
    if (layer == 2 || layer == -1) lowerState_ = SoldierBot::LowerOf(state);
}

// A state that already plays keeps playing, so it is not played again.
void PlayerMove::PlayLower(SoldierBot::Lower state) {
    if (state == lowerState_) return;
    if (PlayerModelAnimation) PlayerModelAnimation->Play(SoldierBot::NameOf(state), 2);
    // The record must follow each change, since the comparison at the top uses it to avoid
    // restarting an animation that is running.
    lowerState_ = state;
}

void PlayerMove::SetModelLayer(int layer) {
    // Covers the whole visible model, unlike the weapon version below, which changes only direct
    // children.
    if (PlayerModel) PlayerModel->gameObject()->SetLayerRecursively(layer);
}

void PlayerMove::SetThirdPersonWeaponLayer(int layer) {
    combat::WeaponFrame* w = WeaponFrameOf();
    if (!w) return;
    // For each weapon kind with a third-person model, the layer is set on the model's direct
    // children; the model object and deeper levels keep theirs.
    for (std::uint8_t kind = combat::WeaponFrame::kMain; kind <= combat::WeaponFrame::kGrenade; ++kind)
        if (GameObject* model = w->Model3POf(kind))
            for (Transform* child : model->transform()->children()) child->gameObject()->set_layer(layer);
}

void PlayerMove::SetMarkerImage(GameObject* marker, size_t spriteIndex) {
    // A missing marker, an index past the end or an empty slot leaves the old image in place. With
    // 3 sprites, index 3 is ignored.
    if (!marker || spriteIndex >= sprite.size() || !sprite[spriteIndex]) return;
    // A marker on the minimap panel is an interface image; the soldier's own marker may be a sprite
    // in the world that the minimap's marker camera sees.
    if (auto* image = marker->GetComponent<engine::ui::Image>()) image->sprite = sprite[spriteIndex];
    // Not an alternative to the image above: an object with both components gets both updated. The
    // world renderer takes the sprite's texture rather than the sprite.
    if (auto* world = marker->GetComponent<engine::render::SpriteRenderer>())
        world->sprite = sprite[spriteIndex]->texture;
}

// --- Scene fields --------------------------------------------------------------

void PlayerMove::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    GameObject* self = gameObject();
    // Each plain value passes its current setting as the fallback, so a key missing from the scene
    // data keeps the default.
    isPlayer = engine::ReadBool(f, "isPlayer", isPlayer);
    HP = engine::ReadInt(f, "HP", HP);
    playerSpeed = engine::ReadFloat(f, "playerSpeed", playerSpeed);
    gravity = engine::ReadFloat(f, "gravity", gravity);
    friction = engine::ReadFloat(f, "friction", friction);
    maxSpeed = engine::ReadFloat(f, "maxSpeed", maxSpeed);
    jumpForce = engine::ReadFloat(f, "jumpForce", jumpForce);
    mouseSense = engine::ReadFloat(f, "mouseSense", mouseSense);
    mouseSense_1 = engine::ReadFloat(f, "mouseSense_1", mouseSense_1);
    // References are resolved through the load context. A pivot left unset here is searched for by
    // name when Start runs.
    combat::fields::ReadComponent(f, "fpCam", ctx, self, fpCam);
    combat::fields::ReadComponent(f, "WeaponCamera", ctx, self, WeaponCamera);
    combat::fields::ReadComponent(f, "MinmapCamera", ctx, self, MinmapCamera);
    combat::fields::ReadComponent(f, "MinmapPointCamera", ctx, self, MinmapPointCamera);
    combat::fields::ReadObject(f, "MapPointPrefab", ctx, self, MapPointPrefab);
    combat::fields::ReadObject(f, "AimAssist", ctx, self, AimAssist);
    combat::fields::ReadComponent(f, "Weapon", ctx, self, Weapon);
    combat::fields::ReadComponent(f, "playerSound", ctx, self, playerSound);
    combat::fields::ReadComponent(f, "PlayerSoundAudio", ctx, self, PlayerSoundAudio);
    combat::fields::ReadComponent(f, "PlayerSoundFoot", ctx, self, PlayerSoundFoot);
    combat::fields::ReadObject(f, "T_Prefabs", ctx, self, T_Prefabs);
    combat::fields::ReadObjects(f, "Hit", ctx, self, Hit);
    // String lists keep their current contents when the key is missing. An empty template list is
    // what lets CreateVisibleModel turn to the resources.
    PlayerModelPrefabs = combat::fields::ReadStrings(f, "PlayerModelPrefabs", PlayerModelPrefabs);
    is3PLayerMask = combat::fields::ReadLayerMask(f, "is3PLayerMask", is3PLayerMask);
    combat::fields::ReadMaterial(f, "Arm", Arm);
    combat::fields::ReadMaterial(f, "Hand", Hand);
    HandTexture = combat::fields::ReadStrings(f, "HandTexture", HandTexture);
    combat::fields::ReadSprites(f, "PlayerSPR", PlayerSPR);
    combat::fields::ReadSprites(f, "sprite", sprite);
    combat::fields::ReadSprite(f, "CtrlUpSpr", CtrlUpSpr);
    combat::fields::ReadSprite(f, "CtrlDownSpr", CtrlDownSpr);
}

void PlayerMove::RemapReferences(const engine::CloneMap& map) {
    // After cloning, these references still name objects of the source soldier, and the map points
    // them at the copies. A new field that refers to a part of the soldier has to be added here,
    // or the clone would drive the source's part.
    map.Remap(thisForm);
    map.Remap(fpCam);
    map.Remap(MainCamera);
    map.Remap(WeaponCamera);
    map.Remap(MinmapCamera);
    map.Remap(MinmapPointCamera);
    map.Remap(MapPointPrefab);
    map.Remap(AimAssist);
    // Hit is a list, so it goes through the helper that remaps each element.
    combat::fields::Remap(map, Hit);
    map.Remap(playerCTRL);
    map.Remap(BotNavMeshAgent);
    map.Remap(BotNavMeshObstacle);
    map.Remap(Listener);
    map.Remap(Weapon);
    map.Remap(playerSound);
    map.Remap(PlayerSoundAudio);
    map.Remap(PlayerSoundFoot);
    map.Remap(MinMapPointSpr);
    map.Remap(PlayerModel);
    map.Remap(PlayerModel_Up);
    map.Remap(PlayerModel_Down);
    map.Remap(PlayerModel_Ani);
    map.Remap(PlayerModelUp);
    map.Remap(PlayerModelDown);
    map.Remap(PlayerModelAnimation);
    map.Remap(MinanLookat);
    map.Remap(T_Prefabs);
    map.Remap(T_Texture);
    map.Remap(EspBoxGame);
    map.Remap(thirdHit);
}

}  // namespace match
