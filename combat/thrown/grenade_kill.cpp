// Grenade kills: a variant of the gun kill, credited on the thrower's frame when an explosive
// grenade's blast leaves a soldier without health.
#include "combat/frame/frame_hud.h"
#include "combat/frame/weapon_frame.h"
#include "combat/pool/pool.h"
#include "combat/pool/pooled_items.h"
#include "combat/thrown/grenade.h"
#include "engine/core/gameobject.h"
#include "engine/core/transform.h"

namespace combat {

using engine::GameObject;
using engine::Transform;

namespace {

constexpr const char* kGrenadeDeath = "Dead_Grenade";

// The user's team: the user's own camp, or the match's stored team when there is no user.
bool OnUsersTeam(const Soldier& soldier, const Match* game) {
    if (Soldier* user = game ? game->User() : nullptr) return soldier.PlayerCamp == user->PlayerCamp;
    // With no match at all the answer is false.
    return game && game->MyTeam == soldier.TeamName();
}

}  // namespace

// Called by Blast on the thrower's frame once the victim's HP is below 1. The streak is raised
// before GrenadeStreak and AddGrenadeFeedRow, since both pick their pictures by `KillNumber`.
void WeaponFrame::GrenadeKill(Soldier* victim, combat::Grenade& grenade) {
    Soldier* thrower = Move.get();
    if (!victim || !thrower) return;
    Match* game = Game ? Game.get() : Match::Current();
    if (victim->isPlayer)
        if (WeaponFrame* frame = victim->WeaponFrameOf()) {
            // This goes to the victim's frame, not the thrower's: the user is shown where the
            // damage came from. The source is set before the indicator restarts.
            frame->DamageRotateTransfrom = grenade.transform();
            Restart(frame->hud_.DamageUI.get());
        }
    KillTime = kStreakSeconds;
    Killbyte = 0;
    // The frame's `KillNumber` is the current streak, capped because it serves as an index; the
    // soldier's field of the same name counts on without a cap.
    if (KillNumber < kMaxStreak) ++KillNumber;
    if (game) game->AddKill(thrower->TeamName());
    ++thrower->KillNumber;
    GrenadeStreak(victim);
    Soldier* user = game ? game->User() : nullptr;
    // The feed row belongs on the user's screen, whoever threw. Without a user, or a frame on it,
    // this frame stands in.
    WeaponFrame* userFrame = user ? user->WeaponFrameOf() : this;
    if (KillRecord* row = AddGrenadeFeedRow(victim, grenade, userFrame ? userFrame : this)) {
        // `Text_0` is the killer and `Text_1` the victim, so the two colours swap with the
        // killer's side.
        const bool ours = OnUsersTeam(*thrower, game);
        if (row->Text_0) row->Text_0->color = ours ? kFeedBlue : kFeedCream;
        if (row->Text_1) row->Text_1->color = ours ? kFeedCream : kFeedBlue;
    }
    victim->ModelAnimation = kGrenadeDeath;
}

// The user's kill-count icon and streak announcement, for an enemy killed by the user's grenade.
void WeaponFrame::GrenadeStreak(Soldier* victim) {
    Soldier* thrower = Move.get();
    // Bots and team kills get no announcement, though their streak has already been counted.
    if (!IsPlayer() || thrower->PlayerCamp == victim->PlayerCamp) return;
    AddKillCountIcon(nullptr);
    if (thrower->gameObject()->name() == victim->gameObject()->name()) return;
    if (engine::ui::Image* icon = hud_.KillIcon.get()) {
        SetSprite(icon, KillIconSpr, KillNumber);
        Restart(icon->gameObject());
    }
    Restart(hud_.KillIconFX[static_cast<size_t>(KillNumber)].get());
    // A third kill gives "MultiKill_3_"; PlayVoice adds the gender in front and the team behind.
    thrower->PlayVoice("MultiKill_" + std::to_string(KillNumber) + "_");
}

KillRecord* WeaponFrame::AddGrenadeFeedRow(Soldier* victim, combat::Grenade& grenade, WeaponFrame* user) {
    Transform* feed = user->killFeed_ ? user->killFeed_->transform() : nullptr;
    grenade.KillRecordContent = feed;
    grenade.KillDisplayContent = user->hud_.KillDisplayContent;
    // The grenade's own row template goes before the frame's.
    GameObject* templ = grenade.KillRecordItme ? grenade.KillRecordItme.get() : KillRecordItme.get();
    // The caller then skips the colours; the kill itself still counts.
    if (!feed || !templ) return nullptr;
    // One row leaves for each one added, which keeps the feed within `kFeedRows`.
    if (feed->childCount() >= kFeedRows) Pool::Destroy_Pool(feed->GetChild(0));
    GameObject* go = TakeInto(templ, feed);
    KillRecord* row = go ? go->GetComponent<KillRecord>() : nullptr;
    if (!row) return nullptr;
    if (row->Text_0) row->Text_0->text = Move->gameObject()->name();
    if (row->Text_1) row->Text_1->text = victim->gameObject()->name();
    if (row->WeaponUpImage) row->WeaponUpImage->sprite = grenade.GrenadeSpr;
    Show(row->Hand.get(), false);
    if (engine::ui::Image* multi = row->KillIocn.get()) {
        // Written both ways, because a reused row may still show the icon of an earlier kill.
        multi->set_enabled(KillNumber >= 2);
        if (KillNumber >= 2) SetSprite(multi, row->UpKillIocn, KillNumber);
    }
    return row;
}

}  // namespace combat
