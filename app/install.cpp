#include "app/install.h"

#include <memory>

#include "engine/anim/anim_system.h"
#include "engine/audio/audio_system.h"
#include "engine/config/paths.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/nav/nav_system.h"
#include "engine/render/components.h"
#include "platform/device/desktop_device.h"

namespace skirmish {

namespace {

// Ages the desktop toasts once per frame, whatever scene is running.
class ToastClock : public engine::System {
public:
    void EndFrame() override { platform::Desktop().Tick(engine::Time::unscaledDeltaTime); }
};

}  // namespace

void InstallGame(const engine::app::Options& options) {
    using engine::audio::AudioSystem;
    using engine::audio::DeviceKind;
    AudioSystem::Install(options.headless ? DeviceKind::Null : DeviceKind::Auto);
    AudioSystem::Get().LoadVoices(engine::config::ContentDir() / "audio" / "voice_lines.json", {});
    engine::Engine::Get().AddSystem(std::make_unique<ToastClock>(), 200);
    engine::render::RegisterComponents();
    engine::anim::Install();
    engine::nav::Install();
}

void SetupRun(const engine::app::Options& /*options*/) {}

}  // namespace skirmish
