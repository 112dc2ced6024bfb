/*
 * Runs the session with the game server and carries out what arrives over it. Awake registers the
 * peer callbacks before Start connects, and Receive then picks a handler by name, argument kinds
 * and, where it matters, sender. Fetched ranking text is kept in DailyRankings, which uploadScore
 * reads to place a new score. Changes to saved records reach the lobby through Hooks(), whose
 * entries may be unset. Losing an open connection ends the game outside development runs, while
 * failed attempts are only logged here and retried by WaitCo.
 */
#include "online/session/server.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"
#include "online/session/fetch.h"
#include "online/session/get_imei.h"
#include "online/session/hooks.h"
#include "online/session/run_mode.h"
#include "online/settlement/ranking_upload.h"
#include "platform/device/device_bridge.h"
#include "save/number_text.h"
#include "save/playerprefs_md5.h"
#include "save/records.h"
#include "save/weapongm.h"

namespace online {

namespace {

namespace rec = save::records;
using engine::net::PeerState;

constexpr std::string_view kServerOnly = "仅在服务器执行";
constexpr std::string_view kRankingFile = "日排行榜.txt";
constexpr std::string_view kWatermarkFile = "左上角水印.txt";

void Show(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}

// Looks at direct children only and returns the first of that name. A null parent gives null, so
// lookups can be nested without a check at each level.
engine::GameObject* Child(engine::GameObject* parent, std::string_view name) {
    if (!parent) return nullptr;
    for (engine::Transform* t : parent->transform()->children())
        if (t->gameObject()->name() == name) return t->gameObject();
    return nullptr;
}

void SetChildText(engine::GameObject* parent, std::string_view name, const std::string& text) {
    if (engine::GameObject* go = Child(parent, name))
        if (auto* t = go->GetComponent<engine::ui::Text>()) t->text = text;
}

engine::ui::Text* CanvasText(engine::GameObject* server, std::string_view name) {
    engine::GameObject* go = Child(Child(server, "Canvas"), name);
    return go ? go->GetComponent<engine::ui::Text>() : nullptr;
}

// The hook is unset when no lobby has registered one; the records are already written by then, so
// a log line is enough.
void RunHook(const std::function<void()>& hook, std::string_view what) {
    if (hook)
        hook();
    else
        engine::LogInfo(std::string(what) + ": no lobby to refresh");
}

// Whether the arguments are of the kinds given ('s' text, 'i' integer, 'f' float).
bool ArgsAre(const std::vector<engine::net::Arg>& args, std::string_view kinds) {
    // The count is compared first, so the loop can index args by the positions of kinds.
    if (args.size() != kinds.size()) return false;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        bool fits = (kinds[i] == 's' && std::holds_alternative<std::string>(args[i])) ||
                    (kinds[i] == 'i' && std::holds_alternative<std::int32_t>(args[i])) ||
                    (kinds[i] == 'f' && std::holds_alternative<float>(args[i]));
        if (!fits) return false;
    }
    return true;
}

// std::get throws when the argument holds another type, so ArgsAre has to accept the call before
// this is used.
const std::string& TextArg(const engine::net::RemoteCall& c, std::size_t i) {
    return std::get<std::string>(c.args[i]);
}

}  // namespace

Server::PeerLink::PeerLink() : client(std::make_unique<engine::net::PeerClient>()) {}

Server::Server() = default;
// PeerLink's copy constructor makes a new client, so a copy shares no connection with the
// original. That client has no callbacks until the copy's own Awake registers them, which matters
// because they capture `this`.
Server::Server(const Server& other) = default;

void Server::Awake() {
    _this = this;
    r_Z = "0";
    engine::DontDestroyOnLoad(gameObject());
    if (ServerText.empty()) ServerText = ServerHost();
    // A label set in the scene is kept; otherwise the one at Canvas/num is looked up, and
    // UpdateNum does nothing if that is absent too.
    if (!num) num = CanvasText(gameObject(), "num");
    // The counter has to hold enciphered text from the start, because GetfrontKill deciphers
    // whatever is stored here.
    frontKill = save::weapongm::EncryptDES("0", save::weapongm::FixedKey());
    engine::net::PeerClient& client = *peer_.client;
    // The client belongs to this component, so the callbacks can hold the bare `this`.
    client.OnConnected([this] {
        peer_.wasConnected = true;
        engine::LogInfo("connected to the game server " + ServerText);
    });
    client.OnCall([this](const engine::net::RemoteCall& call) { Receive(call); });
    client.OnDisconnected([this](const std::string& reason) { ConnectionEnded(reason); });
}

