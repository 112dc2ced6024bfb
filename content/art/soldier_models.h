#pragma once
// Soldiers assembled from primitives on a bone tree, one look per soldier model and team.
#include <string_view>

#include "content/art/model.h"

namespace art {

struct SoldierLook {
    engine::Color uniform, vest, helmet, skin, gloves, boots, hair, accent, team;
};

// The model's colours; `team` "GR" or "BL" sets the team marks (blue for GR, red for BL).
SoldierLook LookOf(std::string_view model, std::string_view team);
engine::Color TeamColor(std::string_view team);

// Unknown model names fall back to the look of "新斯沃特" and the gender guessed as Man.
SoldierModel BuildSoldierModel(std::string_view model, std::string_view team);

}  // namespace art
