#pragma once
// Detour takes a serialised tile on trust: every count, offset and index in it is used as
// it stands. Data that did not just come out of our own builder (the cache) goes through
// this check first.
#include <cstddef>
#include <string>

namespace engine::nav::detail {

// What is wrong with the tile data, empty when Detour can use it safely.
std::string CheckTileData(const unsigned char* data, std::size_t size);

}  // namespace engine::nav::detail