void Server::Start() {
    StartCoroutine(updateDailyRankings());
    StartCoroutine(GetLeftUpText());
    Connect();
    r_Z = save::IntText(save::weapongm::GetGold());
}

void Server::OnDestroy() {
    // Only the published instance clears the handle; an older one that is destroyed later must not
    // unpublish its successor.
    if (_this.get() == this) _this.reset();
}

void Server::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) {
    ServerText = engine::ReadString(fields, "ServerText", ServerText);
    isLocal = engine::ReadBool(fields, "isLocal", isLocal);
    engine::ReadReference(fields, "num", ctx, gameObject(), num);
}

void Server::ShowAndrodHelp(const std::string& help) {
    if (IsDevelopmentRun()) {
        engine::LogInfo("安卓：" + help);
        return;
    }
    platform::Device().ShowToast(help);
}

std::int32_t Server::GetfrontKill() const {
    std::string plain = save::weapongm::DecryptDES(frontKill, save::weapongm::FixedKey());
    // Text that does not parse as an integer counts as 0 kills.
    return save::ParseInt(plain).value_or(0);
}

void Server::SetfrontKill(std::int32_t kill) {
    frontKill = save::weapongm::EncryptDES(save::IntText(kill), save::weapongm::FixedKey());
}

std::string Server::FileUrl(const std::string& name) const {
    return files::FolderUrl(ServerText, HttpPort(), name);
}

void Server::UpdateDailyRankings() {
    engine::LogInfo("daily ranking: fetched again");
    StartCoroutine(updateDailyRankings());
}

engine::Task Server::updateDailyRankings() {
    // Both conditions are needed for the local copy, and when there is no such copy the code falls
    // through to the download.
    if (IsDevelopmentRun() && isLocal) {
        if (std::optional<std::string> local = LocalCopy(std::string(kRankingFile))) {
            DailyRankings = *local;
            if (Hooks().RankingsChanged) Hooks().RankingsChanged();
            co_return;
        }
    }
    engine::net::Download download = FetchFile(FileUrl(std::string(kRankingFile)));
    co_await download;
    std::string text = FetchedText(download, kRankingFile);
    // After a failed download the previous ranking stays in place and the lobby is not told of a
    // change.
    if (!download.ok()) co_return;
    DailyRankings = std::move(text);
    if (Hooks().RankingsChanged) Hooks().RankingsChanged();
}

engine::Task Server::GetLeftUpText() {
    engine::net::Download download = FetchFile(FileUrl(std::string(kWatermarkFile)));
    co_await download;
    std::string text = FetchedText(download, kWatermarkFile);
    // The label is looked up after the wait, so no raw pointer into the scene is held across the
    // co_await.
    if (engine::ui::Text* leftUp = CanvasText(gameObject(), "LeftUp")) leftUp->text = text;
}

void Server::Connect() {
    engine::net::PeerClient& client = *peer_.client;
    // This makes repeated calls harmless: an attempt that is still running is not restarted.
    if (client.State() != PeerState::Disconnected) return;
    if (!client.Connect(ServerText, PeerPort(), SessionDeviceId()))
        engine::LogWarning("cannot connect to the game server " + ServerText + ": " + client.LastError());
}

PeerState Server::ConnectionState() const {
    return peer_.client->State();
}

// Calls are not queued. Without a connection the call is dropped with a warning, and the caller
// sees false.
bool Server::CallServer(const std::string& name, std::vector<engine::net::Arg> args) {
    if (peer_.client->Send(engine::net::Target::Server, name, std::move(args))) return true;
    engine::LogWarning("\"" + name + "\" not sent: no connection to the game server");
    return false;
}

bool Server::CallAll(const std::string& name, std::vector<engine::net::Arg> args) {
    if (peer_.client->Send(engine::net::Target::All, name, std::move(args))) return true;
    engine::LogWarning("\"" + name + "\" not sent: no connection to the game server");
    return false;
}

void Server::StartWaitCo() {
    StartCoroutine(WaitCo());
}

