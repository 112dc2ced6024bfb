#include "online/stubs/server.h"

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "platform/device/device_bridge.h"
#include "save/number_text.h"
#include "save/records.h"
#include "save/weapongm.h"

namespace online {

void Server::Awake() {
    _this = this;
    frontKill = save::weapongm::EncryptDES("0", save::weapongm::FixedKey());
}

void Server::OnDestroy() {
    if (_this.get() == this) _this.reset();
}

void Server::ShowAndrodHelp(const std::string& help) {
#ifdef __ANDROID__
    platform::Device().ShowToast(help);
#else
    engine::LogInfo("安卓：" + help);
#endif
}

std::int32_t Server::GetfrontKill() const {
    std::string plain = save::weapongm::DecryptDES(frontKill, save::weapongm::FixedKey());
    return save::ParseInt(plain).value_or(0);
}

void Server::SetfrontKill(std::int32_t kill) {
    frontKill = save::weapongm::EncryptDES(save::IntText(kill), save::weapongm::FixedKey());
}

void Server::ResTouch() {
    engine::PrefsTransaction transaction;
    for (std::string_view control : save::records::kTouchControls)
        engine::Prefs::SetString(save::records::TouchRecord(control), save::records::kTouchDefault);
}

void Server::UpdateDailyRankings() {
    engine::LogInfo("daily ranking refresh asked for");
}

Server& Server::Ensure() {
    if (Server* s = _this.get()) return *s;
    engine::GameObject* go = engine::ActiveScene().CreateGameObject("Server");
    engine::DontDestroyOnLoad(go);
    return *go->AddComponent<Server>();
}

}  // namespace online
