/*
 * Runs the start screen from the first checks to loading the lobby. Awake fills unset addresses
 * from the settings, Start checks the build's version and schedules WaitStart, and GetServer then
 * reads the service state and, when it is open, the version file. VersionChecked enables GetIMEI,
 * whose ban list check calls back into Ban, and starts WaitVis, which brings up the play button.
 * Play tests the device identifier and loads the lobby. The flag isBan is shared state: while it
 * is set, Update keeps the button hidden.
 */
#include "online/session/login.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/config/settings.h"
#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"
#include "engine/window/screen.h"
#include "online/session/fetch.h"
#include "online/session/get_imei.h"
#include "online/session/hooks.h"
#include "online/session/run_mode.h"
#include "online/session/server.h"
#include "platform/device/device_bridge.h"
#include "save/playerprefs_md5.h"
#include "save/records.h"
#include "save/weapongm.h"

namespace online {

namespace {

namespace rec = save::records;
using engine::net::PeerState;

constexpr std::string_view kUpdateLinkFile = "更新链接.txt";
constexpr float kFarOff = 9999.0f;
// Both bounds are accepted: 14 and 17 characters pass, 13 and 18 do not.
constexpr std::size_t kShortestPhoneId = 14;
constexpr std::size_t kLongestPhoneId = 17;

void Show(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

void Enable(engine::Component* c, bool on) {
    if (c) c->set_enabled(on);
}

// Looks only at direct children and returns the first match; a null parent gives null, so the
// result of a failed lookup can be passed in.
engine::GameObject* Child(engine::GameObject* parent, std::string_view name) {
    if (!parent) return nullptr;
    for (engine::Transform* t : parent->transform()->children())
        if (t->gameObject()->name() == name) return t->gameObject();
    return nullptr;
}

void MoveFarOff(engine::GameObject* go) {
    if (go) go->transform()->set_position({kFarOff, kFarOff, 0.0f});
}

// Leaves `out` as it was when ReadPathField finds no path for the key.
void ReadObject(const nlohmann::json& fields, std::string_view key, engine::SceneLoadContext& ctx,
                engine::GameObject* self, engine::Handle<engine::GameObject>& out) {
    std::string path;
    if (engine::ReadPathField(fields, key, path)) out = engine::ResolvePath(ctx, self, path);
}

// Only web addresses go to the browser: the link comes from outside.
bool IsWebAddress(std::string_view link) {
    return link.starts_with("http://") || link.starts_with("https://");
}

}  // namespace

std::string Login::ApplicationVersion() {
    return SKIRMISH_VERSION;
}

void Login::Awake() {
    _this = this;
    save::PlayerPrefs_MD5::Init();
    // Only a missing key gets the initial gold, so a stored amount survives later starts.
    if (!engine::Prefs::HasKey(rec::kGold)) save::weapongm::SetGold(rec::kInitialGold);
    const engine::config::Settings& settings = engine::config::Current();
    // Values already set, for example by Deserialize, win; the settings fill only empty ones.
    if (ServerStateStr.empty()) ServerStateStr = settings.GetString("server.state_url");
    if (VersionStr.empty()) VersionStr = settings.GetString("server.version_url");
    if (ServerText.empty()) ServerText = ServerHost();
    ai = settings.GetString("adverts.app_id");
    ak = settings.GetString("adverts.app_key");
    md = settings.GetString("adverts.unit_id");
}

void Login::Start() {
    Server* server = Server::_this.get();
    if (!engine::Prefs::HasKey(rec::kTouchLayoutMarker) && server) server->ResTouch();
    // Returning here also keeps WaitStart from being scheduled, so no server file is fetched while
    // the engine quits.
    if (ApplicationVersion() != FrontVersion) {
        engine::LogError("this build is version " + ApplicationVersion() + ", not " + FrontVersion +
                         ": quitting");
        engine::Engine::Get().Quit();
        return;
    }
    engine::Screen::SetTargetFrameRate(60);
    if (server) {
        server->H = engine::Screen::height();
        server->W = engine::Screen::width();
    }
    if (!IsDevelopmentRun()) ThisIMEI = platform::Device().GetIMEI();
    // Called by name, so it depends on the registration of "WaitStart" in Install.
    Invoke("WaitStart", 0.1f);
    if (Hooks().PublishSponsor && SponsorPanle) Hooks().PublishSponsor(SponsorPanle.get());
}

void Login::OnDestroy() {
    if (_this.get() == this) _this.reset();
}

void Login::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) {
    isOffline = engine::ReadBool(fields, "isOffline", isOffline);
    ServerStateStr = engine::ReadString(fields, "ServerStateStr", ServerStateStr);
    VersionStr = engine::ReadString(fields, "VersionStr", VersionStr);
    ServerText = engine::ReadString(fields, "ServerText", ServerText);
    engine::ReadReference(fields, "LoginBackGroundUI", ctx, gameObject(), LoginBackGroundUI);
    engine::ReadReference(fields, "ServerVersion", ctx, gameObject(), ServerVersion);
    engine::ReadReference(fields, "ServerStateText", ctx, gameObject(), ServerStateText);
    ReadObject(fields, "PlayButton", ctx, gameObject(), PlayButton);
    ReadObject(fields, "noGETITME", ctx, gameObject(), noGETITME);
    ReadObject(fields, "GXButton", ctx, gameObject(), GXButton);
    ReadObject(fields, "SponsorPanle", ctx, gameObject(), SponsorPanle);
    ReadObject(fields, "ServerSY", ctx, gameObject(), ServerSY);
}

void Login::WaitStart() {
    StartCoroutine(GetServer());
}

engine::Task Login::GetServer() {
    ServerState = FetchFile(ServerStateStr);
    co_await ServerState;
    std::string text = FetchedText(ServerState, "service state");
    engine::LogInfo(text);
    files::ServiceState state = files::ReadServiceState(text);
    // Empty text, as a failed fetch gives, ends up here. GetIMEI is not enabled, and a status text
    // still equal to kLoading is later replaced by Update's timeout.
    if (state.kind == files::ServiceState::Kind::Unreadable) {
        engine::LogWarning("service state: no second word; the start-up check stops here");
        co_return;
    }
    if (state.kind == files::ServiceState::Kind::Closed) {
        Enable(LoginBackGroundUI.get(), false);
        Show(ServerSY.get(), false);
        if (engine::ui::Text* t = ServerStateText.get()) t->text = state.notice;
        co_await engine::WaitSeconds{10.0f};
        co_return;
    }
    engine::net::Download version = FetchFile(VersionStr);
    co_await version;
    VersionChecked(FetchedText(version, "version"));
    co_await engine::WaitSeconds{10.0f};
}

void Login::VersionChecked(const std::string& text) {
    if (engine::ui::Text* t = ServerStateText.get()) t->text = "加载成功，请稍等！";
    engine::LogInfo(files::Lines(text).front());
    std::optional<files::VersionFile> version = files::ReadVersion(text);
    if (!version) {
        engine::LogWarning("version file: no '=' in its first line; the start-up check stops here");
        return;
    }
    // newest stops at the first whitespace, so a "\r" or trailing words do not spoil the
    // comparison: "v=1.2 beta" gives newest "1.2" and shown "1.2 beta". On a mismatch the method
    // returns before GetIMEI is enabled.
    if (FrontVersion != version->newest) {
        if (engine::ui::Text* t = ServerVersion.get())
            t->text = "您的版本不是最新无法进入，当前版本：" + FrontVersion + "   最新版本：" + text;
        if (engine::ui::Text* t = ServerStateText.get()) t->gameObject()->SetActive(false);
        if (version->hasNotes)
            Show(GXButton.get(), true);
        else
            Enable(LoginBackGroundUI.get(), false);
        Show(ServerSY.get(), false);
        return;
    }
    // Enabling GetIMEI lets its Start fetch the ban list. That takes time, so isBan can turn true
    // after the test below; Update looks at it again.
    if (engine::GameObject* check = engine::GameObject::Find("GetIMEI"))
        if (GetIMEI* g = check->GetComponent<GetIMEI>()) g->set_enabled(true);
    if (isBan) {
        MoveFarOff(PlayButton.get());
        return;
    }
    Enable(LoginBackGroundUI.get(), true);
    // Ban enables this text again to show its notice.
    Enable(ServerStateText.get(), false);
    if (engine::ui::Text* t = ServerVersion.get()) t->text = "当前版本：" + version->shown;
    // Each level is tested, so nothing is activated when ServerSY sits less than two levels deep.
    if (engine::GameObject* sy = ServerSY.get())
        if (engine::Transform* parent = sy->transform()->parent())
            if (engine::Transform* grandparent = parent->parent()) grandparent->gameObject()->SetActive(true);
    StartCoroutine(WaitVis());
}

// Any state but Disconnected shows the button, so an established connection is not required. From
// Disconnected it only asks for a connection and leaves the button to a later try.
void Login::TryShowPlay() {
    Server* server = Server::_this.get();
    if (!server) return;
    if (server->ConnectionState() != PeerState::Disconnected)
        Show(PlayButton.get(), true);
    else
        server->Connect();
}

// Tries at 0.2, 0.7 and 1.2 seconds, then shows the button at 2.2 seconds whatever the connection
// state, so an unreachable server does not hold the player here.
engine::Task Login::WaitVis() {
    co_await engine::WaitSeconds{0.2f};
    TryShowPlay();
    co_await engine::WaitSeconds{0.5f};
    TryShowPlay();
    co_await engine::WaitSeconds{0.5f};
    TryShowPlay();
    co_await engine::WaitSeconds{1.0f};
    Show(PlayButton.get(), true);
}

bool Login::PlayButtonShown() const {
    engine::GameObject* button = PlayButton.get();
    return button && button->activeInHierarchy() && !isBan;
}

void Login::Update() {
    // Time is added up only while the text equals kLoading. Writing the timeout message ends that
    // match, so it is written once, and another status text stops the count.
    if (engine::ui::Text* t = ServerStateText.get(); t && t->text == kLoading) {
        ServerStateLoadTime += engine::Time::deltaTime;
        if (ServerStateLoadTime >= kLoadingTimeout)
            t->text = "加载超时！\n请运行本程序拥有所有权限并检查你的网络\n";
    }
    // Repeated on every update because WaitVis may show the button again after the ban was set.
    if (isBan) {
        Show(PlayButton.get(), false);
        MoveFarOff(PlayButton.get());
    }
    using engine::input::Input;
    using engine::input::KeyCode;
    if (PlayButtonShown() && (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter)))
        Play();
}

