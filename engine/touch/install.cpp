/*
 * Registers the three touch components, installs the interface kit and adds the controls system
 * only if the engine has none, so repeated calls never step controls twice.
 */
#include "engine/touch/install.h"

#include "engine/core/registry.h"
#include "engine/touch/touch_controls.h"
#include "engine/ui/install.h"

namespace engine::touch {

void Install() {
    ComponentRegistry& reg = ComponentRegistry::Get();
    reg.Register<Joystick>("Joystick");
    reg.Register<TouchPad>("TouchPad");
    reg.Register<TouchButton>("TouchButton");
    ui::Install();
    if (!Engine::Get().GetSystem<ControlsSystem>())
        Engine::Get().AddSystem(std::make_unique<ControlsSystem>(), kControlsPriority);
}

}  // namespace engine::touch
