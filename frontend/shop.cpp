/*
 * Runs the shop screen. Shop makes the entries from the catalogue, shows the lists, the model
 * preview and the messages, and pays for rewarded videos. The buy button of a ShopItme asks
 * OpenRefusal and then opens BUY through Shop::_this; BUY passes the choice to Buy and, on
 * success, has Shop check the balances and redraw them. ShopVVIPManager makes the VVIP entries
 * with the same helper and slides their carousel. What they share is the stored records and
 * Shop::_this, and a failed balance check erases those records and quits.
 */
#include "frontend/shop.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/rect_transform.h"
#include "engine/window/screen.h"
#include "frontend/item_catalogue.h"
#include "frontend/widgets.h"
#include "online/session/get_imei.h"
#include "online/session/server.h"
#include "platform/ads/rewarded_video.h"
#include "save/number_text.h"
#include "save/playerprefs_md5.h"
#include "save/records.h"
#include "save/weapongm.h"

namespace frontend {

namespace {

namespace rec = save::records;
using engine::Prefs;
using save::IntText;

// Positions in Shop::Hid. The order of the "Hid" list in the scene must match them, or another
// panel is switched.
enum PanelIndex : size_t {
    kPreview = 0,
    kMessage = 3,
    kGameHelp = 4,
    kWeaponList = 5,
    kModelList = 6,
    kItemList = 7,
    kVVIPList = 22,
};

constexpr int kWideScreen = 1920;
constexpr float kReferenceHeight = 1080.0f;
// Added only where a balance becomes text, never to what is stored or compared: 5000 stored GP
// appear as 5006 in the status texts.
constexpr int kDisplayOffset = 6;
constexpr float kSceneDelay = 1.0f;
constexpr float kNameCheckDelay = 1.0f;
constexpr float kRewardWait = 1.0f;
constexpr float kPurchaseCheckDelay = 0.1f;
constexpr float kRzCheckDelay = 3.0f;
constexpr float kQuitDelay = 2.0f;
constexpr engine::Vector3 kPreviewShown{-54.0f, -12.9f, 84.0f};
// Differs from the shown position in z alone: the preview is moved far off instead of being
// deactivated.
constexpr engine::Vector3 kPreviewHidden{-54.0f, -12.9f, 9999.0f};
constexpr engine::Vector3 kPermanentTogglePosGP{17.3f, -7.399998f, 0.0f};
constexpr engine::Vector3 kPermanentTogglePosRZ{124.5f, -7.399998f, 0.0f};
constexpr const char* kEntryTemplate = "ShopItem";
constexpr const char* kCarouselPicture = "ShopVVIPPicture";
// The distance between two carousel pictures, and so also how far the carousel moves from one
// weapon to the next.
constexpr float kCarouselStep = 360.0f;

std::int32_t Gold() {
    return Prefs::HasKey(rec::kGold) ? save::weapongm::GetGold() : 0;
}

// Seconds on a clock that goes on while a video pauses the game.
double VideoClock() {
    return engine::Time::unscaledTime;
}

// The save is erased at once; the game quits after `quitAfter` seconds of real time.
engine::Task QuitLater(float seconds) {
    co_await engine::WaitSecondsRealtime(seconds);
    engine::Engine::Get().Quit();
}

// The records go before the notice and any wait, so closing the game early does not bring them
// back.
void ClearAndQuit(const std::string& notice, float quitAfter, engine::Component& owner) {
    Prefs::DeleteAll();
    online::Server::Ensure().ShowAndrodHelp(notice);
    if (quitAfter <= 0.0f) {
        engine::Engine::Get().Quit();
        return;
    }
    // Both callers pass the Shop. The dialog would be a poor owner for the wait, since BuyEnter
    // deactivates it after a purchase.
    owner.StartCoroutine(QuitLater(quitAfter));
}

// The entry is made under `holder`, which the callers keep inactive, and moves to its list only
// once its fields are set, because ShopItme::Start builds its texts and pictures from them. The
// object's name matters as well: it becomes the item's record key.
engine::GameObject* MakeEntry(const CatalogueItem& item, engine::GameObject* list,
                              engine::Transform* holder) {
    if (!list) return nullptr;
    engine::GameObject* entry = engine::Instantiate(kEntryTemplate, holder);
    if (!entry) return nullptr;
    entry->set_name(item.name);
    if (auto* s = entry->GetComponent<ShopItme>()) {
        s->Type = item.type;
        s->PlayetType = item.gender.empty() ? "Man" : item.gender;
        s->isGP = item.isGP;
        s->isRZ = item.isRZ;
        s->isVVIP = item.isVVIP;
        // GP items have a single price, kept in Mach_ALL, and zero for the limited choices. An
        // item marked with both currencies is priced as GP.
        s->Mach_10 = item.isGP ? 0 : item.rz10;
        s->Mach_25 = item.isGP ? 0 : item.rz25;
        s->Mach_ALL = item.isGP ? item.gp : item.rzAll;
    }
    entry->transform()->SetParent(list->transform(), false);
    return entry;
}

}  // namespace

// ---- Shop ----

engine::GameObject* Shop::Panel(size_t i) const {
    // Gives null for an index past the end and for an empty handle, so callers test the result and
    // scenes may leave panels out.
    return i < Hid.size() ? Hid[i].get() : nullptr;
}

void Shop::Awake() {
    _this = this;
    // A unit set in the scene takes precedence over the platform's.
    if (md.empty()) md = platform::AdvertUnit();
}

void Shop::OnDestroy() {
    // Clears the pointer only while it still names this object; another Shop may have taken it
    // over by then.
    if (_this.get() == this) _this.reset();
}

// Sorts the catalogue into three lists: weapons, players, and tools for the rest. Items without a
// currency are not for sale, and VVIP items are left to ShopVVIPManager.
void Shop::MakeEntries() {
    engine::GameObject* holder = gameObject()->scene()->CreateGameObject("__entries", transform());
    holder->SetActive(false);
    for (const CatalogueItem& item : ItemCatalogue()) {
        if (!item.isGP && !item.isRZ) continue;
        if (item.isVVIP) continue;
        engine::GameObject* list = IsWeapon(item.type)                  ? WeaponList.get()
                                   : item.type == HouseItmeType::Player ? PlayerList.get()
                                                                        : ToolList.get();
        MakeEntry(item, list, holder->transform());
    }
    // Every entry has moved to its list by now, so only the empty holder goes.
    engine::Destroy(holder);
}

// The order matters: the defaults must exist before UserItmeUpdate and GRButton read the records,
// and the preview holder must be found before GRButton puts a model into it.
void Shop::Start() {
    _this = this;
    // Makes room for the preview slot even if the scene lists no panels, since the next line
    // writes to it by index.
    if (Hid.size() <= kPreview) Hid.resize(kPreview + 1);
    if (!PreviewHolder.empty()) Hid[kPreview] = engine::GameObject::Find(PreviewHolder);
    // On wide screens the reference width follows the real width while the height stays 1080: a
    // 2560 wide screen gets 2560 x 1080.
    if (engine::Screen::width() >= kWideScreen)
        if (auto* scaler = canvasScaler.get())
            scaler->referenceResolution = {static_cast<float>(engine::Screen::width()), kReferenceHeight};
    CreateShopDefaults();
    MakeEntries();
    UserItmeUpdate();
    GRButton();
    WeaponButton_In();
    SetText(PlayerNameY, Prefs::GetString(rec::kFrontPlayer));
    online::GetIMEI::Ensure();
    if (online::GetIMEI::HasIdentifier())
        for (auto& t : IMEIText) SetText(t, online::GetIMEI::ThisIMEI);
    // Asked for early, so that a video has time to load before a reward button is pressed.
    platform::Ads().Request(md);
    // From here on the shop works through button calls and coroutines, which are started on it
    // although it is disabled.
    set_enabled(false);
    StartCoroutine(CheckName());
}

// A user name with "cc" or "CC" anywhere in it costs all stored records and ends the game, without
// a notice. The name is read after the wait, not when the screen starts.
engine::Task Shop::CheckName() {
    co_await engine::WaitSeconds(kNameCheckDelay);
    std::string name = save::PlayerPrefs_MD5::GetString(rec::kUserName);
    if (name.find("cc") == std::string::npos && name.find("CC") == std::string::npos) co_return;
    Prefs::DeleteAll();
    engine::Engine::Get().Quit();
}

void Shop::ADSGP() {
    StartVideo("gp");
}
void Shop::ADSRZ() {
    StartVideo("rz");
}

void Shop::StartVideo(const char* currency) {
    platform::RewardedVideo& ads = platform::Ads();
    if (!ads.IsReady(md)) {
        ShowMessage(kVideoNotReady);
        return;
    }
    // RewardTask reads this to know which balance to raise, so it has to be set before the task
    // starts.
    goldtype = currency;
    ads.Show(md, "rewardid", "userId");
    adtime = VideoClock();
    StartCoroutine(RewardTask());
}

// The wait runs on game time, which stands still while a video pauses the game, but `elapsed`
// comes from the unscaled clock and so includes the video. A 30 s video gives about 31 s and is
// rewarded; one closed after 5 s gives about 6 s and is not.
engine::Task Shop::RewardTask() {
    co_await engine::WaitSeconds(kRewardWait);
    double elapsed = VideoClock() - adtime;
    // The next video is requested whether or not this one earns a reward.
    platform::Ads().Request(md);
    if (!VideoWatched(elapsed)) co_return;
    engine::LogInfo("视频完成-向玩家提供奖励");
    // The amounts in the messages are plain text, so they must be changed together with kVideoRZ
    // and kVideoGP.
    if (goldtype == "rz") {
        save::weapongm::SetGold(save::weapongm::GetGold() + kVideoRZ);
        ShowMessage("成功获取 3000 RZ点");
    } else if (goldtype == "gp") {
        Prefs::SetInt(rec::kUserGP, Prefs::GetInt(rec::kUserGP) + kVideoGP);
        ShowMessage("成功获取 6000 GP");
    }
    UserItmeUpdate();
}

// Replaces the model on the holder. The old one is removed before the new template is looked up,
// so a model without a template leaves the preview empty.
void Shop::Preview(const std::string& model) {
    engine::GameObject* holder = Panel(kPreview);
    if (!holder) return;
    if (holder->transform()->childCount() > 0)
        engine::Destroy(holder->transform()->GetChild(0)->gameObject());
    // The team is part of the template name: a model "X" with ModelType "GR" needs a template
    // "XGRModel".
    std::string templateName = model + ModelType + "Model";
    if (!engine::Resources::Exists(templateName)) return;
    engine::GameObject* go = engine::Instantiate(templateName, holder->transform());
    if (!go) return;
    go->transform()->set_localPosition({0, 0, 0});
    const CatalogueItem* item = FindCatalogueItem(model);
    // The idle state depends on the gender in the catalogue, with "Man" for an unknown item or an
    // empty gender. It is played only if the animator has it.
    std::string state = (item && !item->gender.empty() ? item->gender : "Man") + "_House_Idle";
    if (auto* animator = go->GetComponent<engine::anim::Animator>(); animator && animator->HasState(0, state))
        animator->Play(state);
}

// ModelType must be set before Preview, which builds the template name from it. The model last
// clicked in the list is kept across the switch; before any click it is the stored front player.
// The button of the shown team is disabled to mark it.
void Shop::GRButton() {
    ModelType = "GR";
    Preview(loadFrontPlayer.empty() ? Prefs::GetString(rec::kFrontPlayer) : loadFrontPlayer);
    if (AllButton.size() > 1) {
        SetInteractable(AllButton[0], false);
        SetInteractable(AllButton[1], true);
    }
}

void Shop::BLButton() {
    ModelType = "BL";
    Preview(loadFrontPlayer.empty() ? Prefs::GetString(rec::kFrontPlayer) : loadFrontPlayer);
    if (AllButton.size() > 1) {
        SetInteractable(AllButton[0], true);
        SetInteractable(AllButton[1], false);
    }
}

// Shows one of the four lists and hides the others. The VVIP list has its own carousel, so the
// preview is moved away for it and brought back for the rest.
void Shop::ShowList(size_t shown) {
    for (size_t list : {kWeaponList, kModelList, kItemList, kVVIPList})
        if (engine::GameObject* p = Panel(list)) p->SetActive(list == shown);
    if (engine::GameObject* holder = Panel(kPreview))
        holder->transform()->set_position(shown == kVVIPList ? kPreviewHidden : kPreviewShown);
}

void Shop::WeaponButton_In() {
    ShowList(kWeaponList);
}
void Shop::PlayerButton_In() {
    ShowList(kModelList);
}
void Shop::ItmeButton_In() {
    ShowList(kItemList);
}
void Shop::VVIPButton_In() {
    ShowList(kVVIPList);
}

// Hides the confirm button, since this message is meant to stand until the next scene loads.
void Shop::ShowLoadingMessage(const char* text) {
    engine::GameObject* panel = Panel(kMessage);
    if (!panel) return;
    panel->SetActive(true);
    ShowChild(panel, "EnterButton", false);
    SetText(HelpText, text);
}

// Turns the confirm button on again, because the same panel may last have shown a loading message
// without it.
void Shop::ShowMessage(std::string_view text) {
    engine::GameObject* panel = Panel(kMessage);
    if (!panel) return;
    panel->SetActive(true);
    ShowChild(panel, "EnterButton", true);
    SetText(HelpText, std::string(text));
}

void Shop::ShopToHouse() {
    ShowLoadingMessage("正在加载个人仓库界面...");
    // The method is given by its name as a string, so renaming Wait means changing this too. The
    // delay of a second gives the loading message time to appear before the scene changes.
    Invoke("Wait", kSceneDelay);
}

void Shop::HouseToSort() {
    ShowLoadingMessage("正在加载排行榜界面...");
    Invoke("Wait1", kSceneDelay);
}

void Shop::Wait() {
    engine::Engine::Get().LoadScene("House");
}
void Shop::Wait1() {
    engine::Engine::Get().LoadScene("Sort");
}

void Shop::Help_OFF() {
    if (engine::GameObject* p = Panel(kMessage)) p->SetActive(false);
}

void Shop::GameHelp_ON() {
    if (engine::GameObject* p = Panel(kGameHelp)) p->SetActive(true);
}

void Shop::GameHelp_OFF() {
    if (engine::GameObject* p = Panel(kGameHelp)) p->SetActive(false);
}

void Shop::ZZ() {
    OpenSponsorPanel();
}

// Reads every shown value afresh from the records, so it must be called after each change to them,
// as the reward and the purchase do. An absent experience record shows as level 1.
void Shop::UserItmeUpdate() {
    std::int32_t gold = Gold();
    SetText(UserName, save::PlayerPrefs_MD5::GetString(rec::kUserName));
    SetText(UserKillandDeath,
            IntText(Prefs::GetInt(rec::kAllKill)) + "/" + IntText(Prefs::GetInt(rec::kAllDeath)));
    SetText(UserWinandLost,
            IntText(Prefs::GetInt(rec::kUserWin)) + "/" + IntText(Prefs::GetInt(rec::kUserLost)));
    std::int32_t level =
        save::PlayerPrefs_MD5::HasKey(rec::kUserExp) ? save::PlayerPrefs_MD5::GetInt(rec::kUserExp) : 1;
    SetText(UserExp, "等级：" + IntText(level));
    SetPicture(LevelBadge, "Level_" + IntText(level));
    SetText(UserGP, IntText(Prefs::GetInt(rec::kUserGP) + kDisplayOffset) + " GP");
    SetText(UserRZ, IntText(gold + kDisplayOffset) + " RZ点");
    // The server object gets the stored amount, without the display offset.
    online::Server::Ensure().r_Z = IntText(gold);
}

// A second RZ purchase within the wait overwrites _lastRZ, so both checks then measure the newer
// one. From 10000, buying for 2000 and then 1500 leaves _lastRZ at 8000 and 6500 stored: a drop of
// 1500, which passes twice.
void Shop::WaitBuy(std::int32_t lastRZ) {
    _lastRZ = lastRZ;
    StartCoroutine(RzCheck());
}

// Runs later than PurchaseCheck, and on failure quits at once instead of leaving the notice up for
// a while.
engine::Task Shop::RzCheck() {
    co_await engine::WaitSeconds(kRzCheckDelay);
    if (!RzDropTooSmall(_lastRZ)) co_return;
    engine::LogInfo(helpq);
    ClearAndQuit(helpq, 0.0f, *this);
}

void Shop::CheckPurchase(std::int32_t gpBefore, std::int32_t rzBefore) {
    StartCoroutine(PurchaseCheck(gpBefore, rzBefore));
}

// Takes the balances by value, so each check keeps its own pair across the wait, even when
// purchases overlap.
engine::Task Shop::PurchaseCheck(std::int32_t gpBefore, std::int32_t rzBefore) {
    co_await engine::WaitSeconds(kPurchaseCheckDelay);
    if (!BalanceRose(gpBefore, rzBefore)) co_return;
    // The dialog's text is preferred, and the shop's own is used when no dialog is set.
    std::string notice = BuyUI ? BuyUI->helpq : helpq;
    ClearAndQuit(notice, kQuitDelay, *this);
}

void Shop::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    using engine::ReadReference;
    engine::GameObject* self = gameObject();
    ModelType = engine::ReadString(f, "ModelType", ModelType);
    ReadObjectList(f, "Hid", ctx, self, Hid);
    ReadButtonList(f, "AllButton", ctx, self, AllButton);
    md = engine::ReadString(f, "md", md);
    helpq = engine::ReadString(f, "helpq", helpq);
    ReadReference(f, "UserName", ctx, self, UserName);
    ReadReference(f, "UserKillandDeath", ctx, self, UserKillandDeath);
    ReadReference(f, "UserWinandLost", ctx, self, UserWinandLost);
    ReadReference(f, "UserExp", ctx, self, UserExp);
    ReadReference(f, "UserGP", ctx, self, UserGP);
    ReadReference(f, "UserRZ", ctx, self, UserRZ);
    ReadReference(f, "LevelBadge", ctx, self, LevelBadge);
    ReadReference(f, "HelpText", ctx, self, HelpText);
    ReadReference(f, "PlayerNameY", ctx, self, PlayerNameY);
    std::vector<engine::Handle<engine::GameObject>> imei;
    ReadObjectList(f, "IMEIText", ctx, self, imei);
    // The scene lists objects, while the shop keeps their Text components. An empty object becomes
    // an empty entry.
    for (auto& o : imei) IMEIText.emplace_back(o ? o->GetComponent<engine::ui::Text>() : nullptr);
    ReadReference(f, "canvasScaler", ctx, self, canvasScaler);
    ReadReference(f, "BuyUI", ctx, self, BuyUI);
    ReadObject(f, "WeaponList", ctx, self, WeaponList);
    ReadObject(f, "PlayerList", ctx, self, PlayerList);
    ReadObject(f, "ToolList", ctx, self, ToolList);
    PreviewHolder = engine::ReadString(f, "PreviewHolder", PreviewHolder);
}

