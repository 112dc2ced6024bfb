/*
 * Tracks how many soldiers of each team are left in a bomb round and mirrors the counts in two
 * icon rows. StartUp resets counts and icons from the stored settings; GRUpdateUI and BLUpdateUI
 * take one soldier off and report the winner to the session when a team runs out. Rows are ordered
 * by the user's side, counts by team name, and RowOf translates between them.
 */
#include "match/session/blast_up_number.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "combat/seam/scene_fields.h"
#include "engine/core/gameobject.h"
#include "engine/prefs/prefs.h"
#include "match/session/bot_count.h"
#include "match/session/game_stay.h"
#include "save/records.h"

namespace match {

namespace rec = save::records;

// With the user on BL, RowOf(false) compares false with false and gives UIList01, the user's row;
// RowOf(true) gives UIList02.
std::array<engine::Handle<engine::ui::Image>, BlastUpNumber::kSlots + 1>& BlastUpNumber::RowOf(bool gr) {
    const bool userOnGR = User == rec::kTeamGR;
    return gr == userOnGR ? UIList01 : UIList02;
}

void BlastUpNumber::StartUp() {
    User = engine::Prefs::GetString(rec::kMyTeam);
    // Outside bomb mode the panel is hidden, yet the counts below are still set.
    if (engine::Prefs::GetString(rec::kGameMode) != rec::kModeBomb) gameObject()->SetActive(false);
    for (int i = 1; i <= kSlots; ++i) {
        for (auto* row : {&UIList01, &UIList02})
            if (engine::ui::Image* img = (*row)[static_cast<size_t>(i)].get()) img->sprite = UINo;
    }
    const bool userOnGR = User == rec::kTeamGR;
    // The stored numbers cover bots only, so the user's team gets one more. A stored 9 becomes 7,
    // and with the user 8, which just fills the row.
    GRNumber = std::clamp(engine::Prefs::GetInt(rec::kGRNumber), 0, kMaxBotsPerTeam) + (userOnGR ? 1 : 0);
    BLNumber = std::clamp(engine::Prefs::GetInt(rec::kBLNumber), 0, kMaxBotsPerTeam) + (userOnGR ? 0 : 1);
    const std::int32_t userCount = userOnGR ? GRNumber : BLNumber;
    const std::int32_t otherCount = userOnGR ? BLNumber : GRNumber;
    for (int i = 1; i <= kSlots; ++i) {
        if (engine::ui::Image* img = UIList01[static_cast<size_t>(i)].get()) {
            img->sprite = userOnGR ? GRSpr : BLSpr;
            img->gameObject()->SetActive(i <= userCount);
        }
        if (engine::ui::Image* img = UIList02[static_cast<size_t>(i)].get()) {
            img->sprite = userOnGR ? BLSpr : GRSpr;
            img->gameObject()->SetActive(i <= otherCount);
        }
    }
}

void BlastUpNumber::GRUpdateUI() {
    auto& row = RowOf(true);
    // The icon is cleared before the count drops: at 5 left, slot 5 is blanked and 4 remain. The
    // range test keeps the index inside the row if deaths are reported after the count has reached
    // 0.
    if (GRNumber >= 1 && GRNumber <= kSlots)
        if (engine::ui::Image* img = row[static_cast<size_t>(GRNumber)].get()) img->sprite = UINo;
    --GRNumber;
    if (GRNumber <= 0)
        if (GameStay* game = mainGame.get()) game->BPEnd(std::string(rec::kTeamBL));
}

void BlastUpNumber::BLUpdateUI() {
    auto& row = RowOf(false);
    if (BLNumber >= 1 && BLNumber <= kSlots)
        if (engine::ui::Image* img = row[static_cast<size_t>(BLNumber)].get()) img->sprite = UINo;
    --BLNumber;
    if (BLNumber <= 0)
        if (GameStay* game = mainGame.get()) game->BPEnd(std::string(rec::kTeamGR));
}

void BlastUpNumber::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    for (auto [key, row] : {std::pair{"UIList01", &UIList01}, std::pair{"UIList02", &UIList02}}) {
        std::vector<engine::Handle<engine::ui::Image>> list;
        combat::fields::ReadComponents(f, key, ctx, gameObject(), list);
        // Surplus entries in the scene data are ignored, and a short list leaves the remaining
        // slots empty.
        for (size_t i = 0; i < list.size() && i < row->size(); ++i) (*row)[i] = list[i];
    }
    combat::fields::ReadSprite(f, "GRSpr", GRSpr);
    combat::fields::ReadSprite(f, "BLSpr", BLSpr);
    combat::fields::ReadSprite(f, "UINo", UINo);
}

void BlastUpNumber::RemapReferences(const engine::CloneMap& map) {
    map.Remap(mainGame);
    for (auto& h : UIList01) map.Remap(h);
    for (auto& h : UIList02) map.Remap(h);
}

}  // namespace match
