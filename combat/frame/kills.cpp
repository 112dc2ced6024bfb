// Gun and melee kills: PlayerDeath is the one place they are credited (feed row, match kills,
// streak and headshot icons with their voice lines, vibration, the user's stored statistics and
// kill-count row, the per-life kill limit and the camp score).
#include "combat/frame/hit_box.h"
#include "combat/frame/weapon_frame.h"
#include "combat/pool/pool.h"
#include "combat/pool/pooled_items.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "platform/device/device_bridge.h"
#include "save/records.h"

namespace combat {

namespace rec = save::records;
using engine::GameObject;
using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

constexpr const char* kKillLimitToast = "检测到您在刷人头";

}  // namespace

GameObject* TakeInto(GameObject* templ, Transform* parent) {
    if (!templ || !parent) return nullptr;
    GameObject* go = Pool::Instantiate_Pool(templ, Vector3::zero(), Quaternion::identity());
    if (!go) return nullptr;
    go->transform()->SetParent(parent, false);
    go->transform()->set_localScale(templ->transform()->localScale());
    return go;
}

// Called after a hit has lowered HP, and does nothing while the victim has any left. The feed row
// is made first because StreakAndHeadshot sets its icon and ColourFeedNames its colours; row may
// be null, which both accept.
void WeaponFrame::PlayerDeath(Soldier* Player, HitBox* H) {
    if (!Player || Player->HP > 0) return;
    RecordCombat("kill", Player, FrontWeaponName, H ? H->gameObject()->name() : std::string(), 0);
    const bool player = IsPlayer();
    Match* game = Game ? Game.get() : Match::Current();
    if (player && game && game->is杀敌震动) platform::Device().SetVibrator();
    if (H) Player->ModelAnimation = H->DeadAnimation;
    KillRecord* row = AddFeedRow(Player, H);
    Soldier* killer = Move.get();
    if (killer) {
        ++killer->KillNumber;
        // The soldier's KillNumber is a running count of kills, separate from the frame's own
        // KillNumber, which holds the current streak and stops at 8.
        if (player && killer->KillNumber >= 150 && killer->KillNumber <= 159)
            killer->SetAimAssistUpdate(false);
    }
    if (Player->isPlayer) FillDeathScreen(Player);
    if (player) {
        ++KillTargeet;
        // Testing for equality makes this fire on the one kill that reaches the limit, not again
        // on kills beyond it.
        if (KillTargeet == KillTargeetMax && game) game->Abandon(kKillLimitToast);
    }
    // Each kill sets the streak window back to its full length, so the time left from the previous
    // kill is not added on.
    KillTime = kStreakSeconds;
    Killbyte = 0;
    if (player && hud_.KillIcon) Restart(hud_.KillIcon->gameObject());
    StreakAndHeadshot(H, row);
    // Has to follow StreakAndHeadshot, which sets the KillNumber and HandType that the statistics
    // use to choose a text field and a picture.
    if (player) UserKillStatistics(Player, H);
    if (game && killer && !game->IsBombMode()) game->AddKill(killer->TeamName());
    ColourFeedNames(row);
}

KillRecord* WeaponFrame::AddFeedRow(Soldier* victim, HitBox* H) {
    Transform* feed = killFeed_ ? killFeed_->transform() : nullptr;
    if (!feed || !KillRecordItme) return nullptr;
    // Makes room before the new row is added, so a feed holding four rows gives up its first one
    // and still shows four.
    if (feed->childCount() >= kFeedRows) Pool::Destroy_Pool(feed->GetChild(0));
    GameObject* go = TakeInto(KillRecordItme.get(), feed);
    KillRecord* row = go ? go->GetComponent<KillRecord>() : nullptr;
    if (!row) return nullptr;
    if (row->Text_0) row->Text_0->text = Move ? Move->gameObject()->name() : gameObject()->name();
    if (row->Text_1) row->Text_1->text = victim->gameObject()->name();
    if (row->WeaponUpImage && WeaponItme) row->WeaponUpImage->sprite = WeaponItme->SelectUpUI;
    // A pooled row can come back with the sign still showing from its last use, so it is hidden
    // before a headshot turns it on.
    Show(row->Hand.get(), false);
    if (H && H->isHand) Show(row->Hand.get(), true);
    return row;
}

void WeaponFrame::FillDeathScreen(Soldier* victim) {
    GameObject* screen = victim->DeathScreen();
    if (!screen) return;
    Transform* t = screen->transform();
    if (t->childCount() > 0 && WeaponItme)
        if (auto* image = t->GetChild(0)->gameObject()->GetComponent<engine::ui::Image>())
            image->sprite = WeaponItme->SelectDownUI;
    if (t->childCount() > 1)
        if (auto* text = t->GetChild(1)->gameObject()->GetComponent<engine::ui::Text>())
            text->text = Move ? Move->gameObject()->name() : "";
}