// Has to cover every handle that Deserialize reads. One left out would still point at the source's
// objects after the shop is cloned.
void Shop::RemapReferences(const engine::CloneMap& map) {
    RemapAll(map, Hid);
    RemapAll(map, AllButton);
    RemapAll(map, IMEIText);
    for (auto* h :
         {&UserName, &UserKillandDeath, &UserWinandLost, &UserExp, &UserGP, &UserRZ, &HelpText, &PlayerNameY})
        map.Remap(*h);
    map.Remap(LevelBadge);
    map.Remap(canvasScaler);
    map.Remap(BuyUI);
    for (auto* h : {&WeaponList, &PlayerList, &ToolList}) map.Remap(*h);
}

// ---- ShopItme ----

ShopEntry ShopItme::Entry() const {
    // The object's name serves as the item's name, so renaming the object changes which record is
    // bought.
    return {name(), Type, isGP, isRZ, isVVIP, Mach_10, Mach_25, Mach_ALL};
}

// Expects the item fields to be final, as MakeEntry ensures. GP is tested before RZ, as it is for
// the prices there. BackGroundSPR holds the GP background first and the RZ one second, and an RZ
// entry shows the price of ten uses.
void ShopItme::Start() {
    Mach_10_string = IntText(Mach_10);
    Mach_25_string = IntText(Mach_25);
    Mach_ALL_string = IntText(Mach_ALL);
    if (!isVVIP) SetText(WeaponName, name());
    SetPicture(Icon, "ItemIcon_" + name());
    Show(PreviewButton, Type == HouseItmeType::Player);
    if (isGP) {
        if (!BackGroundSPR.empty()) SetPicture(BackGroundImage, BackGroundSPR[0]);
        SetText(ShopText, Mach_ALL_string + " GP (永久)");
    } else if (isRZ) {
        if (!isVVIP && BackGroundSPR.size() > 1) SetPicture(BackGroundImage, BackGroundSPR[1]);
        SetText(ShopText, Mach_10_string + " RZ点(10次)");
    }
}

