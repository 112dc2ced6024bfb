#pragma once
// The start-up gate: prepares the save, checks the service state and the newest version, starts
// the device check and offers the play button once the session had a moment to connect.
//
//   loading ("加载中", the timeout text after 10 s)
//     -> closed (final) | version check -> outdated (final) | device check
//     -> banned (final) | no identifier (final) | ready: play button within 2.2 s -> lobby
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/net/http.h"
#include "online/files/server_files.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace online {

// The lobby "House": the second scene of the build list.
inline constexpr int kLobbyBuildIndex = 1;

class Login final : public engine::ComponentT<Login> {
  public:
    static inline engine::Handle<Login> _this;

    bool isOffline = false;
    std::string ServerStateStr;
    std::string VersionStr;
    std::string ServerText;
    engine::Handle<engine::ui::Image> LoginBackGroundUI;
    engine::Handle<engine::ui::Text> ServerVersion;
    engine::Handle<engine::ui::Text> ServerStateText;
    engine::Handle<engine::GameObject> PlayButton;
    engine::Handle<engine::GameObject> noGETITME;
    engine::Handle<engine::GameObject> GXButton;
    engine::Handle<engine::GameObject> SponsorPanle;
    engine::Handle<engine::GameObject> ServerSY;

    std::string FrontVersion = "1.1";
    engine::net::Download ServerState;
    float ServerStateLoadTime = 0.0f;
    bool isBan = false;
    std::string ThisIMEI;
    std::string ai, ak, md;

    static constexpr std::string_view kLoading = "加载中";
    static constexpr float kLoadingTimeout = 10.0f;

    // The build's own version text (the application's version).
    static std::string ApplicationVersion();
    // The clock of the ban check (tests set another).
    static inline std::function<files::DateTime()> clock = files::LocalNow;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // Fields: "isOffline", the widget and object paths above, and "ServerStateStr", "VersionStr",
    // "ServerText" (empty: from the settings).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;

    void WaitStart();
    engine::Task GetServer();
    engine::Task WaitVis();
    void Play();
    void UpdateGame();
    engine::Task updateGame();
    void NoSuperAuthorityEnter();
    void 修复开始();
    void Ban(const std::string& why, const std::string& EndTime);
    static std::optional<std::int32_t> DateDiff(const files::DateTime& dateStart, const std::string& dateEnd);

  private:
    void VersionChecked(const std::string& text);
    void TryShowPlay();
    void LoadLobby();
    bool PlayButtonShown() const;
};

}  // namespace online
