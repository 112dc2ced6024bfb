#pragma once
// The bomb-mode counter panel ("BPUpMuber" of the in-match interface): living soldiers of each
// team as a row of up to eight icons; the last death of a team gives the round to the other.
#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace match {

class GameStay;

class BlastUpNumber final : public engine::ComponentT<BlastUpNumber> {
  public:
    static constexpr int kSlots = 8;

    engine::Handle<GameStay> mainGame;
    // Icon rows of the user's team and of the other team; slots 1 to 8 are used.
    std::array<engine::Handle<engine::ui::Image>, kSlots + 1> UIList01, UIList02;
    engine::ui::SpriteRef GRSpr, BLSpr, UINo;
    std::string User;
    std::int32_t GRNumber = 0;
    std::int32_t BLNumber = 0;

    void Start() override { StartUp(); }
    // Counts both teams and shows their icons (at the start and at every round restart).
    void StartUp();
    // A soldier of GR, of BL, has died.
    void GRUpdateUI();
    void BLUpdateUI();

    // Fields: "UIList01", "UIList02" (lists of image paths, element 0 unused), "GRSpr", "BLSpr",
    // "UINo" (sprite names).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    std::array<engine::Handle<engine::ui::Image>, kSlots + 1>& RowOf(bool gr);
};

}  // namespace match
