/*
 * Keeps a notice that hides itself on waking and appears when ShowHelp gives it a text, with a
 * static handle through which other code reaches it.
 */
#include "settings/assist/help_in_game.h"

#include "engine/core/gameobject.h"
#include "engine/core/transform.h"
#include "online/session/server.h"

namespace settings {

void HelpInGame::Awake() {
    _this = this;
    transform()->set_localPosition({7.0f, -15.3f, 0.0f});
    gameObject()->SetActive(false);
}

void HelpInGame::OnDestroy() {
    // Clears the handle only if it still points here, so destroying an older notice does not drop
    // a newer one.
    if (_this.get() == this) _this.reset();
}

// Null when the child or its text component is missing; ShowHelp then still opens the notice, with
// its text unchanged.
engine::ui::Text* HelpInGame::HelpText() const {
    engine::Transform* text = transform()->Find("HelpText");
    return text ? text->gameObject()->GetComponent<engine::ui::Text>() : nullptr;
}

void HelpInGame::ShowHelp(const std::string& s) {
    online::Server::Ensure().GameisFZ = true;
    gameObject()->SetActive(true);
    if (engine::ui::Text* text = HelpText()) text->text = s;
}

void HelpInGame::CloseHelp() {
    gameObject()->SetActive(false);
}

}  // namespace settings
