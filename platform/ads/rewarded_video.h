#pragma once
// The rewarded-video advert client: initialised with the network's application id and key, it
// requests the video of a unit, says whether it is ready, and shows it with a reward id and a user
// id. The reward callback runs once a shown video has been watched to its end. While a video is on
// screen the game is paused, as on a phone whose activity the video covers.
#include <functional>
#include <string>

namespace platform {

class RewardedVideo {
  public:
    using RewardCallback = std::function<void(const std::string& rewardId, const std::string& userId)>;

    virtual ~RewardedVideo() = default;
    virtual void Init(const std::string& appId, const std::string& appKey) = 0;
    // Registers the unit and asks for its next video.
    virtual void Request(const std::string& unit) = 0;
    virtual bool IsReady(const std::string& unit) const = 0;
    // Shows the unit's video; nothing when it is not ready.
    virtual void Show(const std::string& unit, const std::string& rewardId, const std::string& userId) = 0;
    virtual void SetRewardCallback(RewardCallback callback) = 0;
};

// The client of the running platform (the desktop stand-in on Linux), initialised from the
// settings "adverts.app_id" and "adverts.app_key" on first use.
RewardedVideo& Ads();
// Puts another client in its place (tests); nullptr goes back to the platform's own. The caller
// keeps it alive while it is set.
void SetAds(RewardedVideo* ads);
// The rewarded-video unit of the settings ("adverts.unit_id").
std::string AdvertUnit();

}  // namespace platform
