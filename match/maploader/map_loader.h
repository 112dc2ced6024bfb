#pragma once
// Reading map files (content/maps/*.json, format in content/maps/README.md). A file that is
// not a well-formed map gives a clear error naming the offending field, never a crash.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "match/maploader/map_data.h"

namespace match {

// Parses the text of a map file. On failure `map` is left untouched and `error` says why.
bool ParseMap(std::string_view text, MapData& map, std::string& error);

// Reads and parses a map file. Every error names the file; a folder, a device or a file
// of more than 16 MiB is refused unread.
bool LoadMapFile(const std::filesystem::path& file, MapData& map, std::string& error);

// The map files of a folder (every *.json), in name order.
std::vector<std::filesystem::path> ListMapFiles(const std::filesystem::path& folder);

}  // namespace match
