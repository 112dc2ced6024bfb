#pragma once
// The in-match help notice. Showing it marks the match as played with assists (the debug panel
// shows it when it opens): the service session's `GameisFZ` is set and stays set until the lobby
// starts again.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace settings {

class HelpInGame final : public engine::ComponentT<HelpInGame> {
  public:
    static inline engine::Handle<HelpInGame> _this;

    void Awake() override;
    void OnDestroy() override;

    void ShowHelp(const std::string& s);
    void CloseHelp();

  private:
    engine::ui::Text* HelpText() const;
};

}  // namespace settings
