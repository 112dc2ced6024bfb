#pragma once
// Which keys, mouse buttons and gamepad controls stand in for the touch controls. Touch buttons
// find their entry by their binding name (the object's name unless set); the movement joystick
// takes the four movement keys and the left stick; look pads take relative mouse motion and the
// right stick. The default table is documented in docs/input-scripts.md.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/keycode.h"

namespace engine::touch {

using input::GamepadAxis;
using input::GamepadButton;
using input::KeyCode;

struct ButtonBinding {
    std::vector<KeyCode> keys;
    std::vector<GamepadButton> padButtons;
    std::vector<GamepadAxis> padTriggers;  // pressed beyond half way
    bool mouseLeft = false;                // while the cursor is locked (mouse look)
};

class Bindings {
  public:
    static Bindings& Get();

    // The entry for a touch button, or null.
    const ButtonBinding* ForButton(std::string_view name) const;
    // Moves on whenever the button table changes (a looked-up entry stays valid until then).
    uint64_t version() const { return version_; }
    void Bind(const std::string& name, ButtonBinding binding);
    void Unbind(std::string_view name);
    // Back to the default table.
    void ResetDefaults();

    // Movement keys (each direction: the first key or the second).
    KeyCode up = KeyCode::W, down = KeyCode::S, left = KeyCode::A, right = KeyCode::D;
    KeyCode upAlt = KeyCode::UpArrow, downAlt = KeyCode::DownArrow, leftAlt = KeyCode::LeftArrow,
            rightAlt = KeyCode::RightArrow;
    float stickDeadZone = 0.15f;  // gamepad sticks below this count as centred
    float triggerThreshold = 0.5f;

    const std::map<std::string, ButtonBinding, std::less<>>& buttons() const { return buttons_; }

  private:
    Bindings();
    std::map<std::string, ButtonBinding, std::less<>> buttons_;
    uint64_t version_ = 0;
};

}  // namespace engine::touch
