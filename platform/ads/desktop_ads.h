#pragma once
// The desktop stand-in of the rewarded-video network. A requested unit is ready at once. Showing
// it opens the panel "AdvertPanel" (content/ui/AdvertPanel.json) over every scene: a "video" with
// a countdown of `videoSeconds` that can be skipped. The reward callback runs only when the
// countdown has run out; then the panel offers to close. Game time stands still while the panel
// is open (Time.timeScale 0), and the unit must be requested again after each show.
//
// The panel's buttons call Skip and Close; Advance(dt) runs the countdown (a system does it each
// frame with the unscaled frame time), so tests can watch a whole video without waiting.
#include <map>
#include <string>

#include "platform/ads/rewarded_video.h"

namespace platform {

class DesktopAds final : public RewardedVideo {
  public:
    explicit DesktopAds(float videoSeconds = 15.0f) : videoSeconds_(videoSeconds) {}

    void Init(const std::string& appId, const std::string& appKey) override;
    void Request(const std::string& unit) override;
    bool IsReady(const std::string& unit) const override;
    void Show(const std::string& unit, const std::string& rewardId, const std::string& userId) override;
    void SetRewardCallback(RewardCallback callback) override { reward_ = std::move(callback); }

    // The countdown of the video on screen, in seconds of real time.
    void Advance(float dt);
    // Closes the video before its end: no reward.
    void Skip();
    // Closes the panel after the end (the reward was paid when the countdown ran out).
    void Close();

    bool showing() const { return showing_; }
    bool watched() const { return watched_; }
    float remaining() const { return remaining_; }
    float videoSeconds() const { return videoSeconds_; }
    bool initialised() const { return !appId_.empty(); }

  private:
    void Finish();
    void Hide();

    float videoSeconds_;
    std::string appId_, appKey_;
    std::map<std::string, bool> ready_;
    RewardCallback reward_;
    bool showing_ = false;
    bool watched_ = false;
    float remaining_ = 0.0f;
    float timeScaleBefore_ = 1.0f;
    std::string rewardId_, userId_;
};

// The stand-in the game runs with (a no-op on a phone build, which has a real client).
DesktopAds& DesktopAdvertClient();

// Registers the panel's component ("AdvertPanel") and the system that runs the countdown.
void InstallDesktopAds();

}  // namespace platform