// The records are read at the click, so a purchase or reward since the list was made already
// counts.
void ShopItme::BuyButton() {
    Shop* shop = Shop::_this.get();
    ShopEntry entry = Entry();
    if (std::optional<std::string_view> refusal = OpenRefusal(entry)) {
        if (shop) shop->ShowMessage(*refusal);
        return;
    }
    if (shop && shop->BuyUI) shop->BuyUI->Open(entry);
}

// Only previews: the stored front player stays as it is. loadFrontPlayer remembers the model so
// that the team buttons go on showing it.
void ShopItme::PlayerClock() {
    if (Type != HouseItmeType::Player) return;
    Shop* shop = Shop::_this.get();
    if (!shop) return;
    shop->loadFrontPlayer = name();
    shop->Preview(name());
    SetText(shop->PlayerNameY, name() + (rec::IsOwned(name()) ? "(已持有)" : "(未持有)"));
}

void ShopItme::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    engine::GameObject* self = gameObject();
    if (const nlohmann::json* t = engine::FindField(f, "Type"); t && t->is_string()) {
        if (auto type = ParseItemType(t->get<std::string>()))
            Type = *type;
        else
            engine::ReportFieldError("must be Main, Minor, Melee, Grenade, Player or Tool");
    }
    PlayetType = engine::ReadString(f, "PlayetType", PlayetType);
    isGP = engine::ReadBool(f, "isGP", isGP);
    isRZ = engine::ReadBool(f, "isRZ", isRZ);
    isVVIP = engine::ReadBool(f, "isVVIP", isVVIP);
    Mach_10 = engine::ReadInt(f, "Mach_10", Mach_10);
    Mach_25 = engine::ReadInt(f, "Mach_25", Mach_25);
    Mach_ALL = engine::ReadInt(f, "Mach_ALL", Mach_ALL);
    engine::ReadReference(f, "WeaponName", ctx, self, WeaponName);
    engine::ReadReference(f, "ShopText", ctx, self, ShopText);
    engine::ReadReference(f, "BackGroundImage", ctx, self, BackGroundImage);
    engine::ReadReference(f, "Icon", ctx, self, Icon);
    // The list is replaced only if the field is there, so an absent one keeps the present
    // backgrounds.
    if (engine::FindField(f, "BackGroundSPR")) BackGroundSPR = ReadTextList(f, "BackGroundSPR");
    ReadObject(f, "PreviewButton", ctx, self, PreviewButton);
}

