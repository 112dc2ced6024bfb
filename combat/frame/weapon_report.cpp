/*
 * Turns the live state of the fight into JSON: a soldier's weapons and score, the visible rows of
 * the kill feed, and the grenades and pickups in the scene. The three reports are independent, can
 * be called in any order and assign to no game object. Most missing pieces become an empty string,
 * a zero or an empty array, so the keys stay the same for the reader.
 */
#include "combat/frame/weapon_report.h"

#include <nlohmann/json.hpp>

#include "combat/frame/frame_hud.h"
#include "combat/frame/weapon_frame.h"
#include "combat/pool/pooled_items.h"
#include "combat/thrown/grenade.h"
#include "combat/thrown/pickup.h"
#include "engine/core/scene.h"

namespace combat {

namespace {

nlohmann::json Position(const engine::Vector3& p) {
    return nlohmann::json::array({p.x, p.y, p.z});
}

// The default branch covers the plain grenade and any unknown value, so the result is never null.
// The names are the ones the weapon data uses for "GrenadeType".
const char* TypeName(Grenade::Grenadetype type) {
    switch (type) {
        case Grenade::Grenadetype::Flashbang:
            return "Flashbang";
        case Grenade::Grenadetype::Smoke:
            return "Smoke";
        default:
            return "Grenade";
    }
}

// The count is the magazine of the grenade model, whichever weapon is in hand. An empty loadout
// name gives 0 before any model is looked up.
std::int32_t GrenadesLeft(const WeaponFrame& frame) {
    if (frame.FrontBagGrenade.empty()) return 0;
    const engine::GameObject* model = frame.ModelOf(WeaponFrame::kGrenade);
    const WeaponItme* item = model ? model->GetComponent<WeaponItme>() : nullptr;
    return item ? item->MaimAmmo : 0;
}

}  // namespace

// A soldier without a weapon frame yields JSON null instead of an object, so callers must test for
// it before reading keys.
nlohmann::json WeaponReport(Soldier& soldier) {
    WeaponFrame* frame = soldier.WeaponFrameOf();
    if (!frame) return nullptr;
    nlohmann::json j;
    // Has four entries in the order main, minor, melee, grenade; an empty slot stays as an empty
    // string, so positions do not shift.
    j["loadout"] = {frame->FrontBagMain, frame->FrontBagMinor, frame->FrontBagMelee, frame->FrontBagGrenade};
    j["bag"] = frame->BAG ? frame->BAG->FrontBAG : 0;
    // A braced list whose items are all pairs starting with a string becomes a JSON object; the
    // four plain strings of the loadout become an array.
    j["inHand"] = {{"name", frame->FrontWeaponName}, {"WeaponType", frame->WeaponType}};
    const WeaponItme* item = frame->WeaponItme.get();
    j["magazine"] = item ? item->MaimAmmo : 0;
    j["reserve"] = item ? item->MinorAmmo : 0;
    j["grenades"] = GrenadesLeft(*frame);
    j["kills"] = soldier.KillNumber;
    j["deaths"] = soldier.DeathNumber;
    // The streak is the frame's KillNumber, a different counter from the soldier's field of the
    // same name reported as kills.
    j["streak"] = frame->KillNumber;
    return j;
}

// Without a feed the result is an empty array, not null. Rows follow the order of the feed's
// children.
nlohmann::json KillFeedReport(engine::Transform* hudRoot) {
    nlohmann::json rows = nlohmann::json::array();
    engine::GameObject* feed = FindKillFeed(hudRoot);
    if (!feed) return rows;
    for (engine::Transform* child : feed->transform()->children()) {
        const KillRecord* row = child->gameObject()->GetComponent<KillRecord>();
        // Children that are not kill rows, and rows switched off, are skipped, so only active rows
        // are reported.
        if (!row || !child->gameObject()->activeSelf()) continue;
        nlohmann::json r;
        r["killer"] = row->Text_0 ? row->Text_0->text : "";
        r["victim"] = row->Text_1 ? row->Text_1->text : "";
        // Headshot is read from the row's Hand object: true only when it exists and is switched
        // on.
        r["headshot"] = row->Hand && row->Hand->activeSelf();
        r["weapon"] =
            row->WeaponUpImage && row->WeaponUpImage->sprite ? row->WeaponUpImage->sprite->name : "";
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace combat

namespace combat {

nlohmann::json ThrownReport(const engine::Scene& scene) {
    nlohmann::json grenades = nlohmann::json::array();
    for (const Grenade* g : scene.FindObjectsOfType<Grenade>()) {
        // The thrower may no longer exist while its grenade does; the name is then reported as an
        // empty string.
        const engine::GameObject* thrower = g->ShotPlayer.get();
        grenades.push_back({{"name", g->gameObject()->name()},
                            {"type", TypeName(g->Type)},
                            {"position", Position(g->transform()->position())},
                            {"armed", g->isStrat},
                            {"time", g->GrenadeTime},
                            {"thrower", thrower ? thrower->name() : ""}});
    }
    nlohmann::json pickups = nlohmann::json::array();
    for (const WeaponQV* p : scene.FindObjectsOfType<WeaponQV>())
        pickups.push_back({{"weapon", p->WeaponName},
                           {"position", Position(p->transform()->position())},
                           {"landed", p->isStart},
                           {"magazine", p->MainAmmo},
                           {"reserve", p->MinorAmmo}});
    return {{"grenades", std::move(grenades)}, {"pickups", std::move(pickups)}};
}

}  // namespace combat
