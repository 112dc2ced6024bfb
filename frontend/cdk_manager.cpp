/*
 * Takes a typed code, has the server judge it and turns the answer into stored grants and a result
 * panel. Use sends the code and starts a timer; the answer returns through two session hooks set
 * in Awake, which lead to Success or Lost on the registered panel. Both set answered_ to asked_,
 * and the timer reports silence only while answered_ is still behind its own request. Success
 * draws the panel first, then writes the grant, and calls the refresh hooks last because they read
 * the stored records.
 */
#include "frontend/cdk_manager.h"

#include <algorithm>
#include <climits>

#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/core/transform.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"
#include "frontend/widgets.h"
#include "online/session/hooks.h"
#include "online/session/server.h"
#include "save/number_text.h"
#include "save/playerprefs_md5.h"
#include "save/records.h"
#include "save/weapongm.h"

namespace frontend {

namespace {

namespace rec = save::records;

constexpr std::string_view kRzItem = "rz";
// Compared with the raw answer text and used for the caption alone; the stored amount is still the
// number 999.
constexpr std::string_view kPermanentDay = "999";
constexpr std::string_view kNoConnection = "无法连接服务器，兑换码没有发出，请稍后再试";
constexpr std::string_view kNoAnswer = "服务器没有回应，请稍后再试";
constexpr std::string_view kUnreadableAnswer = "兑换结果无法识别，没有获得任何物品";

engine::GameObject* ChildOf(engine::GameObject* root, std::string_view name) {
    engine::Transform* t = root ? root->transform()->Find(name) : nullptr;
    return t ? t->gameObject() : nullptr;
}

// The panel is looked up when the answer arrives, so an answer that finds no registered panel is
// dropped.
void RedeemSucceeded(const std::string& weapon, const std::string& day) {
    if (CDKManager* panel = CDKManager::_this.get()) panel->Success(weapon, day);
}

void RedeemFailed() {
    if (CDKManager* panel = CDKManager::_this.get()) panel->Lost();
}

}  // namespace

// An amount below 1 or an empty name is refused as well: "rz" with "50" gives {true, 50}, while
// any name with "0" gives nothing.
std::optional<RedeemGrant> ReadRedeemAnswer(std::string_view weapon, std::string_view day) {
    std::optional<std::int32_t> amount = save::ParseInt(day);
    if (!amount || *amount < 1 || weapon.empty()) return std::nullopt;
    return RedeemGrant{weapon == kRzItem, *amount};
}

void ApplyRedeemGrant(std::string_view weapon, const RedeemGrant& grant) {
    if (grant.rz) {
        // The sum is made in 64 bits and capped, so 2147483600 plus 100 becomes 2147483647 instead
        // of overflowing.
        std::int64_t balance = static_cast<std::int64_t>(save::weapongm::GetGold()) + grant.amount;
        save::weapongm::SetGold(static_cast<std::int32_t>(std::min<std::int64_t>(balance, INT32_MAX)));
        // The session copy must follow the stored balance: House::CheckBalance clears the
        // preferences and quits when the two differ.
        online::Server::Ensure().r_Z = save::IntText(save::weapongm::GetGold());
        return;
    }
    std::string item(weapon);
    // With a grant of 200, an owned item with 500 uses is left alone and one with 50 goes to 200.
    if (rec::IsOwned(item) && engine::Prefs::GetInt(item) >= grant.amount) return;
    engine::PrefsTransaction raise;
    engine::Prefs::SetInt(item, grant.amount);
    save::PlayerPrefs_MD5::SetInt(rec::CompanionRecord(item), rec::kCompanionValue);
}

// An unlisted reason also gives an empty text, and Lost then falls back on failureText_.
std::string_view RedeemRefusalText(std::string_view reason) {
    if (reason == "unknown") return "兑换码不存在，请检查后再试";
    if (reason == "expired") return "兑换码已过期";
    if (reason == "revoked") return "兑换码已失效";
    if (reason == "used") return "兑换码已被使用";
    if (reason == "used-here") return "你已经使用过这个兑换码了";
    if (reason == "busy") return "服务器繁忙，请稍后再试";
    return {};
}

void CDKManager::Awake() {
    _this = this;
    online::Hooks().CDKSuccess = RedeemSucceeded;
    online::Hooks().CDKLost = RedeemFailed;
    // The text authored in the scene is saved here, before ShowFailure or Lost can overwrite it.
    if (engine::GameObject* text = ChildOf(UI.get(), "Text"))
        if (auto* t = text->GetComponent<engine::ui::Text>()) failureText_ = t->text;
}

void CDKManager::OnDestroy() {
    // If another panel has registered since, the handle and the hooks belong to it and must stay.
    if (_this.get() != this) return;
    _this.reset();
    online::Hooks().CDKSuccess = nullptr;
    online::Hooks().CDKLost = nullptr;
}

void CDKManager::Use() {
    auto* field = inputField.get();
    if (!field || field->text().empty()) return;
    online::Server& server = online::Server::Ensure();
    // An unsent code does not advance asked_ and starts no timer, as there is no answer to wait
    // for.
    if (!server.CDKuse(online::UserNickname(), field->text())) {
        ShowFailure(std::string(kNoConnection));
        return;
    }
    ++asked_;
    StartCoroutine(WaitForAnswer(asked_));
}

engine::Task CDKManager::WaitForAnswer(std::uint32_t asked) {
    co_await engine::WaitSeconds{answerWait};
    // One answer settles all requests made so far: after requests 1 and 2, an answer sets
    // answered_ to 2 and both timers stay silent. The timeout changes only the display, so a later
    // answer is still handled.
    if (answered_ < asked) ShowFailure(std::string(kNoAnswer));
}

void CDKManager::ShowResult(bool success) {
    engine::GameObject* panel = UI.get();
    if (!panel) return;
    // An answer may come after the redeem panel was closed: it opens again to show it.
    if (engine::Transform* holder = panel->transform()->parent()) holder->gameObject()->SetActive(true);
    panel->SetActive(true);
    ShowChild(panel, "Text", !success);
    ShowChild(panel, "EnterButton", success);
    ShowChild(panel, "EnterButton_1", !success);
}

void CDKManager::Success(const std::string& weapon, const std::string& day) {
    // Marked before the answer is read, so that even an unreadable one stops the timer's message.
    answered_ = asked_;
    std::optional<RedeemGrant> grant = ReadRedeemAnswer(weapon, day);
    if (!grant) {
        engine::LogWarning("redeem answer not understood: " + weapon + " " + day);
        ShowFailure(std::string(kUnreadableAnswer));
        return;
    }
    engine::GameObject* panel = UI.get();
    ShowResult(true);
    engine::GameObject* picture = ChildOf(panel, "weapon");
    if (grant->rz) {
        SetChildText(panel, "Name", "使用兑换码成功兑换了" + day + " RZ点");
        if (picture) picture->SetActive(false);
        ShowChild(panel, "Textrz", true);
        SetChildText(panel, "Textrz", "+" + day + "RZ点");
    } else {
        SetChildText(panel, "Name",
                     "使用兑换码成功兑换了" +
                         (day == kPermanentDay ? std::string("永久武器") : day + "次武器") + " " + weapon);
        if (picture) picture->SetActive(true);
        ShowChild(panel, "Textrz", false);
    }
    ApplyRedeemGrant(weapon, *grant);
    if (grant->rz) {
        if (online::Hooks().UserItmeUpdate) online::Hooks().UserItmeUpdate();
    } else {
        if (online::Hooks().UpdateWeapon) online::Hooks().UpdateWeapon();
        std::string icon = "ItemIcon_" + weapon;
        // Without a matching sprite the picture keeps the one it had.
        if (picture && engine::ui::SpriteLibrary::Find(icon))
            SetPicture(engine::Handle<engine::ui::Image>(picture->GetComponent<engine::ui::Image>()), icon);
    }
}

void CDKManager::Lost() {
    answered_ = asked_;
    std::string_view reason = RedeemRefusalText(online::Server::Ensure().CDKWhy);
    SetChildText(UI.get(), "Text", reason.empty() ? failureText_ : std::string(reason));
    ShowResult(false);
    // The same objects serve both outcomes, so what an earlier success left in them is cleared.
    SetChildText(UI.get(), "Name", "");
    ShowChild(UI.get(), "weapon", false);
    ShowChild(UI.get(), "Textrz", false);
}

void CDKManager::ShowFailure(const std::string& text) {
    ShowResult(false);
    SetChildText(UI.get(), "Text", text);
    SetChildText(UI.get(), "Name", "");
    ShowChild(UI.get(), "weapon", false);
    ShowChild(UI.get(), "Textrz", false);
}

void CDKManager::Close() {
    Show(UI, false);
}

void CDKManager::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    engine::ReadReference(f, "inputField", ctx, gameObject(), inputField);
    ReadObject(f, "UI", ctx, gameObject(), UI);
    answerWait = engine::ReadFloat(f, "answerWait", answerWait);
}

// A scene handle added to Deserialize needs a line here too.
void CDKManager::RemapReferences(const engine::CloneMap& map) {
    map.Remap(inputField);
    map.Remap(UI);
}

}  // namespace frontend
