#pragma once
// The frame hook that applies the queued input at the start of every frame, and where the input's
// systems run within BeginFrame (lower runs first; whatever reads the input runs after kInputPriority).
#include "engine/core/engine.h"

namespace engine::input {

inline constexpr int kScriptPriority = -300;  // input scripts push their due events
inline constexpr int kInputPriority = -200;   // the queue is applied
inline constexpr int kRecordPriority = -199;  // a recording writes what was applied

class InputSystem final : public System {
  public:
    // A new engine starts with a clean input state.
    InputSystem();
    void BeginFrame() override;
};

// Adds the InputSystem to the engine unless it is there already.
void InstallCore();

}  // namespace engine::input
