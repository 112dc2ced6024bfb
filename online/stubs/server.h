#pragma once
// The service session as the match needs it, until the online code exists: the shared ranking
// title, the enciphered match-kill counter and the toast helper. It outlives scene loads.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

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
    // The screen size the start-up gate found (0 until it ran: the current screen then).
    std::int32_t W = 0, H = 0;
    // The sponsor panel may be opened (the live-stream file's third line).
    bool is是否能打开赞助 = false;

    void Awake() override;
    void OnDestroy() override;

    // A short notice: the device's toast on Android, "安卓：" + text in the log elsewhere.
    void ShowAndrodHelp(const std::string& help);
    std::int32_t GetfrontKill() const;
    void SetfrontKill(std::int32_t kill);
    // Writes the default touch layout: every "Touch_" record "0,0,1,1", in one commit.
    void ResTouch();
    // Fetches the daily ranking again (nothing to fetch from until the service session exists).
    void UpdateDailyRankings();

    // The running session; one is made (kept across scene loads) when no start-up scene made it.
    static Server& Ensure();
};

}  // namespace online