// Counted from the start, it retries at 3 s and 13 s and decides at 23 s; outside development runs
// the game then quits half a second later.
engine::Task Server::WaitCo() {
    co_await engine::WaitSeconds{3.0f};
    if (ConnectionState() == PeerState::Disconnected) {
        ShowAndrodHelp("正在尝试重新连接服务端！");
        Connect();
    }
    co_await engine::WaitSeconds{10.0f};
    if (ConnectionState() == PeerState::Disconnected) {
        ShowAndrodHelp("正在尝试重新连接服务端，请检查此程序是否允许所有拥有权限！");
        Connect();
    }
    co_await engine::WaitSeconds{10.0f};
    // Stricter than the two checks above: an attempt still in progress is not Disconnected, so it
    // is not restarted there, but here it counts as failed.
    if (ConnectionState() == PeerState::Connected) co_return;
    const std::string failed = "服务端未开启，或者连接失败，请切换网络尝试！";
    if (IsDevelopmentRun()) {
        engine::LogInfo(failed);
        co_return;
    }
    ShowAndrodHelp(failed);
    co_await engine::WaitSeconds{0.5f};
    engine::Engine::Get().Quit();
}

void Server::ConnectionEnded(const std::string& reason) {
    bool wasConnected = peer_.wasConnected;
    // Cleared before anything else, so that a later failed attempt is treated as "no connection"
    // and not as a second loss that would quit the game.
    peer_.wasConnected = false;
    if (!wasConnected) {
        engine::LogWarning("no connection to the game server " + ServerText + ": " + reason);
        return;
    }
    engine::LogWarning("lost the connection to the game server " + ServerText + ": " + reason);
    if (IsDevelopmentRun()) return;
    ShowAndrodHelp("从服务器断开，5 秒后即将退出游戏");
    if (engine::GameObject* camera = engine::GameObject::FindWithTag("MainCamera")) engine::Destroy(camera);
    // The delay matches the 5 seconds named in the toast, and the string has to match the method's
    // name.
    Invoke("WaitQuit", 5.0f);
}

void Server::WaitQuit() {
    engine::LogInfo("quitting");
    engine::Engine::Get().Quit();
}

void Server::Receive(const engine::net::RemoteCall& call) {
    const std::string& name = call.name;
    // These are calls this class sends to the server, so a device that receives one has nothing to
    // do but log it.
    if (name == "SaveITEM" || name == "SaveName" || name == "UploadScore") {
        engine::LogInfo(kServerOnly);
    } else if (name == "CDKuse") {
        // Redeem codes are checked by the server alone.
    } else if (name == "ShowRedHelp" && ArgsAre(call.args, "sf")) {
        // Accepted from any sender; fromServer is passed on because ShowRedHelp reads commands
        // only in the server's own text.
        ShowRedHelp(TextArg(call, 0), std::get<float>(call.args[1]), call.fromServer);
    } else if (name == "CDKuseCallBack" && !call.fromServer) {
        // This branch stands before the one that accepts the answer, so CDKuseCallBack is reached
        // only with answers from the server. Swapping the two would let another game grant a
        // redeem reward.
        engine::LogWarning("a redeem answer that the server did not send was ignored");
    } else if (name == "CDKuseCallBack" && ArgsAre(call.args, "siss")) {
        CDKuseCallBack(TextArg(call, 0), std::get<std::int32_t>(call.args[1]), TextArg(call, 2),
                       TextArg(call, 3));
    } else if (name == "UpdateNum" && ArgsAre(call.args, "i")) {
        UpdateNum(std::get<std::int32_t>(call.args[0]));
    } else {
        engine::LogWarning("remote call \"" + name + "\"(" + engine::net::DescribeArgs(call.args) +
                           ") ignored: unknown name or arguments");
    }
}

engine::GameObject* Server::MakeBanner(const std::string& text, float time) {
    engine::GameObject* redList = Child(Child(gameObject(), "Canvas"), "redList");
    engine::GameObject* banner = engine::Instantiate("HelpText", redList ? redList->transform() : nullptr);
    if (!banner) return nullptr;
    // The banner's lifetime goes to its own "Destroy" component if it has one, otherwise to a
    // delayed engine::Destroy. Either way it is set here, so a banner that ShowRedHelp leaves
    // hidden is removed too.
    if (engine::Component* timer = banner->GetComponentByName("Destroy")) {
        engine::SceneLoadContext ctx(*banner->scene());
        timer->Deserialize(nlohmann::json{{"Time", time}}, ctx);
    } else {
        engine::Destroy(banner, time);
    }
    if (auto* t = banner->GetComponent<engine::ui::Text>()) t->text = text;
    return banner;
}

