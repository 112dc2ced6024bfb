#pragma once
// Every clip the game can play, found by name: the synthesised effects and the voice lines.
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine::audio {

class ClipLibrary {
  public:
    // Adds a clip; a clip of the same name is replaced. Null clips are ignored.
    void Add(ClipPtr clip);
    void AddAll(const std::vector<ClipPtr>& clips);

    // Null when no clip has that name.
    ClipPtr Find(std::string_view name) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    // Every clip whose name starts with `prefix`, in name order ("Foot_Metal_" gives 0..7).
    std::vector<ClipPtr> WithPrefix(std::string_view prefix) const;

    size_t Size() const { return clips_.size(); }
    std::vector<std::string> Names() const;

    // A library holding every synthesised effect (a few hundred milliseconds at most).
    static ClipLibrary WithEffects();

  private:
    std::map<std::string, ClipPtr, std::less<>> clips_;
};

}  // namespace engine::audio
