/*
 * Drives one lobby list entry from the saved record of the item its object is named after.
 * Enabling the entry runs Refresh, which copies the record's state into WeaponHP and draws the
 * name, icon and badges from it. Taps, repairs and removal then work on the stored data and ask
 * the House to update its own display. The House is reached through its static handle and may be
 * absent, so code here tests it for null before use.
 */
#include "frontend/house_itme.h"

#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/prefs/prefs.h"
#include "frontend/house.h"
#include "frontend/widgets.h"
#include "online/session/server.h"
#include "save/number_text.h"
#include "save/records.h"

namespace frontend {

namespace {
namespace rec = save::records;
// Turns durability points into a fill fraction: 100 points give 1.0, 37 give 0.37.
constexpr float kBarPerPoint = 0.01f;
}  // namespace

House* HouseItme::house() const {
    return House::_this.get();
}

void HouseItme::OnEnable() {
    Refresh();
}

void HouseItme::Start() {
    isfreeall = false;
    started_ = true;
}

// Click updates only the tapped entry's mark, so each model entry compares itself with the stored
// choice every frame and drops its own mark when another is chosen.
void HouseItme::Update() {
    if (Type == HouseItmeType::Player) ShowSelection();
}

void HouseItme::ShowSelection() {
    if (auto* mark = WeaponHPUI.get())
        mark->gameObject()->SetActive(engine::Prefs::GetString(rec::kFrontPlayer) == name());
}

void HouseItme::Refresh() {
    // While isfreeall is set nothing is read or drawn. Start clears the flag without refreshing,
    // so the entry fills at the next enable or Refresh call.
    if (isfreeall) return;
    online::Server& server = online::Server::Ensure();
    EntryState state = RefreshEntry(name(), server.isyaunban);
    WeaponHP = state.weaponHP;
    if (!state.owned) {
        gameObject()->SetActive(false);
    } else if (state.forged) {
        engine::LogInfo("服务器无武器MD5：" + name());
        server.StartCoroutine(server.adSike_Weapon());
    }
    SetText(WeaponNameText, name());
    SetPicture(Icon, "ItemIcon_" + name());
    ShowBadges();
    if (Type == HouseItmeType::Player && engine::Prefs::GetString(rec::kFrontPlayer) == name()) {
        ShowSelection();
        if (House* h = house()) SetText(h->PlayerNameText, name());
    }
    DropIfUsedUp(name());
}

// GP and RZ are hidden first, because an entry with both flags or neither shows no price badge
// unless it is VVIP. VVIP is tested before the others and borrows the RZ badge. The count of
// remaining uses is hidden for a permanent RZ item, and GP-only entries show the bar instead.
void HouseItme::ShowBadges() {
    auto background = [&](size_t i) {
        if (i < BackGroundSPR.size()) SetPicture(BackGroundImage, BackGroundSPR[i]);
    };
    bool permanent = WeaponHP == rec::kPermanent;
    Show(GP, false);
    Show(RZ, false);
    Show(VVIP, isVVIP);
    Show(RepairButton, isGP && !isVVIP);
    auto uses = [&](bool shown) {
        SetText(WeaponHPText, "剩余次数：" + save::IntText(WeaponHP));
        if (auto* t = WeaponHPText.get()) t->gameObject()->SetActive(shown);
    };
    bool bar = false;
    if (isVVIP) {
        Show(RZ, true);
        uses(!(permanent && isRZ));
    } else if (isGP && !isRZ) {
        background(0);
        Show(GP, true);
        uses(false);
        bar = true;
        if (auto* b = WeaponHPUI.get()) b->fillAmount = static_cast<float>(WeaponHP) * kBarPerPoint;
    } else if (isRZ && !isGP) {
        background(1);
        Show(RZ, true);
        uses(!permanent);
    } else {
        uses(false);
    }
    // On model entries WeaponHPUI is the selection mark, so switching it here would undo what
    // ShowSelection set.
    if (Type != HouseItmeType::Player)
        if (auto* b = WeaponHPUI.get()) b->gameObject()->SetActive(bar);
}

void HouseItme::Click() {
    online::Server& server = online::Server::Ensure();
    if (!MayEquip(name(), server.SortStr)) return;
    // ShowSelection below compares with the stored choice, so the choice has to be saved first.
    Equip(Type, name());
    House* h = house();
    if (h) h->ShowBag(engine::Prefs::GetInt(rec::kFrontBag));
    if (Type != HouseItmeType::Player || !h) return;
    SetText(h->PlayerNameText, name());
    ShowSelection();
    h->CreatorPlayerMode(name());
}

void HouseItme::DestroyWeapon() {
    rec::RemoveItem(name());
    gameObject()->SetActive(false);
    if (House* h = house()) h->ShowMessage(std::string(kDestroyed));
}

void HouseItme::GPRepairWeapon() {
    if (!isGP) return;
    // Works from the WeaponHP read at the last Refresh. The cached value and the bar change only
    // on Repaired; other results at most show a message.
    RepairOutcome outcome = RepairStored(name(), WeaponHP);
    House* h = house();
    if (outcome.result == RepairResult::Repaired) {
        WeaponHP = kFullDurability;
        if (auto* b = WeaponHPUI.get()) b->fillAmount = 1.0f;
        if (h) h->UserItmeUpdate();
    }
    std::string_view message = RepairMessage(outcome.result);
    if (h && !message.empty()) h->ShowMessage(std::string(message));
}

void HouseItme::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    engine::GameObject* self = gameObject();
    isfreeall = engine::ReadBool(f, "isfreeall", isfreeall);
    if (const nlohmann::json* t = engine::FindField(f, "Type"); t && t->is_string()) {
        if (auto type = ParseItemType(t->get<std::string>()))
            Type = *type;
        else
            engine::ReportFieldError("must be Main, Minor, Melee, Grenade, Player or Tool");
    }
    PlayerType = engine::ReadString(f, "PlayerType", PlayerType);
    isGP = engine::ReadBool(f, "isGP", isGP);
    isRZ = engine::ReadBool(f, "isRZ", isRZ);
    isVVIP = engine::ReadBool(f, "isVVIP", isVVIP);
    ReadObject(f, "GP", ctx, self, GP);
    ReadObject(f, "RZ", ctx, self, RZ);
    ReadObject(f, "VVIP", ctx, self, VVIP);
    engine::ReadReference(f, "WeaponHPText", ctx, self, WeaponHPText);
    engine::ReadReference(f, "WeaponNameText", ctx, self, WeaponNameText);
    engine::ReadReference(f, "BackGroundImage", ctx, self, BackGroundImage);
    if (engine::FindField(f, "BackGroundSPR")) BackGroundSPR = ReadTextList(f, "BackGroundSPR");
    engine::ReadReference(f, "WeaponHPUI", ctx, self, WeaponHPUI);
    engine::ReadReference(f, "Icon", ctx, self, Icon);
    ReadObject(f, "RepairButton", ctx, self, RepairButton);
}

// Covers the same nine handles that Deserialize reads. A handle added there needs a line here too,
// or a cloned entry would keep pointing at the source entry's children.
void HouseItme::RemapReferences(const engine::CloneMap& map) {
    map.Remap(GP);
    map.Remap(RZ);
    map.Remap(VVIP);
    map.Remap(WeaponHPText);
    map.Remap(WeaponNameText);
    map.Remap(BackGroundImage);
    map.Remap(WeaponHPUI);
    map.Remap(Icon);
    map.Remap(RepairButton);
}

}  // namespace frontend
