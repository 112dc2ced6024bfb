/*
 * Downloads the live-stream file at start and applies it: it may show the live panel with its web
 * view, and it decides whether the sponsor panel can open. Start launches Wait, which hands the
 * text to Apply; OnClose later puts the view away.
 */
#include "settings/screens/web_manager.h"

#include "engine/config/settings.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/net/http.h"
#include "online/files/server_files.h"
#include "online/session/server.h"
#include "platform/webview/browser.h"

namespace settings {

void WebManager::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) {
    engine::ReadReference(fields, "uniWeb", ctx, gameObject(), uniWeb);
    engine::ReadReference(fields, "showrect", ctx, gameObject(), showrect);
    engine::ReadReference(fields, "hidrect", ctx, gameObject(), hidrect);
    std::string path;
    if (engine::ReadPathField(fields, "ZBPanel", path))
        ZBPanel = engine::ResolvePath(ctx, gameObject(), path);
}

void WebManager::RemapReferences(const engine::CloneMap& map) {
    map.Remap(uniWeb);
    map.Remap(showrect);
    map.Remap(hidrect);
    map.Remap(ZBPanel);
}

std::string WebManager::ServerFileAddress(std::string_view name) {
    const engine::config::Settings& s = engine::config::Current();
    const std::int64_t port = s.GetInt("server.http_port", 80);
    std::string address = "http://" + s.GetString("server.host");
    // Port 80 is the HTTP default and is left out; a setting of 8080 adds ":8080" after the host.
    if (port != 80) {
        address += ':';
        address += std::to_string(port);
    }
    return address + "/RZ服务器文件/" + std::string(name);
}

void WebManager::Start() {
    StartCoroutine(Wait());
}

engine::Task WebManager::Wait() {
    engine::net::Download file = engine::net::HttpGet(ServerFileAddress(kFileName));
    co_await file;
    // A failed download is logged but still goes on to Apply. Fields that cannot be read from the
    // text count as false there, so the panel is not opened and sponsoring is refused.
    if (!file.ok()) engine::LogInfo(std::string(kFileName) + ": " + file.error());
    Apply(file.text());
}

void WebManager::Apply(std::string_view text) {
    const online::files::LiveStream live = online::files::ReadLiveStream(text);
    if (live.showPanel.value_or(false)) {
        if (ZBPanel) ZBPanel->SetActive(true);
        if (platform::WebView* view = uniWeb.get()) {
            // A missing address is passed on as an empty string. The view is loaded and enabled
            // before it is placed in showrect.
            view->Load(live.address.value_or(std::string()));
            view->set_enabled(true);
            view->Show(false, 0.0f);
            view->PlaceIn(showrect.get());
        }
    }
    // Stands outside the panel branch, so the sponsor permission is updated even when no live
    // stream is shown.
    online::Server::Ensure().is是否能打开赞助 = live.sponsorAllowed.value_or(false);
}

// The view is stopped and moved to hidrect rather than destroyed, and the panel is hidden even if
// there is no view.
void WebManager::OnClose() {
    if (platform::WebView* view = uniWeb.get()) {
        view->Stop();
        view->Show(false, kShowTime);
        view->Reload();
        view->PlaceIn(hidrect.get());
    }
    if (ZBPanel) ZBPanel->SetActive(false);
}

void WebManager::OnFull() {
    platform::OpenInBrowser(engine::config::Current().GetString("live.page_address"));
}

}  // namespace settings
