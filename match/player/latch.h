#pragma once
// A one-shot latch: a byte that counts up while its condition holds, stops at a ceiling instead
// of wrapping, and fires on the frame it becomes 1. The owner sets it back to 0 when the
// condition ends.
#include <cstdint>

namespace match {

// Counts `latch` up (while it is at most `ceiling`); true on the frame it becomes 1.
inline bool Fires(std::uint8_t& latch, std::uint8_t ceiling) {
    if (latch > ceiling) return false;
    ++latch;
    return latch == 1;
}

}  // namespace match