void ShopItme::RemapReferences(const engine::CloneMap& map) {
    map.Remap(WeaponName);
    map.Remap(ShopText);
    map.Remap(BackGroundImage);
    map.Remap(Icon);
    map.Remap(PreviewButton);
}

// ---- BUY ----

void BUY::Start() {
    // The same state Open sets for a GP item, whose only choice is the permanent one.
    if (isGP)
        if (auto* t = Toggle_3.get()) t->SetIsOnWithoutNotify(true);
}

// Keeps a copy of the entry, so the purchase does not depend on the list object that opened the
// dialog. The object is activated last, when its texts and toggles are already right.
void BUY::Open(const ShopEntry& entry) {
    entry_ = entry;
    isGP = entry.isGP;
    isRZ = entry.isRZ;
    isVVIP = entry.isVVIP;
    SetText(WeaponName, entry.name);
    SetPicture(Icon, "ItemIcon_" + entry.name);
    // Cleared without notice, because the toggle handlers would redraw the balances while the
    // dialog is only half filled.
    for (auto* t : {Toggle_1.get(), Toggle_2.get(), Toggle_3.get()})
        if (t) t->SetIsOnWithoutNotify(false);
    std::int32_t gp = Prefs::GetInt(rec::kUserGP);
    std::int32_t gold = Gold();
    auto place = [](engine::ui::Toggle* t, engine::Vector3 p) {
        if (t) t->transform()->set_localPosition(p);
    };
    if (isGP) {
        if (auto* t = Toggle_1.get()) t->gameObject()->SetActive(false);
        if (auto* t = Toggle_2.get()) t->gameObject()->SetActive(false);
        if (auto* t = Toggle_3.get()) {
            t->gameObject()->SetActive(true);
            t->SetIsOnWithoutNotify(true);
        }
        place(Toggle_3.get(), kPermanentTogglePosGP);
        SetText(Mach_ALL, IntText(entry.Mach_ALL) + " GP(永久)");
        SetText(TypeText, "名称：" + entry.name + "   类型：GP 武器");
        SetText(Mach, "当前：" + IntText(gp) + " GP");
        SetText(BackMach, "购买后剩余：" + IntText(gp - entry.Mach_ALL) + " GP");
    } else {
        for (auto* t : {Toggle_1.get(), Toggle_2.get(), Toggle_3.get()})
            if (t) t->gameObject()->SetActive(true);
        place(Toggle_3.get(), kPermanentTogglePosRZ);
        // Ten uses are chosen at first, so the remainder below is computed from Mach_10: with 5000
        // stored and a price of 2000 it shows 3006, the display offset included.
        if (auto* t = Toggle_1.get()) t->SetIsOnWithoutNotify(true);
        SetText(Mach_10, IntText(entry.Mach_10) + " RZ点(10次)");
        SetText(Mach_25, IntText(entry.Mach_25) + " RZ点(25次)");
        SetText(Mach_ALL, IntText(entry.Mach_ALL) + " RZ点(永久)");
        SetText(TypeText, "名称：" + entry.name + "   类型：RZ点 武器");
        SetText(Mach, "当前：" + IntText(gold + kDisplayOffset) + " RZ点");
        SetText(BackMach, "购买后剩余：" + IntText(gold - entry.Mach_10 + kDisplayOffset) + " RZ点");
    }
    if (auto* m = Mach.get()) m->gameObject()->SetActive(true);
    if (auto* b = BackMach.get()) b->gameObject()->SetActive(true);
    gameObject()->SetActive(true);
}

