#pragma once
// The teams, the voice genders and the physics layers with fixed meanings: one set of numbers
// for the weapons, the soldiers, the session, the maps and the soldier template. Nothing here
// includes anything of the game.
#include <cstdint>
#include <string_view>

namespace combat {

// A soldier's team; "GR" and "BL" are also the stored "MyTeam" values, the arguments of AddKill
// and parts of clip, resource and object names.
enum class Playercamp : std::uint8_t { BL = 0, GR = 1 };
// A soldier's voice gender; its name is the first part of every voice clip name.
enum class Playergender : std::uint8_t { Woman = 0, Man = 1 };

constexpr const char* CampName(Playercamp c) {
    return c == Playercamp::GR ? "GR" : "BL";
}
constexpr const char* GenderName(Playergender g) {
    return g == Playergender::Man ? "Man" : "Woman";
}
constexpr Playercamp OtherCamp(Playercamp c) {
    return c == Playercamp::GR ? Playercamp::BL : Playercamp::GR;
}

inline namespace layers {

inline constexpr int kFirstPersonLayer = 0;  // the level, and the user's own model in first person
inline constexpr int kTriggerLayer = 2;      // the map's trigger zones; no ray stops on them
inline constexpr int kFirstPersonWeaponLayer = 8;
inline constexpr int kModelLayer = 9;  // visible soldier models (and the outline box)
inline constexpr int kWallLayer = 10;  // thin walls: shots may be let through, the aim assist ignores them
inline constexpr int kMinimapMarkerLayer = 11;  // minimap marker sprites, seen by the marker camera
inline constexpr int kAimAssistLayer = 12;      // the soldiers' aim-assist target objects
inline constexpr int kHitLayerGR = 13;          // hit colliders of GR soldiers
inline constexpr int kHitLayerBL = 14;          // hit colliders of BL soldiers
inline constexpr int kSoldierLayer = 15;        // the soldier root and its plain children: in no shot,
                                                // probe or camera-stop mask
inline constexpr int kThrownLayer = 16;         // grenades and dropped weapons: they meet the level only
inline constexpr int kThrownTriggerLayer = 17;  // their blast, flash and pickup triggers: they meet hit
                                                // boxes only

constexpr int LayerBit(int layer) {
    return 1 << layer;
}

// The layer a team's hit colliders lie on, and the one its weapons aim at.
constexpr int HitLayerOf(Playercamp c) {
    return c == Playercamp::GR ? kHitLayerGR : kHitLayerBL;
}
constexpr int EnemyHitLayerOf(Playercamp c) {
    return HitLayerOf(OtherCamp(c));
}

}  // namespace layers

}  // namespace combat
