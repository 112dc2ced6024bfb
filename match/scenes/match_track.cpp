/*
 * Samples the soldiers of the running match at a fixed interval and turns the samples into JSON on
 * request. Update asks TrackOf for each soldier's track and appends to it; Report only reads what
 * has been gathered.
 */
#include "match/scenes/match_track.h"

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/time.h"
#include "match/player/player_move.h"
#include "match/session/game_stay.h"

namespace match {

// Matched by object and not by name, as names may repeat. Name, team and isPlayer are copied at
// first sight and not refreshed. The reference holds only until the next new track, since tracks_
// may reallocate.
MatchTrack::Track& MatchTrack::TrackOf(PlayerMove* soldier) {
    for (Track& t : tracks_)
        if (t.soldier.get() == soldier) return t;
    Track& t = tracks_.emplace_back();
    t.soldier = soldier;
    t.name = soldier->gameObject()->name();
    t.team = soldier->TeamName();
    t.isPlayer = soldier->isPlayer;
    return t;
}

void MatchTrack::Update() {
    sinceSample_ += engine::Time::deltaTime;
    if (sinceSample_ < kPeriod) return;
    // The overshoot is dropped, so samples are at least kPeriod apart.
    sinceSample_ = 0.0f;
    GameStay* game = GameStay::_this.get();
    if (!game) return;
    for (PlayerMove* s : game->Soldiers()) {
        std::vector<Sample>& samples = TrackOf(s).samples;
        samples.push_back({engine::Time::time, s->transform()->position(), s->HP >= 1});
        if (samples.size() > kSamples) samples.erase(samples.begin());
    }
}

nlohmann::json MatchTrack::Report() const {
    nlohmann::json out = nlohmann::json::array();
    for (const Track& t : tracks_) {
        nlohmann::json samples = nlohmann::json::array();
        for (const Sample& s : t.samples)
            samples.push_back({s.time, s.position.x, s.position.y, s.position.z, s.alive});
        out.push_back(
            {{"name", t.name}, {"team", t.team}, {"isPlayer", t.isPlayer}, {"samples", std::move(samples)}});
    }
    return out;
}

}  // namespace match
