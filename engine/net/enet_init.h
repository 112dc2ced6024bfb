#pragma once
// ENet's process-wide start-up, done once before the first host is made (not a public header).
namespace engine::net {

// Returns false when ENet could not start.
bool EnsureEnet();

}  // namespace engine::net
