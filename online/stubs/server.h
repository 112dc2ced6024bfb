#pragma once
// The service session as the match needs it, until the online code exists: the shared ranking
// title, the enciphered match-kill counter and the toast helper. It outlives scene loads.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "online/settlement/ranking_upload.h"

namespace online {

class Server final : public engine::ComponentT<Server> {
  public:
    static inline engine::Handle<Server> _this;

    // The user's title in the daily ranking ("全服第一名" ... or empty).
    std::string SortStr;
    // The current match was played with the debug and assist panel opened.
    bool GameisFZ = false;
    // Plain decimal mirror of the premium balance.
    std::string r_Z = "0";
    // The match-kill counter, enciphered with the build's fixed key.
    std::string frontKill;

    // Stand-ins of the full session's state, kept here until the session replaces this stub. The
    // lobby, the shop and the settlement read and write them by these names.
    // Legacy-save flag: missing weapon companions are tolerated while it is set.
    bool isyaunban = false;
    // The lobby notice, fetched once and then shown from here.
    std::string HouseNotice;
    // Host of the server files and of the peer connection.
    std::string ServerText;
    // Screen size taken at start-up.
    std::int32_t W = 0;
    std::int32_t H = 0;
    // One score upload is still allowed in this lobby visit.
    bool one = true;
    // The last fetched daily ranking text.
    std::string DailyRankings;
    // Remote calls this stub would have sent, in order ("UploadScore", "ShowRedHelp"): the stub
    // has no connection, so it keeps them for whoever looks (tests, the log).
    struct SentCall {
        std::string name;
        std::string text;
        float time = 0.0f;
    };
    std::vector<SentCall> sent;

    void Awake() override;
    void OnDestroy() override;

    // A short notice: the device's toast on Android, "安卓：" + text in the log elsewhere.
    void ShowAndrodHelp(const std::string& help);
    std::int32_t GetfrontKill() const;
    void SetfrontKill(std::int32_t kill);

    // Starts a fresh fetch of the daily ranking (the stub has nothing to fetch from: it keeps the
    // text it has).
    void UpdateDailyRankings();
    // The score upload: the rule, the ranking's new text and the place, shown in the panel `HELP`
    // (its "HelpText" and "EnterButton"). Runs on this object so it outlives the settlement scene.
    engine::Task uploadScore(ScoreEndItem scoreEndItem, engine::Handle<engine::GameObject> HELP);
    // The inventory's data clear: 10 s, the notice, 1 s, the store erased, the game quits.
    engine::Task adSike_Weapon();

    // The running session; one is made (kept across scene loads) when no start-up scene made it.
    static Server& Ensure();
};

}  // namespace online
