#include "match/scenes/match_track.h"

#include <nlohmann/json.hpp>

#include "engine/core/gameobject.h"
#include "engine/core/time.h"
#include "match/player/player_move.h"
#include "match/session/game_stay.h"

namespace match {

void MatchTrack::Update() {
    sinceSample_ += engine::Time::deltaTime;
    if (sinceSample_ < kPeriod) return;
    sinceSample_ = 0.0f;
    GameStay* game = GameStay::_this.get();
    if (!game) return;
    for (PlayerMove* s : game->Soldiers()) {
        std::vector<Sample>& track = tracks_[s->gameObject()->name()];
        track.push_back({engine::Time::time, s->transform()->position(), s->HP >= 1});
        if (track.size() > kSamples) track.erase(track.begin());
    }
}

nlohmann::json MatchTrack::Report() const {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, track] : tracks_) {
        nlohmann::json samples = nlohmann::json::array();
        for (const Sample& s : track)
            samples.push_back({s.time, s.position.x, s.position.y, s.position.z, s.alive});
        out[name] = std::move(samples);
    }
    return out;
}

}  // namespace match
