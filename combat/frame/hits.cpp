// Hit tests: one ray per bullet, pellet or swing from the muzzle, against the shot mask. A ray that
// ends on a hit box takes the weapon's damage plus the box's bonus off its soldier; one that ends on
// the level leaves a hole or a slash mark for the user's own shots.
#include "combat/frame/hit_box.h"
#include "combat/frame/weapon_frame.h"
#include "combat/pool/pool.h"
#include "engine/audio/components.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace combat {

using engine::GameObject;
using engine::Quaternion;
using engine::RaycastHit;
using engine::Transform;
using engine::Vector3;

namespace {

constexpr float kRifleReach = 400.0f;
constexpr float kConquerorReach = 15.0f;
constexpr float kPelletReach = 300.0f;
// Shotgun pellets that land further than this from the shooter leave no hole, although they can
// still hurt a soldier up to kPelletReach.
constexpr float kPelletMarkDistance = 50.0f;
constexpr float kMarkLift = 0.01f;
constexpr size_t kFleshClip = 3;

// The hit box a ray ended on, when it belongs to a soldier still in the match.
HitBox* SoldierBoxOf(const RaycastHit& hit) {
    GameObject* go = hit.gameObject();
    if (!go || go->tag() != "HitBox") return nullptr;
    HitBox* box = go->GetComponent<HitBox>();
    if (!box || !box->Move || !box->Move->gameObject()->IsAlive()) return nullptr;
    return box;
}

// Which mark a surface takes: 0 metal, 1 wood, 2 plain; -1 none.
int HoleOf(const std::string& tag) {
    // The result indexes MarkPrefabs. The melee sounds in KinfeHitClip run in the opposite order
    // (0 plain, 1 wood, 2 metal), so an index from here must not be used to pick a clip.
    if (tag == "Map_Metal") return 0;
    if (tag == "Map_Wood") return 1;
    if (tag == "Map") return 2;
    return -1;
}

}  // namespace

// Turns the muzzle for the next CastShot. The Ballistic limits are divided by B, so B = 2 halves
// the spread of B = 1, and B must not be 0. The limits apply to the x and y components of the
// rotation quaternion, not to degrees. One draw of three picks the sign for both axes: 0 gives
// positive values, 1 negative ones, and 2 keeps the old rotation. A scoped shot resets the muzzle
// to straight ahead.
void WeaponFrame::Spread(int B, bool scoped) {
    Transform* muzzle = Muzzle.get();
    if (!muzzle || !WeaponItme) return;
    if (scoped) {
        muzzle->set_localRotation(Quaternion::identity());
        return;
    }
    const float bx = WeaponItme->Ballistic_X / static_cast<float>(B);
    const float by = WeaponItme->Ballistic_Y / static_cast<float>(B);
    const int r = engine::Random::Range(0, 3);
    if (r == 2) return;  // the previous shot's direction again
    Quaternion q = muzzle->localRotation();
    q.x = engine::Random::Range(0.0f, bx);
    q.y = engine::Random::Range(0.0f, by);
    if (r == 1) {
        q.x = engine::Random::Range(-bx, 0.0f);
        q.y = engine::Random::Range(-by, 0.0f);
    }
    muzzle->set_localRotation(q);
}

bool WeaponFrame::CastShot(float length, RaycastHit& hit) const {
    const Transform* muzzle = Muzzle.get();
    if (!muzzle) return false;
    // The ray follows the muzzle's current forward axis, so Spread must run before this for the
    // shot to take a new direction.
    return engine::Physics::Raycast(muzzle->position(), muzzle->forward(), hit, length, MarkRadial_Mask);
}

void WeaponFrame::MarkSurface(const RaycastHit& hit) const {
    const int hole = HoleOf(hit.tag());
    if (hole < 0 || static_cast<size_t>(hole) >= MarkPrefabs.size() ||
        !MarkPrefabs[static_cast<size_t>(hole)])
        return;
    GameObject* mark = Pool::Instantiate_Pool(MarkPrefabs[static_cast<size_t>(hole)].get(), hit.point,
                                              Quaternion::identity());
    if (!mark) return;
    Transform* t = mark->transform();
    // Facing the mark along the surface normal makes its forward axis point out of the wall; the
    // small push along that axis then keeps it from lying in the same plane as the surface and
    // flickering.
    t->LookAt(hit.point + hit.normal);
    t->set_position(t->position() + t->forward() * kMarkLift);
}

