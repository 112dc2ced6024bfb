#pragma once
// Where every soldier of the match has been: its position every few seconds, for the run report
// (whether bots roam the whole map and whether any stands stuck).
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace match {

class MatchTrack final : public engine::ComponentT<MatchTrack> {
  public:
    static constexpr float kPeriod = 5.0f;
    // Samples kept per soldier, the newest.
    static constexpr size_t kSamples = 200;

    struct Sample {
        float time;
        engine::Vector3 position;
        bool alive;
    };

    void Update() override;
    // {soldier name: [[time, x, y, z, alive], ...]}
    nlohmann::json Report() const;

  private:
    float sinceSample_ = kPeriod;
    std::map<std::string, std::vector<Sample>> tracks_;
};

}  // namespace match
