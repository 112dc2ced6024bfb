// An asset bundle file of any content.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/bundle/bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto bundle = engine::AssetBundle::LoadFromMemory(bytes, error)) {
        // A bundle that loads must be able to find each scene path it lists; the trap makes the
        // fuzzer report an input that breaks this.
        for (const std::string& name : bundle->GetAllScenePaths()) {
            if (bundle->Find(name) == nullptr) __builtin_trap();
        }
    }
    return 0;
}
