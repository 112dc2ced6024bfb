/*
 * Holds the soldier's sound clips and answers lookups by name. Awake fills whichever lists are
 * still empty from the audio system's library, and FindPlayerClip then searches only ALLClip, so a
 * clip missing from that list is not found even if the library has it.
 */
#include "match/assists/player_sound.h"

#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/audio/components.h"

namespace match {

void PlayerSound::Awake() {
    auto& library = engine::audio::AudioSystem::Get().clips();
    // Each list is tested on its own, so one authored list stays as it is while the other two are
    // filled.
    if (ALLClip.empty()) {
        for (const std::string& name : library.Names())
            if (name.rfind("Man", 0) == 0 || name.rfind("Woman", 0) == 0)
                ALLClip.push_back(library.Find(name));
    }
    // Ordinary ground, and the steel decks of the transport ships.
    if (FootClip_Metal.empty()) FootClip_Metal = library.WithPrefix("Foot_Plain_");
    if (FootClip_ysc.empty()) FootClip_ysc = library.WithPrefix("Foot_Metal_");
}

engine::audio::ClipPtr PlayerSound::FindPlayerClip(std::string_view PlayerGender, std::string_view ClipName,
                                                   std::string_view Tame) const {
    std::string wanted;
    wanted.append(PlayerGender).append(ClipName).append(Tame);
    // The match is exact and case-sensitive, and empty entries are skipped.
    for (const auto& clip : ALLClip)
        if (clip && clip->Name() == wanted) return clip;
    return nullptr;
}

void PlayerSound::Deserialize(const nlohmann::json& f, engine::SceneLoadContext&) {
    // A missing key leaves its list untouched; a present one replaces the whole list.
    if (f.contains("ALLClip")) ALLClip = engine::audio::ReadClips(f, "ALLClip");
    if (f.contains("FootClip_Metal")) FootClip_Metal = engine::audio::ReadClips(f, "FootClip_Metal");
    if (f.contains("FootClip_ysc")) FootClip_ysc = engine::audio::ReadClips(f, "FootClip_ysc");
}

}  // namespace match
