/*
 * Registers the touch controls by name, installs the interface, then adds the system that steps
 * the controls.
 */
#include "engine/input/install.h"

#include "engine/core/registry.h"
#include "engine/input/input_system.h"
#include "engine/input/touch_controls.h"
#include "engine/ui/install.h"

namespace engine::input {

void Install() {
    ComponentRegistry& reg = ComponentRegistry::Get();
    reg.Register<Joystick>("Joystick");
    reg.Register<TouchPad>("TouchPad");
    reg.Register<TouchButton>("TouchButton");
    ui::Install();
    // The lookup keeps a repeated call from adding a second one.
    if (!Engine::Get().GetSystem<ControlsSystem>())
        Engine::Get().AddSystem(std::make_unique<ControlsSystem>(), kControlsPriority);
}

}  // namespace engine::input