void Server::ShowRedHelp(const std::string& strs, float time, bool fromServer) {
    // The display time doubles as a signal: a value strictly between 6.5 and 6.7 means the ranking
    // has changed. With 6.6 the file is fetched again, with 6.5 it is not.
    if (time > kRankingRefreshLow && time < kRankingRefreshHigh) {
        StartCoroutine(updateDailyRankings());
        engine::LogInfo("有人上传了得分，所以所有玩家更新了排行榜");
    }
    engine::GameObject* banner = MakeBanner(strs, time);
    // For text relayed by another game the default command is used, whose kind is Announcement. A
    // relayed "/rz" line is therefore displayed as it is and changes nothing.
    RedHelpCommand command = fromServer ? ReadRedHelpCommand(strs) : RedHelpCommand{};
    if (command.kind != RedHelpCommand::Kind::Announcement) {
        if (!command.complete) {
            engine::LogWarning("command from the server not understood: " + strs);
            return;
        }
        std::string nickname = UserNickname();
        // Other users return here, so their banner stays hidden. The check for an empty nickname
        // keeps a command with an empty user word from matching a player who has no name yet.
        if (nickname.empty() || command.user != nickname) return;
        if (banner)
            if (auto* t = banner->GetComponent<engine::ui::Text>()) t->text = command.banner;
        ApplyCommand(command);
        ShowAndrodHelp(command.toast);
    }
    Show(banner, true);
}

void Server::ApplyCommand(const RedHelpCommand& c) {
    using Kind = RedHelpCommand::Kind;
    switch (c.kind) {
        case Kind::Weapon:
            // A weapon takes two records, the plain one under its name and a protected one under
            // the name with the companion suffix; both are written together.
            engine::Prefs::SetInt(c.item, rec::kPermanent);
            save::PlayerPrefs_MD5::SetInt(c.item + std::string(rec::kCompanionSuffix), rec::kCompanionValue);
            RunHook(Hooks().UpdateWeapon, "House.UpdateWeapon");
            break;
        case Kind::Rz: {
            // The sum is formed in 64 bits so that it can be clamped instead of overflowing:
            // 2147483000 plus 1000 is stored as 2147483647. A negative amount lowers the balance.
            std::int64_t balance = static_cast<std::int64_t>(save::weapongm::GetGold()) + c.number;
            balance = std::clamp<std::int64_t>(balance, INT32_MIN, INT32_MAX);
            save::weapongm::SetGold(static_cast<std::int32_t>(balance));
            // The mirror is read back from the store, so it shows what was actually saved.
            r_Z = save::IntText(save::weapongm::GetGold());
            RunHook(Hooks().UserItmeUpdate, "House.UserItmeUpdate");
            break;
        }
        case Kind::Exp:
            // The number replaces the stored value and is not added to it. The plain and the
            // protected record get the same number.
            engine::Prefs::SetInt(rec::kUserExp, c.number);
            save::PlayerPrefs_MD5::SetInt(rec::kUserExp, c.number);
            RunHook(Hooks().UserItmeUpdate, "House.UserItmeUpdate");
            break;
        case Kind::SetInt:
            // Only the plain record is written; a protected record of the same name keeps its
            // value.
            engine::Prefs::SetInt(c.item, c.number);
            RunHook(Hooks().UserItmeUpdate, "House.UserItmeUpdate");
            RunHook(Hooks().UserItmeUpdate, "House.UserItmeUpdate");
            break;
        case Kind::Announcement:
            break;
    }
}

void Server::CDKuseCallBack(const std::string& Name, std::int32_t isSuccess, const std::string& weapon,
                            const std::string& day) {
    // An answer meant for another nickname is ignored, so it neither grants anything nor
    // overwrites CDKWhy.
    if (Name != UserNickname()) return;
    if (isSuccess == 1) {
        if (Hooks().CDKSuccess) Hooks().CDKSuccess(weapon, day);
        engine::LogInfo("兑换成功!");
    } else {
        // In a refusal the weapon argument carries the reason. It is stored before the hook runs,
        // so that the hook can read it.
        CDKWhy = weapon;
        if (Hooks().CDKLost) Hooks().CDKLost();
        engine::LogInfo("兑换失败!");
    }
}

void Server::UpdateNum(std::int32_t i) {
    if (engine::ui::Text* t = num.get()) t->text = std::to_string(i);
}