void WeaponFrame::StreakAndHeadshot(HitBox* H, KillRecord* row) {
    const bool player = IsPlayer();
    engine::ui::Image* icon = hud_.KillIcon.get();
    Soldier* killer = Move.get();
    // A headshot gets its own icon and voice line just as the first kill of a streak. As the third
    // kill, for example, it shows streak picture 3 and plays "MultiKill_3_" like a body shot.
    if (H && H->isHand && KillNumber == 0) {
        KillNumber = 1;
        const bool premium = WeaponItme && WeaponItme->isVVIP;
        HandType = premium ? engine::Random::Range(11, 13) : engine::Random::Range(9, 11);
        if (player) {
            SetSprite(icon, KillIconSpr, HandType);
            if (killer) killer->PlayVoice("Headshot_");
        }
        if (row && row->KillIocn) row->KillIocn->set_enabled(false);
        return;
    }
    // HandType is drawn here too, although the streak icon ignores it, because AddKillCountIcon
    // reads it when this later kill was a headshot.
    HandType = engine::Random::Range(9, 11);
    if (KillNumber < kMaxStreak) ++KillNumber;
    if (player) {
        SetSprite(icon, KillIconSpr, KillNumber);
        // KillNumber is between 1 and 8 at this point, which matches the used slots of the
        // nine-element array; raising kMaxStreak would need a larger array.
        Restart(hud_.KillIconFX[static_cast<size_t>(KillNumber)].get());
        if (killer) killer->PlayVoice("MultiKill_" + std::to_string(KillNumber) + "_");
    }
    // A row handed back early keeps its icon, so a single kill switches it off.
    if (row && row->KillIocn) {
        row->KillIocn->set_enabled(KillNumber > 1);
        if (KillNumber > 1) SetSprite(row->KillIocn.get(), row->UpKillIocn, KillNumber);
    }
}

void WeaponFrame::UserKillStatistics(Soldier* victim, HitBox* H) {
    engine::Prefs::SetInt(rec::kFrontKill, engine::Prefs::GetInt(rec::kFrontKill) + 1);
    Match* game = Game ? Game.get() : Match::Current();
    if (game) game->CountServiceKill();
    engine::Prefs::SetInt(rec::kAllKill, engine::Prefs::GetInt(rec::kAllKill) + 1);
    AddKillCountIcon(H);
    if (game && KillNumber >= 1 && KillNumber <= kMaxStreak)
        if (engine::ui::Text* text = game->DeathKillNumber[static_cast<size_t>(KillNumber)].get())
            text->text = victim->gameObject()->name();
}

void WeaponFrame::AddKillCountIcon(HitBox* H) {
    Transform* row = hud_.KillDisplayContent.get();
    GameObject* icon = TakeInto(KillDisplayItme.get(), row);
    // TakeInto also returns null when there is no row, so this return protects the uses of row
    // below.
    if (!icon) return;
    // The row holds KillNumber10 badges followed by single icons, and the new icon is already
    // counted. With no badge, nine icons give 9 < 10 and stay; the tenth gives 10 < 10, which
    // fails, and the fold begins. With one badge the fold comes at 11 children.
    if (row->childCount() < KillNumber10 + 10) {
        int picture = 1;
        if (H && H->isHand) picture = HandType == 10 ? 3 : (HandType == 9 ? 2 : -1);
        if (picture >= 0) SetSprite(icon->GetComponent<engine::ui::Image>(), KillDisplaySpr, picture);
        return;
    }
    // Ten single icons fold into one badge.
    std::vector<GameObject*> singles;
    // The icons are collected before any is detached, since detaching shifts the indexes and the
    // child count this loop relies on. Starting at KillNumber10 skips the badges.
    for (int i = KillNumber10; i < row->childCount(); ++i) singles.push_back(row->GetChild(i)->gameObject());
    for (GameObject* single : singles) {
        // Detaching takes the icon out of the row's child count at once, without waiting for the
        // destruction to take effect, so the next kill's count comes out right.
        single->transform()->SetParent(nullptr, false);
        engine::Destroy(single);
    }
    ++KillNumber10;
    if (GameObject* badge = TakeInto(KillDisplayItme.get(), row))
        SetSprite(badge->GetComponent<engine::ui::Image>(), KillDisplaySpr, 0);
}

void WeaponFrame::ColourFeedNames(KillRecord* row) const {
    if (!row || !Move) return;
    // The killer's camp decides both colours: a BL killer is cream and the victim blue, and for
    // another camp the two are swapped. The victim's own camp is not looked at.
    const bool bl = Move->PlayerCamp == Playercamp::BL;
    if (row->Text_0) row->Text_0->color = bl ? kFeedCream : kFeedBlue;
    if (row->Text_1) row->Text_1->color = bl ? kFeedBlue : kFeedCream;
}

}  // namespace combat
