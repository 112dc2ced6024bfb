// A map file of any content; what parses is also turned into navigation geometry, whose
// indices must all name vertices.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "match/maploader/map_geometry.h"
#include "match/maploader/map_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    match::MapData map;
    std::string error;
    if (!match::ParseMap(text, map, error)) return 0;
    const engine::nav::TriangleSoup soup = match::NavGeometry(map);
    for (std::uint32_t i : soup.indices) {
        if (i >= soup.vertices.size()) __builtin_trap();
    }
    return 0;
}
