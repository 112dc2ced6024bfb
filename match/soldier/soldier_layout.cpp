/*
 * Name checks and string joins over the layout constants; hit-box paths start at the soldier root
 * and run skeleton, bone, collider.
 */
#include "match/soldier/soldier_layout.h"

namespace soldier {

bool IsWomanModel(std::string_view model) {
    return model == "夜玫瑰" || model == "灵狐者" || model == "猎狐者" || model == "猎狐者-X";
}

std::string ModelTemplateName(std::string_view model, std::string_view team) {
    return std::string(model) + std::string(team) + "Model";
}

std::string HitBoxPath(const HitBoxLayout& box) {
    return std::string(kSkeleton) + "/" + box.bone + "/" + box.name;
}

}  // namespace soldier