// The first toggle that is on wins. The first two must also be active, so when they are hidden for
// a GP item they cannot be the choice.
BuyChoice BUY::Choice() const {
    if (Toggle_1 && Toggle_1->isOn() && Toggle_1->gameObject()->activeSelf()) return BuyChoice::Ten;
    if (Toggle_2 && Toggle_2->isOn() && Toggle_2->gameObject()->activeSelf()) return BuyChoice::TwentyFive;
    if (Toggle_3 && Toggle_3->isOn()) return BuyChoice::Permanent;
    return BuyChoice::None;
}

// Switches off the others but does not force `on` to be on: if the player has just cleared it,
// nothing is chosen. Switching off without notice keeps the handlers from calling each other.
void BUY::Exclusive(engine::ui::Toggle* on) {
    for (auto* t : {Toggle_1.get(), Toggle_2.get(), Toggle_3.get()})
        if (t && t != on) t->SetIsOnWithoutNotify(false);
    ShowBalances();
}

void BUY::toggle_1() {
    Exclusive(Toggle_1.get());
}
void BUY::toggle_2() {
    Exclusive(Toggle_2.get());
}
void BUY::toggle_3() {
    Exclusive(Toggle_3.get());
}

// Shows what the present choice would leave: 5000 RZ points and a price of 3000 give 2000. A GP
// item always costs Mach_ALL. With no choice both lines are hidden.
void BUY::ShowBalances() {
    BuyChoice choice = Choice();
    if (isGP) {
        std::int32_t gp = Prefs::GetInt(rec::kUserGP);
        SetText(Mach, "当前：" + IntText(gp) + " GP");
        SetText(BackMach, "购买后剩余：" + IntText(gp - entry_.Mach_ALL) + " GP");
    } else {
        std::int32_t gold = Gold();
        SetText(Mach, "当前：" + IntText(gold) + " RZ点");
        SetText(BackMach, "购买后剩余：" + IntText(gold - PriceOf(entry_, choice)) + " RZ点");
    }
    bool any = choice != BuyChoice::None;
    if (auto* m = Mach.get()) m->gameObject()->SetActive(any);
    if (auto* b = BackMach.get()) b->gameObject()->SetActive(any);
}