// Runs on the shooter's frame but writes to the victim's: the hit counter, the damage display and
// the transform of whoever fired all belong to the soldier who was hit. Without a soldier of its
// own, the shooter's frame gives its own transform.
void WeaponFrame::UserHitBy(Soldier* victim) {
    WeaponFrame* frame = victim->WeaponFrameOf();
    if (!frame) return;
    // Hits taken under spawn protection cost nothing, so they do not count.
    if (!victim->iswd) ++frame->MainPlayerHitNum;
    // A soldier that soaks this many hits in one life has had its health tampered with.
    if (frame->MainPlayerHitNum > kTamperHits)
        if (Match* game = Match::Current()) game->Abandon("检测到游戏数据被修改，请勿修改游戏数据");
    Restart(frame->hud_.DamageUI.get());
    frame->DamageRotateTransfrom = Move ? Move->transform() : transform();
}

// Plays the hit effect kept on the victim's frame, not the shooter's, and turns it to face the
// user's camera, whoever fired. Without a user or a camera the effect still plays, with the
// rotation it had.
void WeaponFrame::Bleed(Soldier* victim) {
    WeaponFrame* frame = victim->WeaponFrameOf();
    GameObject* fx = frame ? frame->HitFx.get() : nullptr;
    if (!fx) return;
    Restart(fx);
    if (Match* game = Match::Current())
        if (Soldier* user = game->User())
            if (Transform* cam = user->ViewCamera()) fx->transform()->LookAt(cam->position());
}

// The hp entry is read from the victim here, so callers must take the damage off first. The damage
// argument is just reported; nothing is subtracted in this method.
void WeaponFrame::RecordCombat(const char* kind, const Soldier* victim, const std::string& weapon,
                               const std::string& part, std::int32_t damage) const {
    Match* game = Game ? Game.get() : Match::Current();
    if (!game || !victim) return;
    const Soldier* shooter = Move.get();
    game->Record({.kind = kind,
                  .shooter = shooter ? shooter->gameObject()->name() : std::string(),
                  .victim = victim->gameObject()->name(),
                  .weapon = weapon,
                  .part = part,
                  .damage = damage,
                  .hp = victim->HP});
}

void WeaponFrame::HitRadial(int B) {
    ShotAlong(B, kRifleReach);
}

void WeaponFrame::征服者HitRadial(int B) {
    ShotAlong(B, kConquerorReach);
}

// The shared path of both gun reaches. The ammo count is tested but not lowered here. On a hit the
// order matters: HP goes down first, because RecordCombat reports what is left and PlayerDeath
// decides by it whether the hit was a kill.
void WeaponFrame::ShotAlong(int B, float reach) {
    if (!WeaponItme || WeaponItme->MaimAmmo <= 0) return;
    Spread(B, Sniper != 0);
    if (isShotMark && ShotRadialModel && Muzzle)
        engine::Instantiate(ShotRadialModel.get(), Muzzle->position(), Muzzle->rotation());
    RaycastHit hit;
    if (!CastShot(reach, hit)) return;
    if (HitBox* box = SoldierBoxOf(hit)) {
        Soldier* victim = box->Move.get();
        CrossHairRedByte = 0;
        // The weapon's damage and the box's bonus add up: with MainDamage 30 and Damiage 10, a
        // soldier on 100 HP is left with 60. There is no lower limit, so HP can go below 0.
        victim->HP -= WeaponItme->MainDamage + box->Damiage;
        RecordCombat("hit", victim, FrontWeaponName, box->gameObject()->name(),
                     WeaponItme->MainDamage + box->Damiage);
        PlayerDeath(victim, box);
        if (!victim->isPlayer) {
            victim->Flinch();
        } else {
            UserHitBy(victim);
        }
        Bleed(victim);
    }
    // This is also reached after a soldier was hit, but a ray that ended on the tag "HitBox" gets
    // -1 from HoleOf and so leaves no hole.
    if (IsPlayer() && isShotMark) MarkSurface(hit);
}

