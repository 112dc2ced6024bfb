#pragma once
// The soldier's clip library: voice lines named gender + line + team ("Man" + "Round_End_Win_" +
// "GR") and the footstep sets.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace match {

class PlayerSound final : public engine::ComponentT<PlayerSound> {
  public:
    std::vector<engine::audio::ClipPtr> ALLClip;
    std::vector<engine::audio::ClipPtr> FootClip_Metal;
    std::vector<engine::audio::ClipPtr> FootClip_ysc;

    // Without authored clips the library takes the game's voice lines and footstep sets.
    void Awake() override;
    // The first clip of ALLClip named PlayerGender + ClipName + Tame, or null.
    engine::audio::ClipPtr FindPlayerClip(std::string_view PlayerGender, std::string_view ClipName,
                                          std::string_view Tame) const;

    // Fields: "ALLClip", "FootClip_Metal", "FootClip_ysc" (lists of clip names).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
};

}  // namespace match
