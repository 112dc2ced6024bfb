#pragma once
// Where every soldier of the match has been: its position every few seconds, for the run report
// (whether bots roam the whole map and whether any stands stuck).
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace match {

class PlayerMove;

class MatchTrack final : public engine::ComponentT<MatchTrack> {
  public:
    static constexpr float kPeriod = 5.0f;
    // Samples kept per soldier, the newest.
    static constexpr size_t kSamples = 200;

    void Update() override;
    // [{"name", "team", "isPlayer", "samples": [[time, x, y, z, alive], ...]}, ...], one entry a
    // soldier (bot names may repeat within a match).
    nlohmann::json Report() const;

  private:
    struct Sample {
        float time;
        engine::Vector3 position;
        bool alive;
    };
    struct Track {
        engine::Handle<PlayerMove> soldier;
        std::string name, team;
        bool isPlayer = false;
        std::vector<Sample> samples;
    };
    Track& TrackOf(PlayerMove* soldier);

    float sinceSample_ = kPeriod;
    std::vector<Track> tracks_;
};

}  // namespace match
