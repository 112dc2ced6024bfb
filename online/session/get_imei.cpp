/*
 * Decides at start-up whether the service session may run, by looking the device's identifier up
 * in the ban list. Start launches the GetServer coroutine, which fetches the list, reads the
 * identifier, passes matching lines to Login::Ban and enables the Server when none matched. The
 * identifier and the list's lines are static, so code such as Login reads them without an
 * instance.
 */
#include "online/session/get_imei.h"

#include <nlohmann/json.hpp>

#include "engine/config/settings.h"
#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "online/files/server_files.h"
#include "online/session/fetch.h"
#include "online/session/login.h"
#include "online/session/run_mode.h"
#include "online/session/server.h"
#include "platform/device/device_bridge.h"

namespace online {

namespace {
constexpr std::string_view kBanFile = "IMEI封禁.txt";
constexpr std::size_t kShortestIdentifier = 6;
}  // namespace

void GetIMEI::Awake() {
    _this = this;
    // IMEIS is static and GetServer appends to it, so lines from an earlier instance must go
    // first.
    IMEIS.clear();
}

void GetIMEI::Start() {
    if (Login* l = login.get()) isOffline = l->isOffline;
    engine::DontDestroyOnLoad(gameObject());
    StartCoroutine(GetServer());
}

void GetIMEI::OnDestroy() {
    // Only the registered instance clears the handle; a later one that took over in Awake keeps
    // it.
    if (_this.get() == this) _this.reset();
}

void GetIMEI::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) {
    std::string path;
    if (engine::ReadPathField(fields, "NoIMEI", path)) NoIMEI = engine::ResolvePath(ctx, gameObject(), path);
    engine::ReadReference(fields, "login", ctx, gameObject(), login);
    engine::ReadReference(fields, "server", ctx, gameObject(), server);
}

engine::Task GetIMEI::GetServer() {
    Server* session = server.get();
    std::string host = session ? session->ServerText : ServerHost();
    engine::net::Download download = FetchFile(files::FolderUrl(host, HttpPort(), kBanFile));
    co_await download;
    std::string text = FetchedText(download, kBanFile);
    ThisIMEI = ReadIdentifier();
    // An empty identifier or "NULL" (4 characters) stops here: no ban lookup is made and the
    // session is not enabled.
    if (files::TextLength(ThisIMEI) < kShortestIdentifier) {
        engine::LogWarning("no usable device identifier ('" + ThisIMEI + "')");
        if (engine::GameObject* notice = NoIMEI.get()) notice->SetActive(true);
        co_return;
    }
    if (IsDevelopmentRun() && session && session->isLocal)
        if (std::optional<std::string> local = LocalCopy(std::string(kBanFile))) text = *local;
    std::vector<std::string> lines = files::Lines(text);
    IMEIS.insert(IMEIS.end(), lines.begin(), lines.end());
    // Each matching line is passed on, so several bans of one device are judged by their own ends.
    for (const files::BanLine& ban : files::BansOf(lines, ThisIMEI)) {
        if (Login* l = login.get()) l->Ban(ban.reason, ban.end);
        BAN = true;
    }
    session = server.get();
    if (!BAN && session) session->set_enabled(true);
}

std::string GetIMEI::ReadIdentifier() {
    if (IsDevelopmentRun()) return engine::config::Current().GetString("device.development_id");
    return platform::Device().GetIMEI();
}

GetIMEI& GetIMEI::Ensure() {
    if (GetIMEI* g = _this.get()) return *g;
    engine::GameObject* go = engine::ActiveScene().CreateGameObject("GetIMEI");
    engine::DontDestroyOnLoad(go);
    GetIMEI* component = go->AddComponent<GetIMEI>();
    // Disabled so that Start, and with it the ban list fetch, does not run for an instance made
    // here.
    component->set_enabled(false);
    if (!HasIdentifier()) ThisIMEI = platform::Device().GetIMEI();
    return *component;
}

}  // namespace online
