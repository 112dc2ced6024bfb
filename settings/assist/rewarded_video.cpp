/*
 * Holds the advert client and the clock in use, both replaceable at run time.
 */
#include "settings/assist/rewarded_video.h"

#include <utility>

namespace settings {

namespace {

RewardedVideo* g_client = nullptr;

// Built on first use, so it is ready even for code that runs during static initialisation.
WallClock& Clock() {
    static WallClock clock;
    return clock;
}

}  // namespace

RewardedVideo* CurrentRewardedVideo() {
    return g_client;
}

void SetRewardedVideo(RewardedVideo* client) {
    g_client = client;
}

std::chrono::system_clock::time_point WallNow() {
    // An empty clock means the system clock, so setting an empty one brings it back.
    return Clock() ? Clock()() : std::chrono::system_clock::now();
}

void SetWallClock(WallClock clock) {
    Clock() = std::move(clock);
}

}  // namespace settings
