#pragma once
// The rewarded-video advert client as the unlock dialog uses it. The desktop build has no advert
// network: unless a client is set (a phone build's, or a test's), no video is ever ready.
#include <chrono>
#include <functional>
#include <string>

namespace settings {

class RewardedVideo {
  public:
    virtual ~RewardedVideo() = default;
    virtual bool IsReady(const std::string& unit) = 0;
    virtual void Show(const std::string& unit, const std::string& rewardId, const std::string& userId) = 0;
};

// The client in use, or null. The caller keeps it alive while it is set.
RewardedVideo* CurrentRewardedVideo();
void SetRewardedVideo(RewardedVideo* client);

// The wall clock the viewing rule measures with (tests put their own in its place).
using WallClock = std::function<std::chrono::system_clock::time_point()>;
std::chrono::system_clock::time_point WallNow();
void SetWallClock(WallClock clock);

}  // namespace settings
