/*
 * Holds the process-wide table from touch button names to keys, mouse and gamepad controls.
 * Changes to the button table raise a version number, by which a TouchButton knows that its cached
 * entry pointer must be looked up again.
 */
#include "engine/touch/bindings.h"

namespace engine::touch {

Bindings& Bindings::Get() {
    static Bindings b;
    return b;
}

Bindings::Bindings() {
    ResetDefaults();
}

const ButtonBinding* Bindings::ForButton(std::string_view name) const {
    auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : &it->second;
}

void Bindings::Bind(const std::string& name, ButtonBinding binding) {
    buttons_[name] = std::move(binding);
    ++version_;
}

// Raises the version even when the name had no entry, which costs the buttons just one extra
// lookup.
void Bindings::Unbind(std::string_view name) {
    auto it = buttons_.find(name);
    if (it != buttons_.end()) buttons_.erase(it);
    ++version_;
}

// Also runs from the constructor, so the table is filled before Get first returns it. It restores
// the movement keys and thresholds too; those are plain fields read at each use and need no
// version.
void Bindings::ResetDefaults() {
    using K = KeyCode;
    using P = GamepadButton;
    buttons_.clear();
    ++version_;
    buttons_["FireButton"] = {{}, {}, {GamepadAxis::RightTrigger, GamepadAxis::LeftTrigger}, true};
    buttons_["ReloadButton"] = {{K::R}, {P::X}, {}, false};
    buttons_["JumpButton"] = {{K::Space}, {P::A}, {}, false};
    buttons_["SquatButton"] = {{K::C, K::LeftControl}, {P::B}, {}, false};
    buttons_["SelectMainButton"] = {{K::Alpha1}, {P::DpadUp}, {}, false};
    buttons_["SelectMinorButton"] = {{K::Alpha2}, {P::DpadRight}, {}, false};
    buttons_["SelectMeleeButton"] = {{K::Alpha3}, {P::DpadDown, P::LeftShoulder}, {}, false};
    buttons_["SelectGrenadeButton"] = {{K::Alpha4}, {P::DpadLeft}, {}, false};
    buttons_["FastSelectButton"] = {{K::Q}, {P::RightShoulder}, {}, false};
    buttons_["GiveUpButton"] = {{K::G}, {P::Back}, {}, false};
    buttons_["MeleeType"] = {{K::F}, {P::Y}, {}, false};
    buttons_["PaintButton"] = {{K::T, K::E}, {}, {}, false};
    up = K::W;
    down = K::S;
    left = K::A;
    right = K::D;
    upAlt = K::UpArrow;
    downAlt = K::DownArrow;
    leftAlt = K::LeftArrow;
    rightAlt = K::RightArrow;
    stickDeadZone = 0.15f;
    triggerThreshold = 0.5f;
}

}  // namespace engine::touch
