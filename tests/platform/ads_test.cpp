// The desktop stand-in of the rewarded-video network: readiness, the paused game while a video
// shows, the reward only at the end, skipping, and the settings it starts from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/config/paths.h"
#include "engine/config/settings.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "platform/ads/desktop_ads.h"

namespace {

using platform::DesktopAds;

// The tests play the video by hand: Request and Show start it, Advance passes its seconds, and
// Close or Skip ends it. The callback set in SetUp collects rewards in the fixture, so a test can
// tell how many were paid and when. A running video also sets the global engine::Time::timeScale
// to 0, which is why the engine is reset around each test.
struct Reward {
    std::string rewardId, userId;
};

class Ads : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Engine::Reset();
        ads.SetRewardCallback([this](const std::string& r, const std::string& u) {
            rewards.push_back({r, u});
        });
        ads.Init("100001", "key");
    }
    void TearDown() override { engine::Engine::Reset(); }

    // Length of the video in seconds; the tests place their steps just before and after it.
    DesktopAds ads{15.0f};
    std::vector<Reward> rewards;
};

TEST_F(Ads, ReadyOnlyOnceRequestedAndNotWhileShowing) {
    EXPECT_FALSE(ads.IsReady("200001"));
    // Without a request there is nothing to show, so this call has no effect.
    ads.Show("200001", "rewardid", "userId");
    EXPECT_FALSE(ads.showing());
    ads.Request("200001");
    EXPECT_TRUE(ads.IsReady("200001"));
    EXPECT_FALSE(ads.IsReady("other"));
    ads.Show("200001", "rewardid", "userId");
    EXPECT_TRUE(ads.showing());
    EXPECT_FALSE(ads.IsReady("200001"));
    ads.Skip();
    EXPECT_FALSE(ads.IsReady("200001")) << "each show needs a new request";
}

TEST_F(Ads, RewardOnlyWhenWatchedToTheEnd) {
    ads.Request("200001");
    ads.Show("200001", "rewardid", "userId");
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.0f);
    ads.Advance(14.9f);
    EXPECT_TRUE(rewards.empty());
    ads.Close();  // cannot close before the end
    EXPECT_TRUE(ads.showing());
    // 14.9 and 0.2 make 15.1 seconds, just past the end. Advance counts its own seconds, so the
    // video runs on while the game stands still.
    ads.Advance(0.2f);
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].rewardId, "rewardid");
    EXPECT_EQ(rewards[0].userId, "userId");
    // The finished video stays open until Close, and more time must not pay a second reward.
    ads.Advance(5.0f);
    EXPECT_EQ(rewards.size(), 1u);
    ads.Close();
    EXPECT_FALSE(ads.showing());
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1.0f);
}

TEST_F(Ads, SkippedVideoPaysNothingAndResumesTheGame) {
    ads.Request("200001");
    // A value other than 1 shows that the earlier scale is restored and not simply the normal
    // speed.
    engine::Time::timeScale = 0.5f;
    ads.Show("200001", "rewardid", "userId");
    ads.Advance(10.0f);
    ads.Skip();
    // Together 20 seconds, more than the video's length: a skipped video that kept counting would
    // pay here.
    ads.Advance(10.0f);
    EXPECT_TRUE(rewards.empty());
    EXPECT_FALSE(ads.showing());
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 0.5f);
    engine::Time::timeScale = 1.0f;
}

TEST(AdsSettings, TheClientStartsFromTheShippedSettings) {
    auto shipped = engine::config::Settings::LoadFiles(engine::config::ContentDir() / "settings.toml",
                                                       std::nullopt, false);
    ASSERT_TRUE(shipped.ok());
    // Must come before the calls below, which read the current settings.
    engine::config::SetCurrent(std::move(shipped.settings));
    EXPECT_EQ(platform::AdvertUnit(), "200001");
    platform::Ads();
    EXPECT_TRUE(platform::DesktopAdvertClient().initialised());
    EXPECT_FLOAT_EQ(platform::DesktopAdvertClient().videoSeconds(), 15.0f);
}

}  // namespace