void Login::Play() {
    Server* server = Server::_this.get();
    if (server && server->ConnectionState() == PeerState::Disconnected) server->StartWaitCo();
    if (IsDevelopmentRun()) {
        LoadLobby();
        return;
    }
    // Shown before the checks and hidden only once they pass, so each early return below leaves it
    // on screen.
    Show(noGETITME.get(), true);
    if (!isOffline) {
        // GetIMEI already accepts 6 characters, but play needs 14 to 17: a 10-character identifier
        // is looked up in the ban list and still refused here.
        std::size_t length = files::TextLength(GetIMEI::ThisIMEI);
        if (length < kShortestPhoneId || length > kLongestPhoneId) {
            engine::LogWarning("play: the device identifier '" + GetIMEI::ThisIMEI + "' is not usable");
            return;
        }
    } else {
        std::vector<std::string> privileged =
            engine::config::Current().GetStringList("device.privileged_ids");
        // An empty list admits nobody.
        if (std::find(privileged.begin(), privileged.end(), ThisIMEI) == privileged.end()) {
            engine::LogWarning("play: offline mode admits only privileged devices");
            return;
        }
    }
    Show(noGETITME.get(), false);
    LoadLobby();
}

void Login::LoadLobby() {
    engine::Engine::Get().LoadScene(kLobbyBuildIndex);
}

