/*
 * Keeps the state that outlives a scene, above all the enciphered kill counter, and runs the score
 * upload against the ranking text it holds. Ensure makes the object on first need and Awake
 * publishes it in _this, which later calls find. Calls meant for a remote side are appended to
 * `sent` in order.
 */
#include "online/stubs/server.h"

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"
#include "platform/device/device_bridge.h"
#include "save/number_text.h"
#include "save/playerprefs_md5.h"
#include "save/records.h"
#include "save/weapongm.h"

namespace online {

void Server::Awake() {
    _this = this;
    // The counter starts as an enciphered zero, because GetfrontKill always deciphers what is
    // stored here.
    frontKill = save::weapongm::EncryptDES("0", save::weapongm::FixedKey());
}

void Server::OnDestroy() {
    if (_this.get() == this) _this.reset();
}

void Server::ShowAndrodHelp(const std::string& help) {
#ifdef __ANDROID__
    platform::Device().ShowToast(help);
#else
    // The desktop build stands in for the phone: the notice is logged and shown over the scene.
    engine::LogInfo("安卓：" + help);
    platform::Device().ShowToast(help);
#endif
}

std::int32_t Server::GetfrontKill() const {
    std::string plain = save::weapongm::DecryptDES(frontKill, save::weapongm::FixedKey());
    // Text that does not parse as a number counts as 0 kills.
    return save::ParseInt(plain).value_or(0);
}

void Server::SetfrontKill(std::int32_t kill) {
    frontKill = save::weapongm::EncryptDES(save::IntText(kill), save::weapongm::FixedKey());
}

void Server::UpdateDailyRankings() {
    engine::LogInfo("更新日排行榜");
}

namespace {

namespace rec = save::records;

constexpr float kRankingWait = 0.2f;
constexpr float kDataClearWait = 10.0f;
constexpr float kQuitWait = 1.0f;

// The panel's "HelpText" says `text`; the panel and its "EnterButton" show.
void ShowHelp(engine::GameObject* help, std::string_view text) {
    // The panel belongs to the settlement scene and may be gone by the time the upload answers.
    if (!help) return;
    if (engine::Transform* t = help->transform()->Find("HelpText"))
        if (auto* label = t->gameObject()->GetComponent<engine::ui::Text>()) label->text = std::string(text);
    // The leaving notice hides this button, so it has to be switched on again here.
    if (engine::Transform* b = help->transform()->Find("EnterButton")) b->gameObject()->SetActive(true);
    help->SetActive(true);
}

// The enemy team's difficulty decides, so the rule reads all the stored match settings.
bool StoredMatchMayUpload() {
    return UploadAllowed(engine::Prefs::GetString(rec::kGameMode), engine::Prefs::GetString(rec::kMyTeam),
                         engine::Prefs::GetString(rec::kGRDifficulty),
                         engine::Prefs::GetString(rec::kBLDifficulty),
                         engine::Prefs::GetString(rec::kGameTarget));
}

}  // namespace

// Both parameters are taken by value, so the coroutine still owns them after its wait. The handle
// is resolved anew for each notice, because the panel can disappear in between.
engine::Task Server::uploadScore(ScoreEndItem scoreEndItem, engine::Handle<engine::GameObject> HELP) {
    // The match rule is tested before the repeat rule, and a refused match leaves `one` set, so a
    // later valid match can still be uploaded.
    if (!StoredMatchMayUpload()) {
        ShowHelp(HELP.get(), kUploadRefused);
        co_return;
    }
    if (!one) {
        ShowHelp(HELP.get(), kUploadRepeated);
        co_return;
    }
    UpdateDailyRankings();
    co_await engine::WaitSeconds(kRankingWait);
    RankingUpdate update = InsertScore(ParseRankings(DailyRankings), scoreEndItem);
    if (update.ranked()) {
        ShowHelp(HELP.get(), UploadRankedText(update.place));
        sent.push_back({"UploadScore", update.text, 0.0f});
        // Announces the place after the new ranking text has been queued; the order in `sent` is
        // the order of the calls.
        sent.push_back({"ShowRedHelp",
                        UploadAnnouncement(scoreEndItem.name, scoreEndItem.score, update.place),
                        kRankingRefreshTime});
        engine::LogInfo("UploadScore: " + update.text);
    } else {
        ShowHelp(HELP.get(), kUploadNotRanked);
    }
    // Reached for an unranked score as well, so that also uses up the one upload.
    one = false;
}

engine::Task Server::adSike_Weapon() {
    co_await engine::WaitSeconds(kDataClearWait);
    ShowAndrodHelp("存档与服务器保存的用户数据不一致，已被清除！");
    co_await engine::WaitSeconds(kQuitWait);
    engine::Prefs::DeleteAll();
    engine::Engine::Get().Quit();
}

Server& Server::Ensure() {
    if (Server* s = _this.get()) return *s;
    engine::GameObject* go = engine::ActiveScene().CreateGameObject("Server");
    engine::DontDestroyOnLoad(go);
    return *go->AddComponent<Server>();
}

}  // namespace online