// A refusal leaves the dialog open, so the player can pick another choice. After a purchase the
// delayed checks get the balances from before it, and the screen is redrawn from the new records.
void BUY::BuyEnter() {
    Shop* shop = Shop::_this.get();
    BuyResult result = Buy(entry_, Choice());
    if (!result.bought) {
        if (shop) shop->ShowMessage(result.message);
        return;
    }
    help_0 = result.gpBefore;
    help_1 = result.rzBefore;
    if (!shop) return;
    // For RZ purchases only: buying with GP leaves the RZ balance as it was, and a drop of 0 would
    // fail the check and erase the save.
    if (!entry_.isGP) shop->WaitBuy(result.rzBefore);
    shop->CheckPurchase(help_0, help_1);
    shop->UserItmeUpdate();
    shop->ShowMessage(result.message);
    gameObject()->SetActive(false);
}

void BUY::BuyUI_OFF() {
    gameObject()->SetActive(false);
}

void BUY::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    using engine::ReadReference;
    engine::GameObject* self = gameObject();
    ReadReference(f, "WeaponName", ctx, self, WeaponName);
    ReadReference(f, "Mach_10", ctx, self, Mach_10);
    ReadReference(f, "Mach_25", ctx, self, Mach_25);
    ReadReference(f, "Mach_ALL", ctx, self, Mach_ALL);
    ReadReference(f, "Mach", ctx, self, Mach);
    ReadReference(f, "BackMach", ctx, self, BackMach);
    ReadReference(f, "TypeText", ctx, self, TypeText);
    ReadReference(f, "Icon", ctx, self, Icon);
    ReadReference(f, "Toggle_1", ctx, self, Toggle_1);
    ReadReference(f, "Toggle_2", ctx, self, Toggle_2);
    ReadReference(f, "Toggle_3", ctx, self, Toggle_3);
    helpq = engine::ReadString(f, "helpq", helpq);
}

