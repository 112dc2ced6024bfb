/*
 * Runs a dialog that closes on refusal or at the end of its countdown. Accepting starts a video
 * and notes the wall time, which ResultTask compares with the clock a second later to decide
 * whether to show the "OP" button.
 */
#include "settings/assist/etc_buttwnew.h"

#include <cmath>

#include "engine/config/settings.h"
#include "engine/core/gameobject.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "online/session/server.h"
#include "settings/assist/rewarded_video.h"

namespace settings {

void ETCButtwnew::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) {
    engine::ReadReference(fields, "HelpText", ctx, gameObject(), HelpText);
    md = engine::ReadString(fields, "md", md);
}

void ETCButtwnew::RemapReferences(const engine::CloneMap& map) {
    map.Remap(HelpText);
}

void ETCButtwnew::Start() {
    _time = kCountdown;
    // A unit id from the scene wins; the setting only fills an empty one.
    if (md.empty()) md = engine::config::Current().GetString("adverts.unit_id");
}

void ETCButtwnew::Update() {
    _time -= engine::Time::deltaTime;
    // Rounds to the nearest second, so 9.6 shows as 10.
    if (HelpText) HelpText->text = "不用(" + std::to_string(static_cast<long>(std::lround(_time))) + ")";
    if (_time < 0.0f) gameObject()->SetActive(false);
}

void ETCButtwnew::On_No() {
    gameObject()->SetActive(false);
}

void ETCButtwnew::On_Yes() {
    RewardedVideo* video = CurrentRewardedVideo();
    // The dialog stays open here, so the user can press again while the countdown lasts.
    if (!video || !video->IsReady(md)) {
        online::Server::Ensure().ShowAndrodHelp(kNotReadyToast);
        return;
    }
    video->Show(md, "rewardid", "userId");
    adtime = WallNow();
    StartCoroutine(ResultTask());
}

// Part seconds are cut off: 8.9 s counts as 8 and fails, while 120 s passes on its 2 minutes.
bool ETCButtwnew::Watched(std::chrono::system_clock::duration d) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(d).count();
    return seconds % 60 > 8 || (seconds / 60) % 60 > 1;
}

engine::Task ETCButtwnew::ResultTask() {
    co_await engine::WaitSeconds{1.0f};
    // Too short a time ends the task silently and leaves the dialog as it is.
    if (!Watched(WallNow() - adtime)) co_return;
    if (engine::Transform* parent = transform()->parent())
        if (engine::Transform* op = parent->Find("OP")) op->gameObject()->SetActive(true);
    gameObject()->SetActive(false);
    online::Server::Ensure().ShowAndrodHelp(kUnlockedToast);
}

}  // namespace settings
