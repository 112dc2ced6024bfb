#pragma once
// Reads a whole file that comes from outside (settings, bundles, maps, caches) with a size
// limit: folders, devices, pipes and sockets are refused before anything is read, and a
// file that is or grows larger than the limit is refused instead of read on and on.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// The file's bytes, or nullopt with `error` saying why, always naming the file:
// "<path>: no such file", "<path>: is a folder, not a file",
// "<path>: is not a regular file", "<path>: is larger than <limit> bytes",
// "<path>: cannot be read (<reason>)".
std::optional<std::string> ReadFileBounded(const std::filesystem::path& path, std::size_t maxBytes,
                                           std::string& error);

}  // namespace engine