// The entry and the flags are plain values that a clone can keep; only handles need remapping.
void BUY::RemapReferences(const engine::CloneMap& map) {
    for (auto* h : {&WeaponName, &Mach_10, &Mach_25, &Mach_ALL, &Mach, &BackMach, &TypeText}) map.Remap(*h);
    map.Remap(Icon);
    map.Remap(Toggle_1);
    map.Remap(Toggle_2);
    map.Remap(Toggle_3);
}

// ---- ShopVVIPManager ----

void ShopVVIPManager::Start() {
    if (WeaponNames.empty()) {
        float y = 0.0f;
        engine::GameObject* carousel = WeaponTrans.get();
        engine::GameObject* details = WeaponRightTrans.get();
        engine::GameObject* holder = gameObject()->scene()->CreateGameObject("__entries", transform());
        holder->SetActive(false);
        for (const CatalogueItem& item : ItemCatalogue()) {
            if (!item.isVVIP) continue;
            // Each line is "name,offset", with offsets 0, 360, 720 and so on. ShowWeapon splits it
            // at the first comma, so an item name must not contain one.
            WeaponNames.push_back(item.name + "," + IntText(static_cast<std::int32_t>(y)));
            if (carousel) {
                if (engine::GameObject* pic = engine::Instantiate(kCarouselPicture, carousel->transform())) {
                    pic->set_name(item.name);
                    // The picture sits at -y and the carousel later moves to +y, so the chosen
                    // picture ends up where the first one began.
                    if (auto* rect = pic->GetComponent<engine::ui::RectTransform>())
                        rect->set_anchoredPosition({0, -y});
                    if (engine::Transform* icon = pic->transform()->Find("Icon"))
                        if (auto* image = icon->gameObject()->GetComponent<engine::ui::Image>())
                            image->sprite = engine::ui::SpriteLibrary::Find("ItemIcon_" + item.name);
                    SetChildText(pic, "Name", item.name);
                }
            }
            // Hidden at first; ShowWeapon then activates the one that is chosen.
            if (engine::GameObject* entry = MakeEntry(item, details, holder->transform()))
                entry->SetActive(false);
            y += kCarouselStep;
        }
        engine::Destroy(holder);
    }
    // With no VVIP items the index is out of range and nothing is shown.
    ShowWeapon(0);
}

