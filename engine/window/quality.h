#pragma once
// Quality levels 0..5 (the options' drop-down). Each level fixes how the renderer spends its time:
//
//   level  name         render scale  MSAA  image effects  point lights  mipmaps
//   0      Fastest      0.5           off   off            0             no
//   1      Fast         0.75          off   off            1             no
//   2      Simple       1.0           off   off            2             yes
//   3      Good         1.0           off   on             4             yes
//   4      Beautiful    1.0           2x    on             4             yes
//   5      Fantastic    1.0           4x    on             4             yes
//
// Render scale: the 3D cameras draw at this fraction of the screen size and are upscaled.
// Image effects: whether the camera effects (colour curves, vignette, bloom) run at all when
// switched on. The renderer reads the current level every frame.
#include <string>

namespace engine {

struct Quality {
    int level = 5;
    std::string name;
    float renderScale = 1.0f;
    int msaaSamples = 0;  // 0, 2 or 4
    bool imageEffects = true;
    int maxPointLights = 4;  // at most kMaxPointLights
    bool mipmaps = true;

    static constexpr int kLevels = 6;
    static constexpr int kMaxPointLights = 4;
    // The settings of a level; out-of-range levels are clamped.
    static Quality ForLevel(int level);
};

class QualitySettings {
  public:
    static int GetQualityLevel();
    // Clamps to 0..5.
    static void SetQualityLevel(int level);
    static const Quality& current();
    static std::string LevelName(int level);
};

}  // namespace engine
