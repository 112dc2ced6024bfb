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

    void Awake() override;
    void OnDestroy() override;

    // A short notice: the device's toast on Android, "安卓：" + text in the log elsewhere.
    void ShowAndrodHelp(const std::string& help);
    std::int32_t GetfrontKill() const;
    void SetfrontKill(std::int32_t kill);

    // The running session; one is made (kept across scene loads) when no start-up scene made it.
    static Server& Ensure();
};

}  // namespace online