// Sets only the target of the carousel and lets Update move it there. An index out of range
// changes nothing.
void ShopVVIPManager::ShowWeapon(int index) {
    if (index < 0 || index >= static_cast<int>(WeaponNames.size())) return;
    FrontWeapon = index;
    const std::string& line = WeaponNames[static_cast<size_t>(index)];
    size_t comma = line.find(',');
    std::string name = line.substr(0, comma);
    // "X,720" gives 720; a line without a comma, or with no number after it, gives 0.
    FrontPos = comma == std::string::npos
                   ? 0.0f
                   : static_cast<float>(save::ParseInt(line.substr(comma + 1)).value_or(0));
    SetText(weaponName, name);
    // The detail entries are matched by object name, not by position, so their names must equal
    // those in WeaponNames.
    if (engine::GameObject* details = WeaponRightTrans.get())
        for (engine::Transform* child : details->transform()->children())
            child->gameObject()->SetActive(child->gameObject()->name() == name);
}

void ShopVVIPManager::Update() {
    engine::GameObject* carousel = WeaponTrans.get();
    if (!carousel) return;
    engine::Vector3 p = carousel->transform()->localPosition();
    engine::Vector3 target{carouselX, FrontPos, 0.0f};
    // Covers a share of the remaining way each frame, about 16% at 0.016 s, so the movement slows
    // near the target. The cap at 1 keeps a long frame from overshooting it.
    float t = std::min(1.0f, 10.0f * engine::Time::deltaTime);
    carousel->transform()->set_localPosition(p + (target - p) * t);
}

void ShopVVIPManager::UpButton() {
    // Stops at the last weapon: of three, index 1 may go on to 2, but 2 stays. The size is cast
    // before the subtraction, so an empty list gives a limit of -2 instead of a huge unsigned
    // number.
    if (FrontWeapon <= static_cast<int>(WeaponNames.size()) - 2) ShowWeapon(FrontWeapon + 1);
}

void ShopVVIPManager::DownButton() {
    if (FrontWeapon > 0) ShowWeapon(FrontWeapon - 1);
}

void ShopVVIPManager::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    engine::GameObject* self = gameObject();
    // Names given here also keep Start from making entries out of the catalogue.
    if (engine::FindField(f, "WeaponNames")) WeaponNames = ReadTextList(f, "WeaponNames");
    ReadObject(f, "WeaponTrans", ctx, self, WeaponTrans);
    ReadObject(f, "WeaponRightTrans", ctx, self, WeaponRightTrans);
    engine::ReadReference(f, "weaponName", ctx, self, weaponName);
    carouselX = engine::ReadFloat(f, "carouselX", carouselX);
}

void ShopVVIPManager::RemapReferences(const engine::CloneMap& map) {
    map.Remap(WeaponTrans);
    map.Remap(WeaponRightTrans);
    map.Remap(weaponName);
}

}  // namespace frontend