void Server::saveITEM() {
    std::optional<std::string> list = files::ReturnedBanList(GetIMEI::IMEIS, GetIMEI::ThisIMEI);
    if (!list) return;
    // Kept in a member because WaitSaveITEM takes no arguments and sends it 2 s later. Without a
    // list nothing is scheduled.
    al = *list;
    Invoke("WaitSaveITEM", 2.0f);
}

void Server::WaitSaveITEM() {
    CallServer("SaveITEM", {al});
}

void Server::saveNames(const std::string& allNmaes) {
    CallServer("SaveName", {allNmaes});
}

bool Server::CDKuse(const std::string& name, const std::string& code) {
    return CallServer("CDKuse", {name, code});
}

// Despite its name it also shows the success text of uploadScore. A null HELP is passed through
// the helpers without effect.
void Server::UploadRefused(engine::GameObject* HELP, const std::string& text) {
    SetChildText(HELP, "HelpText", text);
    Show(HELP, true);
    Show(Child(HELP, "EnterButton"), true);
}

engine::Task Server::uploadScore(ScoreEndItem scoreEndItem, engine::GameObject* HELP) {
    // The panel is kept as a handle and fetched again after the wait, since the scene may change
    // while the coroutine is suspended.
    engine::Handle<engine::GameObject> help(HELP);
    if (!UploadAllowed(engine::Prefs::GetString("GameMode"), engine::Prefs::GetString("MyTeam"),
                       engine::Prefs::GetString("GRDifficulty"), engine::Prefs::GetString("BLDifficulty"),
                       engine::Prefs::GetString("GameTarget"))) {
        UploadRefused(help.get(), std::string(kUploadRefused));
        co_return;
    }
    if (!one) {
        UploadRefused(help.get(), std::string(kUploadRepeated));
        co_return;
    }
    StartCoroutine(updateDailyRankings());
    co_await engine::WaitSeconds{0.2f};
    // The score is inserted into a parsed result, and DailyRankings itself is left alone. This
    // device's copy changes only when the file is fetched again.
    RankingUpdate update = InsertScore(files::ReadDailyRanking(DailyRankings), scoreEndItem);
    if (!update.ranked()) {
        UploadRefused(help.get(), std::string(kUploadNotRanked));
    } else {
        UploadRefused(help.get(), UploadRankedText(update.place));
        // The new text is sent before the announcement, because the announcement's display time
        // tells its receivers to fetch the ranking again.
        CallServer("UploadScore", {update.text});
        CallAll("ShowRedHelp", {UploadAnnouncement(scoreEndItem.name, scoreEndItem.score, update.place),
                                kRankingRefreshTime});
    }
    // Reached whether or not the score was ranked, so an unranked score uses up the upload as
    // well. A refusal because of the game mode returns earlier and leaves it available.
    one = false;
}

void Server::ResTouch() {
    // Lives until the function ends, so that it spans all the writes of the loop.
    engine::PrefsTransaction transaction;
    for (std::string_view control : save::records::kTouchControls)
        engine::Prefs::SetString(save::records::TouchRecord(control), save::records::kTouchDefault);
}

engine::Task Server::adSike_Weapon() {
    co_await engine::WaitSeconds{10.0f};
    ShowAndrodHelp("您的数据与服务器保存的用户数据不符，已被清除");
    co_await engine::WaitSeconds{1.0f};
    // The records go 11 s after the coroutine starts, 1 s after the toast. A development run keeps
    // its records but quits as well.
    if (!IsDevelopmentRun()) engine::Prefs::DeleteAll();
    engine::Engine::Get().Quit();
}

Server& Server::Ensure() {
    // An existing session is returned as it is, whether enabled or not; only a newly made one is
    // switched off below.
    if (Server* s = _this.get()) return *s;
    engine::GameObject* go = engine::Instantiate("Server");
    Server* server = go ? go->GetComponent<Server>() : nullptr;
    if (!server) {
        // An instance without a Server component is of no use here, so it is destroyed and a bare
        // object gets the component instead.
        if (go) engine::Destroy(go);
        go = engine::ActiveScene().CreateGameObject("Server");
        server = go->AddComponent<Server>();
    }
    // Start fetches and connects, so the new session shares its state but stays offline until
    // something enables it.
    server->set_enabled(false);
    return *server;
}

std::string UserNickname() {
    return save::PlayerPrefs_MD5::GetString(rec::kUserName);
}

std::string SessionDeviceId() {
    if (GetIMEI::HasIdentifier()) return GetIMEI::ThisIMEI;
    return GetIMEI::ReadIdentifier();
}

}  // namespace online
