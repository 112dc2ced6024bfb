/*
 * Keeps clips in a map sorted by name, which serves both exact lookup and prefix ranges.
 */
#include "engine/audio/clip_library.h"

#include "engine/audio/synth/effects.h"

namespace engine::audio {

void ClipLibrary::Add(ClipPtr clip) {
    if (!clip) return;
    // The name is copied out so that the map's key does not depend on the clip being moved.
    std::string name = clip->Name();
    clips_.insert_or_assign(std::move(name), std::move(clip));
}

void ClipLibrary::AddAll(const std::vector<ClipPtr>& clips) {
    for (const ClipPtr& clip : clips) Add(clip);
}

ClipPtr ClipLibrary::Find(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

// Sorted names sharing a prefix are neighbours, so the scan stops at the first mismatch. Order is
// by character: "Foot_Metal_10" comes before "Foot_Metal_2". An empty prefix returns everything.
std::vector<ClipPtr> ClipLibrary::WithPrefix(std::string_view prefix) const {
    std::vector<ClipPtr> out;
    for (auto it = clips_.lower_bound(prefix); it != clips_.end() && it->first.starts_with(prefix); ++it)
        out.push_back(it->second);
    return out;
}

std::vector<std::string> ClipLibrary::Names() const {
    std::vector<std::string> names;
    names.reserve(clips_.size());
    for (const auto& [name, clip] : clips_) names.push_back(name);
    return names;
}

ClipLibrary ClipLibrary::WithEffects() {
    ClipLibrary library;
    library.AddAll(synth::MakeAllEffects());
    return library;
}

}  // namespace engine::audio
