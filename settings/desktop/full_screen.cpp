#include "settings/desktop/full_screen.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/window/screen.h"
#include "settings/options/stored_settings.h"

namespace settings {

namespace {

// Stores the window mode when it changes; the mode of the first frame is only taken as it is.
class FullScreenMemory final : public engine::System {
  public:
    void EndFrame() override {
        const bool now = engine::Screen::fullScreen();
        if (!seen_) {
            seen_ = true;
            last_ = now;
            return;
        }
        if (now == last_) return;
        last_ = now;
        engine::Prefs::SetString(kFullScreenRecord, now ? "True" : "False");
    }

  private:
    bool seen_ = false;
    bool last_ = false;
};

}  // namespace

bool StoredFullScreen() {
    return ParseSwitch(engine::Prefs::GetString(kFullScreenRecord)).value_or(false);
}

void InstallFullScreenMemory() {
    engine::Engine::Get().AddSystem(std::make_unique<FullScreenMemory>(), 210);
}

}  // namespace settings
