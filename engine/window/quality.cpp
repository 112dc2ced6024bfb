/*
 * Holds the table of quality levels and the one setting in force for the whole program.
 * SetQualityLevel overwrites that setting in place, so a reference from current() shows the new
 * values afterwards.
 */
#include "engine/window/quality.h"

#include <algorithm>

namespace engine {

namespace {
Quality& Current() {
    static Quality q = Quality::ForLevel(5);
    return q;
}
}  // namespace

Quality Quality::ForLevel(int level) {
    struct Row {
        const char* name;
        float scale;
        int msaa;
        bool effects;
        int lights;
        bool mipmaps;
    };
    // The index is the level, so the order matters. There must be kLevels rows: a missing one
    // would have a null name, which std::string cannot take.
    static const Row rows[kLevels] = {
        {"Fastest", 0.5f, 0, false, 0, false}, {"Fast", 0.75f, 0, false, 1, false},
        {"Simple", 1.0f, 0, false, 2, true},   {"Good", 1.0f, 0, true, 4, true},
        {"Beautiful", 1.0f, 2, true, 4, true}, {"Fantastic", 1.0f, 4, true, 4, true},
    };
    // The clamped value is also what gets stored: 9 is kept as 5 and -1 as 0.
    level = std::clamp(level, 0, kLevels - 1);
    const Row& r = rows[level];
    Quality q;
    q.level = level;
    q.name = r.name;
    q.renderScale = r.scale;
    q.msaaSamples = r.msaa;
    q.imageEffects = r.effects;
    q.maxPointLights = r.lights;
    q.mipmaps = r.mipmaps;
    return q;
}

int QualitySettings::GetQualityLevel() {
    return Current().level;
}

void QualitySettings::SetQualityLevel(int level) {
    Current() = Quality::ForLevel(level);
}

const Quality& QualitySettings::current() {
    return Current();
}

std::string QualitySettings::LevelName(int level) {
    return Quality::ForLevel(level).name;
}

}  // namespace engine
