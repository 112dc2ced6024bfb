#include "platform/ads/desktop_ads.h"

#include <cmath>
#include <memory>

#include "engine/config/settings.h"
#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace platform {

namespace {

constexpr const char* kPanelTemplate = "AdvertPanel";
constexpr const char* kPanelName = "AdvertPanel";
constexpr float kDefaultVideoSeconds = 15.0f;

// Not owned here: whoever sets it must keep it alive until it is replaced or set back to null.
RewardedVideo* g_override = nullptr;

engine::GameObject* Panel() {
    return engine::GameObject::Find(kPanelName);
}

void SetChildText(engine::GameObject* root, const char* path, const std::string& text) {
    if (!root) return;
    if (engine::Transform* t = root->transform()->Find(path))
        if (auto* label = t->gameObject()->GetComponent<engine::ui::Text>()) label->text = text;
}

void SetChildActive(engine::GameObject* root, const char* path, bool active) {
    if (!root) return;
    if (engine::Transform* t = root->transform()->Find(path)) t->gameObject()->SetActive(active);
}

// The panel's look follows the client: countdown, progress, which button shows.
class AdvertPanel final : public engine::ComponentT<AdvertPanel> {
  public:
    void Update() override {
        DesktopAds& ads = DesktopAdvertClient();
        engine::GameObject* root = gameObject();
        // Rounded up, so 14.2 seconds left reads as 15 and 0 appears only when the time is over.
        int left = static_cast<int>(std::ceil(ads.remaining()));
        SetChildText(root, "Video/Countdown",
                     ads.watched() ? "奖励已发放" : std::to_string(left) + " 秒后获得奖励");
        SetChildActive(root, "SkipButton", !ads.watched());
        SetChildActive(root, "CloseButton", ads.watched());
        // The fill is the share already watched: 6 of 15 seconds left gives 0.6. The lower bound
        // keeps a configured length of 0 from dividing by zero.
        if (engine::Transform* t = root->transform()->Find("Video/Progress/Fill"))
            if (auto* fill = t->gameObject()->GetComponent<engine::ui::Image>())
                fill->fillAmount = 1.0f - ads.remaining() / std::max(ads.videoSeconds(), 0.001f);
    }
    void Skip() { DesktopAdvertClient().Skip(); }
    void Close() { DesktopAdvertClient().Close(); }
};

// Uses the unscaled frame time because Show sets the time scale to 0; scaled time would stand
// still and the video would never end.
class AdvertClock final : public engine::System {
  public:
    void EndFrame() override { DesktopAdvertClient().Advance(engine::Time::unscaledDeltaTime); }
};

}  // namespace

void DesktopAds::Init(const std::string& appId, const std::string& appKey) {
    appId_ = appId;
    appKey_ = appKey;
    engine::LogInfo("adverts: initialised application " + appId);
}

void DesktopAds::Request(const std::string& unit) {
    ready_[unit] = true;
}

// While one video shows, no unit is ready, which also stops a second Show from starting.
bool DesktopAds::IsReady(const std::string& unit) const {
    auto it = ready_.find(unit);
    return !showing_ && it != ready_.end() && it->second;
}

void DesktopAds::Show(const std::string& unit, const std::string& rewardId, const std::string& userId) {
    if (!IsReady(unit)) return;
    // Each request pays for one showing; the unit must be requested again even if the video is
    // skipped.
    ready_[unit] = false;
    showing_ = true;
    watched_ = false;
    remaining_ = videoSeconds_;
    rewardId_ = rewardId;
    userId_ = userId;
    // Saved before the freeze so that Hide can restore it. As Show cannot nest, the saved value is
    // never the 0 set by this client.
    timeScaleBefore_ = engine::Time::timeScale;
    engine::Time::timeScale = 0.0f;
    if (!Panel() && engine::Resources::Exists(kPanelTemplate)) {
        if (engine::GameObject* panel = engine::Instantiate(kPanelTemplate)) {
            // Panel looks the object up by this name, so the instance must carry it for Hide to
            // find and destroy it.
            panel->set_name(kPanelName);
            engine::DontDestroyOnLoad(panel);
        }
    }
}

void DesktopAds::Advance(float dt) {
    if (!showing_ || watched_) return;
    remaining_ -= dt;
    if (remaining_ <= 0.0f) Finish();
}

// Grants the reward when the time runs out, not when the panel is closed. watched_ is set before
// the callback, and Advance returns early from then on, so one showing rewards once.
void DesktopAds::Finish() {
    remaining_ = 0.0f;
    watched_ = true;
    if (reward_) reward_(rewardId_, userId_);
}

void DesktopAds::Skip() {
    if (showing_ && !watched_) Hide();
}

void DesktopAds::Close() {
    if (showing_ && watched_) Hide();
}

void DesktopAds::Hide() {
    showing_ = false;
    engine::Time::timeScale = timeScaleBefore_;
    if (engine::GameObject* panel = Panel()) engine::Destroy(panel);
}

// The video length is read from the settings on the first call and then stays fixed for the whole
// run.
DesktopAds& DesktopAdvertClient() {
    static DesktopAds ads(static_cast<float>(
        engine::config::Current().GetFloat("adverts.desktop_video_seconds", kDefaultVideoSeconds)));
    return ads;
}

// An override wins and is returned as it is; the desktop client is initialised from the settings
// only when it is really used.
RewardedVideo& Ads() {
    if (g_override) return *g_override;
    DesktopAds& ads = DesktopAdvertClient();
    if (!ads.initialised())
        ads.Init(engine::config::Current().GetString("adverts.app_id"),
                 engine::config::Current().GetString("adverts.app_key"));
    return ads;
}

void SetAds(RewardedVideo* ads) {
    g_override = ads;
}

std::string AdvertUnit() {
    return engine::config::Current().GetString("adverts.unit_id");
}

void InstallDesktopAds() {
    auto& registry = engine::ComponentRegistry::Get();
    registry.Register<AdvertPanel>("AdvertPanel");
    registry.RegisterMethod<AdvertPanel>("Skip", &AdvertPanel::Skip);
    registry.RegisterMethod<AdvertPanel>("Close", &AdvertPanel::Close);
    // The check keeps a repeated install from adding a second clock, which would count every video
    // down at double speed.
    if (!engine::Engine::Get().GetSystem<AdvertClock>())
        engine::Engine::Get().AddSystem(std::make_unique<AdvertClock>(), 201);
}

}  // namespace platform
