/*
 * Runs the sponsor panel: opening, closing, switching between its two pictures and the save and
 * open buttons. Whether it may open is read from the shared server object, where WebManager::Apply
 * stores the answer from the downloaded file.
 */
#include "settings/screens/sponsor.h"

#include <string>

#include "engine/config/settings.h"
#include "engine/core/serialize.h"
#include "online/session/server.h"
#include "platform/device/device_bridge.h"
#include "platform/webview/browser.h"

namespace settings {

namespace {

void Show(const engine::Handle<engine::GameObject>& go, bool shown) {
    if (go) go->SetActive(shown);
}

}  // namespace

void Sponsor::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) {
    std::string path;
    if (engine::ReadPathField(fields, "WXP", path)) WXP = engine::ResolvePath(ctx, gameObject(), path);
    if (engine::ReadPathField(fields, "QQP", path)) QQP = engine::ResolvePath(ctx, gameObject(), path);
}

void Sponsor::RemapReferences(const engine::CloneMap& map) {
    map.Remap(WXP);
    map.Remap(QQP);
}

void Sponsor::Awake() {
    _this = this;
}

void Sponsor::OnDestroy() {
    // Clears the shared handle only if it still points here, so a later instance that took it over
    // in Awake is kept.
    if (_this.get() == this) _this.reset();
}

void Sponsor::OpenSponsorUI() {
    online::Server& server = online::Server::Ensure();
    if (server.is是否能打开赞助) {
        gameObject()->SetActive(true);
    } else {
        server.ShowAndrodHelp(kClosedToast);
    }
}

void Sponsor::CloseSponsorUI() {
    gameObject()->SetActive(false);
}

// Showing one picture hides the other, so at most one is visible after either call.
void Sponsor::OPEN_WXP() {
    Show(WXP, true);
    Show(QQP, false);
}

void Sponsor::OPEN_QQP() {
    Show(QQP, true);
    Show(WXP, false);
}

void Sponsor::SponsorSaveWXButton() {
    online::Server::Ensure().ShowAndrodHelp(kScreenshotToast);
}

// Unlike the WX button, which just asks for a screenshot, this opens the picture address from the
// settings in the browser.
void Sponsor::SponsorSaveQQButton() {
    platform::OpenInBrowser(engine::config::Current().GetString("sponsor.qr_picture_address"));
}

// The desktop bridge opens the chat applications' addresses in the system browser.
void Sponsor::SponsorOpenWXButton() {
    platform::Device().OpenWX();
}

void Sponsor::SponsorOpenQQButton() {
    platform::Device().OpenQQ();
}

}  // namespace settings
