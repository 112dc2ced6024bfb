// How the settings screens see a soldier of the match: its controller, weapon frame and aim assist,
// and the session (settings/seam/soldier_link.h says what crosses).
#include "match/scenes/settings_link.h"

#include <memory>

#include "combat/frame/weapon_frame.h"
#include "combat/frame/weapon_item.h"
#include "match/assists/aim_assist.h"
#include "match/player/player_move.h"
#include "match/session/game_stay.h"
#include "settings/seam/soldier_link.h"

namespace match {

namespace {

// Holds one soldier and forwards each call to the live objects behind it, with no copy of a
// setting kept here. Once the soldier or its weapon is gone, setters do nothing and getters give
// false, 0 or null, so callers need no check of their own.
class MatchSoldierLink final : public settings::SoldierLink {
  public:
    explicit MatchSoldierLink(PlayerMove* move) : move_(move) {}

    bool IsUser() const override { return move_ && move_->isPlayer; }
    engine::Transform* HudRoot() const override { return move_ ? move_->UI.get() : nullptr; }
    engine::Transform* ViewPivot() const override { return move_ ? move_->fpCam.get() : nullptr; }
    engine::Transform* WeaponRoot() const override {
        combat::WeaponFrame* w = Weapon();
        return w ? w->transform() : nullptr;
    }
    // The mouse ban is lifted even if the soldier has no EcsUI; otherwise a missing menu object
    // would leave it in force.
    void CloseMenu() override {
        if (!move_) return;
        if (move_->EcsUI) move_->EcsUI->SetActive(false);
        move_->isBanMouse = false;
    }
    bool ThirdPerson() const override { return move_ && move_->is3P; }
    void SetThirdPerson(bool on) override {
        if (move_) move_->is3P = on;
    }
    void SetLookSpeed(float sense) override {
        if (move_) move_->mouseSense = sense;
    }
    void SetScopedLookSpeed(float sense) override {
        if (move_) move_->mouseSense_1 = sense;
    }
    void SetFly(bool on) override {
        if (move_) move_->isFly = on;
    }
    // Switches the soldier and its weapon frame off together while the buttons are being edited,
    // and on again afterwards. isInSetButton follows the same value, so every call with true needs
    // a later one with false.
    void SetEditing(bool editing) override {
        if (move_) move_->set_enabled(!editing);
        if (combat::WeaponFrame* w = Weapon()) {
            w->set_enabled(!editing);
            w->isInSetButton = editing;
        }
    }

    void SetShotMark(bool on) override {
        if (combat::WeaponFrame* w = Weapon()) w->isShotMark = on;
    }
    void SetEnemyName(bool on) override {
        if (combat::WeaponFrame* w = Weapon()) w->isEnemyName = on;
    }
    void SetCrossHairType(int type) override {
        // The field is one byte wide, so the type must lie in 0 to 255; 256 would be stored as 0.
        if (combat::WeaponFrame* w = Weapon()) w->CrossHairType = static_cast<std::uint8_t>(type);
    }
    void SetCrossHairColour(int colour) override {
        if (combat::WeaponFrame* w = Weapon()) w->CrossHairColour = colour;
    }
    void SetNoRecoil(bool on) override {
        if (combat::WeaponFrame* w = Weapon()) w->isNoRecoil = on;
    }
    void SetAutoShoot(bool on) override {
        if (combat::WeaponFrame* w = Weapon()) w->isAutoShoot = on;
    }
    // A result of 0 can mean an empty mask or no weapon; the two look alike to the caller.
    int ShotMask() const override {
        combat::WeaponFrame* w = Weapon();
        return w ? w->MarkRadial_Mask : 0;
    }
    void SetShotMask(int mask) override {
        if (combat::WeaponFrame* w = Weapon()) w->MarkRadial_Mask = mask;
    }
    // The mask belongs to the AimAssist component on the soldier's object, not to the weapon, so
    // it is separate from ShotMask and is 0 when that component is absent.
    int AimAssistMask() const override {
        AimAssist* a = Assist();
        return a ? a->MarkRadial_Mask_static : 0;
    }
    void SetAimAssistMask(int mask) override {
        if (AimAssist* a = Assist()) a->MarkRadial_Mask_static = mask;
    }
    int WeaponType() const override {
        combat::WeaponFrame* w = Weapon();
        return w ? w->WeaponType : 0;
    }
    bool SetHandStat(settings::HandStat stat, double value) override;

