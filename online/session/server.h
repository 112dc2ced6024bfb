#pragma once
// The service session: the one peer connection to the game server and its remote calls, the
// server files it fetches (daily ranking, watermark), the state scenes share, and the toast.
//
// Created with the start-up scene (Awake publishes `_this` and keeps the object across scene
// loads) and switched on by the device check: Start fetches, connects and mirrors the balance.
// Remote calls and finished downloads arrive between frames (engine/net's step). Calls that name
// a gift or correction are acted on only when the server itself sent them; the same text from
// another game is an announcement and nothing more.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/net/peer.h"
#include "online/files/server_files.h"
#include "online/session/red_help.h"

namespace engine::ui {
class Text;
}

namespace online {

using files::ScoreEndItem;

class Server final : public engine::ComponentT<Server> {
  public:
    static inline engine::Handle<Server> _this;

    std::string ServerText;     // host of the server files and of the peer connection
    std::string DailyRankings;  // the last fetched daily ranking
    std::string SortStr;        // the user's title in the daily ranking, set by the lobby
    std::string HouseNotice;    // the lobby notice, fetched by the lobby
    std::int32_t W = 0;
    std::int32_t H = 0;
    bool isLocal = true;    // development runs read local copies of the server files
    bool GameisFZ = false;  // the match was played with the debug and assist panel opened
    std::string r_Z = "0";  // plain decimal mirror of the premium balance
    bool is是否能打开赞助 = false;
    bool isyaunban = false;
    std::string frontKill;  // the match-kill counter, enciphered with the fixed key
    engine::Handle<engine::ui::Text> num;
    std::string al;   // the ban list being sent back
    bool one = true;  // one score upload is still allowed in this lobby visit
    // Why the server refused the last redeem code ("unknown", "expired", "used", "used-here",
    // "revoked"; empty when it gave no reason).
    std::string CDKWhy;

    static constexpr float kRankingRefreshLow = 6.5f;
    static constexpr float kRankingRefreshHigh = 6.7f;

    Server();
    Server(const Server& other);

    void Awake() override;
    // The session starts: fetches the ranking and the watermark, connects, mirrors the balance.
    void Start() override;
    void OnDestroy() override;
    // Fields: "ServerText" (empty: the settings' host).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;

    void ShowAndrodHelp(const std::string& help);
    std::int32_t GetfrontKill() const;
    void SetfrontKill(std::int32_t kill);

    void UpdateDailyRankings();
    engine::Task updateDailyRankings();
    engine::Task GetLeftUpText();
    void StartWaitCo();
    engine::Task WaitCo();
    void saveITEM();
    void WaitSaveITEM();
    void saveNames(const std::string& allNmaes);
    // Sends the code to the server for the nickname; false when there is no connection.
    bool CDKuse(const std::string& name, const std::string& code);
    engine::Task uploadScore(ScoreEndItem scoreEndItem, engine::GameObject* HELP);
    void ResTouch();
    engine::Task adSike_Weapon();
    void WaitQuit();

    // The connection to ServerText on the peer port; a running or open one is left as it is.
    void Connect();
    engine::net::PeerState ConnectionState() const;
    bool CallServer(const std::string& name, std::vector<engine::net::Arg> args);
    bool CallAll(const std::string& name, std::vector<engine::net::Arg> args);

    // Receivers of the calls the server delivers. A redeem answer that another game relays is
    // not the server's word and grants nothing.
    void ShowRedHelp(const std::string& strs, float time, bool fromServer);
    void CDKuseCallBack(const std::string& Name, std::int32_t isSuccess, const std::string& weapon,
                        const std::string& day);
    void UpdateNum(std::int32_t i);

    // The folder address of a server file on ServerText.
    std::string FileUrl(const std::string& name) const;
    // The running session; one is made (switched off, kept across scene loads) when no start-up
    // scene made it, so that a match started on its own has the shared state.
    static Server& Ensure();

  private:
    // A copy of the component gets a connection of its own.
    struct PeerLink {
        std::unique_ptr<engine::net::PeerClient> client;
        bool wasConnected = false;
        PeerLink();
        PeerLink(const PeerLink&) : PeerLink() {}
        PeerLink& operator=(const PeerLink&) = delete;
    };

    void Receive(const engine::net::RemoteCall& call);
    void ConnectionEnded(const std::string& reason);
    engine::GameObject* MakeBanner(const std::string& text, float time);
    void ApplyCommand(const RedHelpCommand& command);
    void UploadRefused(engine::GameObject* HELP, const std::string& text);

    PeerLink peer_;
};

// The nickname: the protected record "UserName".
std::string UserNickname();
// The identifier the session connects with: GetIMEI's once read, else the device's own.
std::string SessionDeviceId();

}  // namespace online