// Fires one pellet and returns the victim's remaining HP. Unlike ShotAlong it does not call
// PlayerDeath, Flinch or Bleed; it leaves the victim in test_0 and the box in test_1 instead. The
// result is also 0 without ammo, on a miss or on a hit on the level, and in those cases test_0 and
// test_1 keep their earlier values.
std::int32_t WeaponFrame::XM1014HitRadial() {
    if (!WeaponItme || WeaponItme->MaimAmmo <= 0) return 0;
    Spread(1, false);
    RaycastHit hit;
    if (!CastShot(kPelletReach, hit)) return 0;
    if (HitBox* box = SoldierBoxOf(hit)) {
        Soldier* victim = box->Move.get();
        CrossHairRedByte = 0;
        test_0 = victim;
        test_1 = box;
        victim->HP -= WeaponItme->MainDamage + box->Damiage;
        RecordCombat("hit", victim, FrontWeaponName, box->gameObject()->name(),
                     WeaponItme->MainDamage + box->Damiage);
        if (victim->isPlayer) UserHitBy(victim);
        return victim->HP;
    }
    if (IsPlayer() && Vector3::Distance(hit.point, transform()->position()) <= kPelletMarkDistance)
        MarkSurface(hit);
    return 0;
}

// SetMelee_ equal to 1 selects the heavy attack, which swaps both the reach and the base damage;
// the box's bonus is added to either. A swing that meets nothing within reach returns without a
// mark or a sound.
void WeaponFrame::MeleeRadial() {
    if (!WeaponItme) return;
    Spread(1, false);
    const bool heavy = SetMelee_ == 1;
    RaycastHit hit;
    if (!CastShot(heavy ? WeaponItme->Bigshot_Attack_Distance : WeaponItme->Attack_Distance, hit)) return;
    if (HitBox* box = SoldierBoxOf(hit)) {
        Soldier* victim = box->Move.get();
        CrossHairRedByte = 0;
        if (!victim->isPlayer) victim->Flinch();
        const std::int32_t damage = (heavy ? WeaponItme->KinfeDamage : WeaponItme->MainDamage) + box->Damiage;
        victim->HP -= damage;
        RecordCombat("hit", victim, FrontWeaponName, box->gameObject()->name(), damage);
        PlayOnSecondSource(kFleshClip);
        PlayerDeath(victim, box);
        if (victim->isPlayer) UserHitBy(victim);
        Bleed(victim);
        return;
    }
    if (IsPlayer()) SlashSurface(hit);
}

void WeaponFrame::SlashSurface(const RaycastHit& hit) {
    if (MarkPrefabs.size() > 3 && MarkPrefabs[3]) {
        GameObject* mark = Pool::Instantiate_Pool(MarkPrefabs[3].get(), hit.point, Quaternion::identity());
        if (mark) {
            Transform* t = mark->transform();
            t->LookAt(hit.point + hit.normal);
            t->set_position(t->position() + t->forward() * kMarkLift);
            const WeaponClips& c = hand_.clips;
            // The checks run in sequence, so if several clips count as playing the last match
            // wins: Bigshot over Combo_2 over Combo_1. Since the mark's forward axis is the
            // surface normal, the roll about z turns the slash within the surface.
            float roll = 0.0f;
            if (WeaponClips::Playing(c.Combo_1))
                roll = static_cast<float>(WeaponItme->KinfeMarkRotate_Combo1);
            if (WeaponClips::Playing(c.Combo_2))
                roll = static_cast<float>(WeaponItme->KinfeMarkRotate_Combo2);
            if (WeaponClips::Playing(c.Bigshot))
                roll = static_cast<float>(WeaponItme->KinfeMarkRotate_BigShot);
            if (roll != 0.0f) t->Rotate({0, 0, roll});
        }
    }
    const std::string& tag = hit.tag();
    // The sound depends on the surface alone, so it is played even when there is no slash prefab
    // to place.
    if (tag == "Map") PlayOnSecondSource(0);
    if (tag == "Map_Wood") PlayOnSecondSource(1);
    if (tag == "Map_Metal") PlayOnSecondSource(2);
}

void WeaponFrame::PlayOnSecondSource(size_t clip) {
    engine::audio::AudioSource* source = WeaponSound_1.get();
    if (!source || clip >= KinfeHitClip.size() || !KinfeHitClip[clip]) return;
    source->set_clip(KinfeHitClip[clip]);
    source->Play();
}

}  // namespace combat
