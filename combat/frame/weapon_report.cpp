#include "combat/frame/weapon_report.h"

#include <nlohmann/json.hpp>

#include "combat/frame/frame_hud.h"
#include "combat/frame/weapon_frame.h"
#include "combat/pool/pooled_items.h"

namespace combat {

nlohmann::json WeaponReport(Soldier& soldier) {
    WeaponFrame* frame = soldier.WeaponFrameOf();
    if (!frame) return nullptr;
    nlohmann::json j;
    j["loadout"] = {frame->FrontBagMain, frame->FrontBagMinor, frame->FrontBagMelee, frame->FrontBagGrenade};
    j["bag"] = frame->BAG ? frame->BAG->FrontBAG : 0;
    j["inHand"] = {{"name", frame->FrontWeaponName}, {"WeaponType", frame->WeaponType}};
    const WeaponItme* item = frame->WeaponItme.get();
    j["magazine"] = item ? item->MaimAmmo : 0;
    j["reserve"] = item ? item->MinorAmmo : 0;
    j["kills"] = soldier.KillNumber;
    j["deaths"] = soldier.DeathNumber;
    j["streak"] = frame->KillNumber;
    return j;
}

nlohmann::json KillFeedReport(engine::Transform* hudRoot) {
    nlohmann::json rows = nlohmann::json::array();
    engine::GameObject* feed = FindKillFeed(hudRoot);
    if (!feed) return rows;
    for (engine::Transform* child : feed->transform()->children()) {
        const KillRecord* row = child->gameObject()->GetComponent<KillRecord>();
        if (!row || !child->gameObject()->activeSelf()) continue;
        nlohmann::json r;
        r["killer"] = row->Text_0 ? row->Text_0->text : "";
        r["victim"] = row->Text_1 ? row->Text_1->text : "";
        r["headshot"] = row->Hand && row->Hand->activeSelf();
        r["weapon"] =
            row->WeaponUpImage && row->WeaponUpImage->sprite ? row->WeaponUpImage->sprite->name : "";
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace combat
