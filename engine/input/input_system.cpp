/*
 * Ties the shared input state to the engine's frames: constructing the system resets it, and each
 * BeginFrame applies one frame.
 */
#include "engine/input/input_system.h"

#include "engine/input/input.h"

namespace engine::input {

InputSystem::InputSystem() {
    Input::state().Reset();
}

void InputSystem::BeginFrame() {
    Input::state().ApplyFrame();
}

void InstallCore() {
    if (!Engine::Get().GetSystem<InputSystem>())
        Engine::Get().AddSystem(std::make_unique<InputSystem>(), kInputPriority);
}

}  // namespace engine::input