void Login::UpdateGame() {
    StartCoroutine(updateGame());
}

engine::Task Login::updateGame() {
    engine::net::Download download = FetchFile(files::FolderUrl(ServerText, HttpPort(), kUpdateLinkFile));
    co_await download;
    std::optional<std::string> link = files::ReadUpdateLink(FetchedText(download, kUpdateLinkFile));
    // A text without a word 1, as after a failed fetch, also ends here and nothing is opened.
    if (!link || !IsWebAddress(*link)) {
        engine::LogWarning("update link: no web address in " + std::string(kUpdateLinkFile));
        co_return;
    }
    if (!platform::Device().OpenAddress(*link)) engine::LogWarning("update link: cannot open " + *link);
}

void Login::NoSuperAuthorityEnter() {
    engine::Prefs::DeleteKey(rec::kSuperAuthority);
    // The new name matters because VersionChecked finds the object by exactly "GetIMEI".
    if (engine::GameObject* check = engine::GameObject::Find("GetIMEI:SuperAuthority"))
        check->set_name("GetIMEI");
    Play();
}

void Login::修复开始() {
    if (Server* server = Server::_this.get()) server->ShowAndrodHelp("修复成功");
    engine::Prefs::SetInt(rec::kRepairMarker, 1);
}

std::optional<std::int32_t> Login::DateDiff(const files::DateTime& dateStart, const std::string& dateEnd) {
    return files::DateDiff(dateStart, dateEnd);
}

// GetIMEI calls this for each ban line naming the device. It sets isBan but does not clear it, so
// a line that has run out does not lift a ban set by another line.
void Login::Ban(const std::string& why, const std::string& EndTime) {
    // One reading of the clock serves both the day count and the hour in the notice, so the two
    // agree.
    files::DateTime now = clock();
    std::optional<std::int32_t> days = DateDiff(now, EndTime);
    if (!days) {
        engine::LogWarning("ban list: unreadable end '" + EndTime + "'; the line bans nobody");
        return;
    }
    // Days count from the start of today, so an end today at any hour gives 0 and counts as run
    // out.
    if (*days <= 0) {
        engine::LogInfo("the ban of this device has run out");
        if (Server* server = Server::_this.get()) server->saveITEM();
        save::PlayerPrefs_MD5::DeleteKey(rec::kUserName);
        return;
    }
    isBan = true;
    Enable(ServerStateText.get(), true);
    Enable(LoginBackGroundUI.get(), false);
    engine::GameObject* ui = engine::GameObject::FindWithTag("UI");
    Show(Child(ui, "PlayButton"), false);
    Show(Child(ui, "Version"), false);
    // At 15:30 with an end at midnight two days ahead, days is 2: the notice shows 2 - 1 = 1 day
    // and 24 - 15 = 9 hours, the minutes being ignored.
    std::string notice = files::BanNotice(*days, now.hour, why);
    if (engine::GameObject* state = Child(ui, "ServerState"))
        if (auto* t = state->GetComponent<engine::ui::Text>()) t->text = notice;
    engine::LogInfo(notice);
}

}  // namespace online
