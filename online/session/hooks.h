#pragma once
// What the service session asks of screens written elsewhere: the lobby's refreshes after a gift,
// the redeem panel's answer, the rankings shown after a new ranking came, and the sponsor panel's
// publication. Each
// screen fills its hook when it is set up; an empty hook is skipped (with a log line).
#include <functional>
#include <string>

namespace engine {
class GameObject;
}

namespace online {

struct SessionHooks {
    std::function<void()> UpdateWeapon;    // House.UpdateWeapon: the lobby's weapon list
    std::function<void()> UserItmeUpdate;  // House.UserItmeUpdate: the lobby's texts
    std::function<void(const std::string& weapon, const std::string& day)> CDKSuccess;  // CDKManager.Success
    std::function<void()> CDKLost;                                                      // CDKManager.Lost
    std::function<void()> RankingsChanged;  // House.SortShow, SortManager: DailyRankings was fetched
    std::function<void(engine::GameObject* panel)> PublishSponsor;  // Sponsor._this from the start screen
};

SessionHooks& Hooks();

}  // namespace online