    // This flag belongs to the session and not to a soldier, so it is set even when move_ is
    // empty, and is dropped when no match is running.
    void SetKillVibration(bool on) override {
        if (GameStay* game = GameStay::_this.get()) game->is杀敌震动 = on;
    }
    // Acts on the object passed in, not on the soldier of this link. A null object, or one without
    // a PlayerMove, is ignored.
    void SetEspBox(engine::GameObject* bot, bool on) override {
        if (auto* m = bot ? bot->GetComponent<PlayerMove>() : nullptr) m->isEspBox = on;
    }
    void SetAIStop(engine::GameObject* bot, bool on) override {
        if (auto* m = bot ? bot->GetComponent<PlayerMove>() : nullptr) m->isAIStop = on;
    }

    settings::AppliedSettings Applied() const override;

  private:
    // Looked up at every call and not cached, so the setters reach whatever frame the soldier has
    // at that moment.
    combat::WeaponFrame* Weapon() const { return move_ ? move_->WeaponFrameOf() : nullptr; }
    AimAssist* Assist() const { return move_ ? move_->GetComponent<AimAssist>() : nullptr; }

    // A handle and not a raw pointer: the methods above test it before use, because the link can
    // outlive the soldier.
    engine::Handle<PlayerMove> move_;
};

// Writes one number straight into the weapon item of the soldier's current frame. False means
// there was no frame or no item to write to, and nothing was changed.
bool MatchSoldierLink::SetHandStat(settings::HandStat stat, double value) {
    combat::WeaponFrame* w = Weapon();
    combat::WeaponItme* model = w ? w->WeaponItme.get() : nullptr;
    if (!model) return false;
    // Both forms are made before the stat is known. Whole stats lose their fraction, so 35.9 is
    // stored as 35. The value must fit 32 bits even for a speed, as the integer conversion runs
    // for every stat.
    const auto whole = static_cast<std::int32_t>(value);
    const auto real = static_cast<float>(value);
    using S = settings::HandStat;
    switch (stat) {
        case S::MainDamage:
            model->MainDamage = whole;
            break;
        case S::KinfeDamage:
            model->KinfeDamage = whole;
            break;
        // The ammo fields and their Hid_ partners are set by separate calls; writing one leaves
        // the other as it was.
        case S::MaimAmmo:
            model->MaimAmmo = whole;
            break;
        case S::Hid_MaimAmmo:
            model->Hid_MaimAmmo = whole;
            break;
        case S::MinorAmmo:
            model->MinorAmmo = whole;
            break;
        case S::Hid_MinorAmmo:
            model->Hid_MinorAmmo = whole;
            break;
        case S::ShotTime:
            model->ShotTime = real;
            break;
        case S::PrefireSpeed:
            model->PrefireSpeed = real;
            break;
        case S::FireAniSpeed:
            model->FireAniSpeed = real;
            break;
        case S::SelectSpeed:
            model->SelectSpeed = real;
            break;
        case S::ReloadSpeed:
            model->ReloadSpeed = real;
            break;
        case S::RunAniSpeed:
            model->RunAniSpeed = real;
            break;
        case S::Melee_Bigshot_Speed:
            model->Melee_Bigshot_Speed = real;
            break;
        case S::Melee_Combo1_Speed:
            model->Melee_Combo1_Speed = real;
            break;
        case S::Melee_Combo2_Speed:
            model->Melee_Combo2_Speed = real;
            break;
    }
    return true;
}

// Reads the settings back from the live objects, so the result shows what is in force and not what
// was last requested. Fields whose owner is missing keep the defaults of AppliedSettings.
settings::AppliedSettings MatchSoldierLink::Applied() const {
    settings::AppliedSettings a;
    if (!move_) return a;
    a.is3P = move_->is3P;
    a.mouseSense = move_->mouseSense;
    a.mouseSense_1 = move_->mouseSense_1;
    a.isFly = move_->isFly;
    if (combat::WeaponFrame* w = Weapon()) {
        a.isShotMark = w->isShotMark;
        a.isEnemyName = w->isEnemyName;
        a.CrossHairType = w->CrossHairType;
        a.CrossHairColour = w->CrossHairColour;
        a.isNoRecoil = w->isNoRecoil;
        a.isAutoShoot = w->isAutoShoot;
        a.isInSetButton = w->isInSetButton;
    }
    // Reached only while the soldier exists, so without one the session's flag is reported as its
    // default, although SetKillVibration would still change it.
    if (GameStay* game = GameStay::_this.get()) a.is杀敌震动 = game->is杀敌震动;
    return a;
}

}  // namespace

// Registers the maker of soldier links; it has to run before the settings code asks for one. The
// object handed to the factory must not be null, as it is used without a test.
void InstallSettingsLink() {
    settings::SetSoldierLinkFactory(
        [](engine::GameObject* soldier) -> std::unique_ptr<settings::SoldierLink> {
            PlayerMove* move = soldier->GetComponent<PlayerMove>();
            // An object that is no soldier yields no link, so the caller has to test the result.
            if (!move) return nullptr;
            return std::make_unique<MatchSoldierLink>(move);
        });
}

}  // namespace match
