#pragma once
// A development scene component that tries a map delivered as a separate bundle file: when its
// scene starts it opens "Transportship_ren.rz" and, five seconds later, loads the scene
// "Transportship_ren" that the bundle provides.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/image.h"
#include "engine/core/task.h"

namespace match {

class meshTest final : public engine::ComponentT<meshTest> {
  public:
    engine::Image* targer = nullptr;
    std::vector<engine::Image*> texture2Ds;

    void Start() override { LoadMap(); }
    void LoadMap();
    engine::Task enumerator();

    // Where the bundle file is looked for: the setting "map.bundle_file", absolute or relative to
    // the data folder, the built content beside the executable, then the content folder.
    static std::vector<std::filesystem::path> BundleCandidates();
};

void RegisterBundleComponents();

}  // namespace match
