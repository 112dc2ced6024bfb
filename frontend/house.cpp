/*
 * Runs the lobby: it prepares the stored profile, builds the item lists and draws bags, model
 * preview, balances and ranking from the stored records. Start sets the order, with the save
 * first, then the entries, then the displays that read both, and the session hooks and delayed
 * passes last. Panels are reached by their index in Hid, and button handlers mostly write
 * preferences that display methods read back. Update compares the balance with its session copy on
 * each frame and, once a match is starting, fills the loading bar until wear is charged and the
 * map scene loads.
 */
#include "frontend/house.h"

#include <array>
#include <optional>

#include "engine/anim/animator.h"
#include "engine/config/settings.h"
#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/net/http.h"
#include "engine/prefs/prefs.h"
#include "engine/text/utf8.h"
#include "engine/window/quality.h"
#include "engine/window/screen.h"
#include "frontend/house_itme.h"
#include "frontend/inventory.h"
#include "frontend/item_catalogue.h"
#include "frontend/lobby_prep.h"
#include "frontend/nickname_rules.h"
#include "frontend/sort_manager.h"
#include "frontend/widgets.h"
#include "online/session/get_imei.h"
#include "online/session/hooks.h"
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

// These are positions in Hid, whose order comes from the scene data, so a value may change only
// together with that list.
enum PanelIndex : size_t {
    kModelExtras = 0,
    kMessage = 1,
    kWeaponList = 2,
    kSidePanel = 3,
    kItemList = 4,
    kPreview = 5,
    kNameDialog = 8,
    kMatchSetUp = 9,
    kGameHelp = 10,
    kLoading = 11,
    kLoadingGR = 12,
    kLoadingBL = 13,
};

constexpr int kWideScreen = 1920;
constexpr float kReferenceHeight = 1080.0f;
// Added to the GP and RZ figures on screen and nowhere else: a stored 100 is shown as 106.
constexpr int kDisplayOffset = 6;
constexpr int kQualityOnCreate = 5;
constexpr float kSceneDelay = 1.0f;
constexpr float kSortShowDelay = 0.05f;
constexpr float kLateReconcileDelay = 0.38f;
constexpr float kClearDelay = 0.05f;
constexpr float kQuitDelay = 2.0f;
constexpr float kLoadingMin = 0.1f;
constexpr float kLoadingMax = 0.8f;
constexpr engine::Vector3 kSidePanelOff{9999.0f, 9999.0f, 0.0f};
constexpr const char* kEntryTemplate = "HouseItem";
constexpr const char* kNoticeFile = "仓库公告.txt";

constexpr float kHidWeaponDelay = 0.1f;
constexpr size_t kShortestTopThree = 4;
constexpr std::int32_t kFirstSuggestion = 1;
constexpr std::int32_t kSuggestionsEnd = 20;
constexpr std::string_view kNameMessage = "HelpText (1)";
constexpr std::string_view kOwnColour = "<color=#00FF00>";
constexpr std::array<std::string_view, 3> kTitles = {"全服第一名", "全服第二名", "全服第三名"};

engine::GameObject* Child(engine::GameObject* parent, const std::string& name) {
    engine::Transform* t = parent ? parent->transform()->Find(name) : nullptr;
    return t ? t->gameObject() : nullptr;
}

// Every entry shows itself again: each reads its record and hides when its item is not owned.
void ShowEveryWeapon(const std::vector<engine::Handle<HouseItme>>& entries) {
    for (const auto& entry : entries) {
        HouseItme* e = entry.get();
        if (!e) continue;
        // Undoes what GrantTitlePrivileges changed on a lent entry, before the flag that marks it
        // as lent is cleared.
        if (e->isfreeall) {
            SetChildText(e->RZ.get(), "Text", "RZ");
            ShowChild(e->gameObject(), "DestroyButton", true);
        }
        e->isfreeall = false;
        // Switching off first makes the activation happen even for an entry that is already
        // showing.
        e->gameObject()->SetActive(false);
        e->gameObject()->SetActive(true);
    }
}

std::string ServerFolderAddress(const std::string& host) {
    const auto& settings = engine::config::Current();
    std::int64_t port = settings.GetInt("server.http_port", 80);
    std::string address = "http://" + host;
    // Port 80 is the HTTP default and is left out; a setting of 8080 would be appended as ":8080".
    if (port != 80) address += ":" + std::to_string(port);
    return address + "/RZ服务器文件/";
}

// The advert reward is drawn whether or not the video is then watched (the lobby pays at once).
struct AdvertReward {
    std::int32_t gp;
    std::int32_t rz;
};

AdvertReward DrawAdvertReward() {
    return {engine::Random::Range(500, 3000), engine::Random::Range(300, 2000)};
}

}  // namespace

// An index past the end and an empty slot both give null, so callers can treat a panel the scene
// does not have as nothing to do.
engine::GameObject* House::Panel(size_t i) const {
    return i < Hid.size() ? Hid[i].get() : nullptr;
}

void House::ShowPanel(size_t i, bool shown) {
    if (engine::GameObject* p = Panel(i)) p->SetActive(shown);
}

void House::Awake() {
    // Values from the scene win; the configuration and the platform fill only fields left empty.
    if (zzImei.empty()) zzImei = engine::config::Current().GetString("lobby.privileged_id");
    if (md.empty()) md = platform::AdvertUnit();
    // The side panel is hidden by moving it away, so its authored place must be noted before
    // WeaponButton_In first moves it.
    if (engine::GameObject* side = Panel(kSidePanel)) sidePanelOn_ = side->transform()->localPosition();
}

void House::OnDestroy() {
    // The hooks hold a pointer to this object and must not outlive it. If another lobby has
    // registered since, they are left to that one.
    if (_this.get() != this) return;
    _this.reset();
    online::SessionHooks& hooks = online::Hooks();
    hooks.UpdateWeapon = nullptr;
    hooks.UserItmeUpdate = nullptr;
    hooks.RankingsChanged = nullptr;
}

// Start calls this near its end, when the entry lists that these callbacks walk have been filled.
void House::ListenToSession() {
    online::SessionHooks& hooks = online::Hooks();
    hooks.UpdateWeapon = [this] { UpdateWeapon(); };
    hooks.UserItmeUpdate = [this] { UserItmeUpdate(); };
    hooks.RankingsChanged = [this] { SortShow(); };
}

void House::PrepareSave() {
    online::Server& server = online::Server::Ensure();
    server.isyaunban = PrepareLegacyFlag();
    _this = this;
    // On a wide screen the reference width follows the real one while the height stays fixed: a
    // width of 2560 gives 2560 by 1080.
    if (engine::Screen::width() >= kWideScreen)
        if (auto* scaler = canvasScaler.get())
            scaler->referenceResolution = {static_cast<float>(engine::Screen::width()), kReferenceHeight};
    if (GrantOneTimeItems()) Show(更新补偿, true);
    GrantStandingItems();
    if (Prefs::HasKey(rec::kRepairMarker)) ShowChild(gameObject(), "PlayGameButton (1)", true);
    if (!save::PlayerPrefs_MD5::HasKey(rec::kUserName)) ShowPanel(kNameDialog, true);
    CreatedDefaults created = CreateLobbyDefaults();
    // The quality level is set only when creating the defaults reports that it was raised, so
    // other starts leave the current level alone.
    if (created.qualityRaised) engine::QualitySettings::SetQualityLevel(kQualityOnCreate);
    ResetMatchCounters();
    // Runs after the grants and defaults, so it works on the records as those steps leave them.
    ReconcileLoadout();
}

void House::MakeEntries() {
    struct Target {
        engine::GameObject* list;
        std::vector<engine::Handle<HouseItme>>* entries;
    };
    engine::GameObject* holder = gameObject()->scene()->CreateGameObject("__entries", transform());
    // Entries are made under an inactive parent, so their fields are filled before they become
    // active. An entry reads its record when it is shown and needs its name and type by then.
    holder->SetActive(false);
    for (const CatalogueItem& item : ItemCatalogue()) {
        // Whatever is neither a weapon nor a player goes to the tool list. The chosen vector must
        // match the chosen list object, since later passes go by the vectors.
        Target target = IsWeapon(item.type)                  ? Target{WeaponList.get(), &WeaponLength}
                        : item.type == HouseItmeType::Player ? Target{PlayerList.get(), &PlayerLength}
                                                             : Target{ToolList.get(), &ToolLength};
        if (!target.list) continue;
        engine::GameObject* entry = engine::Instantiate(kEntryTemplate, holder->transform());
        if (!entry) return;
        entry->set_name(item.name);
        auto* itme = entry->GetComponent<HouseItme>();
        if (!itme) continue;
        itme->Type = item.type;
        // The gender becomes the start of an animation state name, so a blank one is replaced:
        // "Man" leads to "Man_House_Idle".
        itme->PlayerType = item.gender.empty() ? "Man" : item.gender;
        itme->isGP = item.isGP;
        itme->isRZ = item.isRZ;
        itme->isVVIP = item.isVVIP;
        target.entries->emplace_back(itme);
        // Moving to the real list comes last, because it takes the entry out from under the
        // inactive holder.
        entry->transform()->SetParent(target.list->transform(), false);
    }
    engine::Destroy(holder);
}

void House::Start() {
    // Slot 5 is assigned just below, so the list must have at least 6 elements, even if the scene
    // gave fewer.
    if (Hid.size() <= kPreview) Hid.resize(kPreview + 1);
    if (!PreviewHolder.empty()) Hid[kPreview] = engine::GameObject::Find(PreviewHolder);
    PrepareSave();
    MakeEntries();
    // A stored number that names no bag is ignored by ShowBag, which then leaves the bag view as
    // it was.
    ShowBag(Prefs::GetInt(rec::kFrontBag));
    SetText(PlayerNameText, Prefs::GetString(rec::kFrontPlayer));
    WeaponButton_In();
    online::Server& server = online::Server::Ensure();
    server.GameisFZ = false;
    server.one = true;
    if (online::GetIMEI::ThisIMEI == zzImei) ShowChild(gameObject(), "Button", true);
    // Builds the first preview model. It has to follow MakeEntries, because the model's gender is
    // looked up in PlayerLength.
    GRButton();
    // Also sets the session copy of the balance, which has to agree with the stored one before
    // Update starts comparing them.
    UserItmeUpdate();
    WriteDefaultMatchSettings();
    online::GetIMEI::Ensure();
    if (online::GetIMEI::HasIdentifier())
        for (auto& t : IMEIText) SetText(t, online::GetIMEI::ThisIMEI);
    // The notice is kept in the session, so coming back to the lobby shows it without another
    // download, unless the kept text is empty.
    if (server.HouseNotice.empty()) {
        StartCoroutine(GetServer());
    } else {
        SetText(HouseNoticeText, server.HouseNotice);
        Show(HouseNoticeEnterButton, true);
    }
    ListenToSession();
    // The delayed passes follow one another: SortShow after 0.05 s, WaitHidWeapon 0.1 s after
    // that, and waitStart_1 at 0.38 s.
    Invoke("SortShow", kSortShowDelay);
    Invoke("waitStart_1", kLateReconcileDelay);
    platform::Ads().Request(md);
}

engine::Task House::GetServer() {
    engine::LogInfo("获取了一次公告");
    online::Server& server = online::Server::Ensure();
    // A host already chosen in the session is kept; the configured one only fills a gap.
    if (server.ServerText.empty()) server.ServerText = engine::config::Current().GetString("server.host");
    engine::net::Download notice = engine::net::HttpGet(ServerFolderAddress(server.ServerText) + kNoticeFile);
    co_await notice;
    server.HouseNotice = notice.text();
    SetText(HouseNoticeText, server.HouseNotice);
    Show(HouseNoticeEnterButton, true);
}

void House::Update() {
    CheckBalance();
    if (LevelAs) AdvanceLoading();
}

void House::CheckBalance() {
    // Without a gold record there is nothing to compare, and isen makes sure that the closing
    // sequence is started once and not again on each frame.
    if (isen || !Prefs::HasKey(rec::kGold)) return;
    // A session copy that is no number counts as a difference, too. Code that changes the gold
    // must therefore renew r_Z before the next frame's check: "120" passes against 120 but not
    // against 150.
    std::optional<std::int32_t> shadow = save::ParseInt(online::Server::Ensure().r_Z);
    if (shadow && *shadow == save::weapongm::GetGold()) return;
    isen = true;
    StartCoroutine(wAITb());
}

// Once started, this does not look at the balance again, so a later match does not call it off.
// The two seconds before quitting leave time to read the message.
engine::Task House::wAITb() {
    co_await engine::WaitSeconds(kClearDelay);
    Prefs::DeleteAll();
    online::Server::Ensure().ShowAndrodHelp(helpq);
    co_await engine::WaitSeconds(kQuitDelay);
    engine::Engine::Get().Quit();
}

void House::AdvanceLoading() {
    auto* bar = Speed.get();
    // With no bar the fill starts at 1, so loading goes ahead on the first frame.
    float fill = bar ? bar->fillAmount : 1.0f;
    // The speed is drawn anew on each frame, between 0.1 and 0.8 of the bar per second, so filling
    // takes from 1.25 to 10 seconds.
    fill += engine::Random::Range(kLoadingMin, kLoadingMax) * engine::Time::deltaTime;
    if (bar) bar->fillAmount = std::min(fill, 1.0f);
    if (fill < 1.0f) return;
    // Cleared before the work below, so that wear is charged once for each start.
    LevelAs = false;
    // Wear is taken from this scene's entries, so it has to be charged before the next scene is
    // loaded.
    HPreduce();
    if (auto* caption = MapDropdown.get()) engine::Engine::Get().LoadScene(caption->text);
}

void House::PlayGame() {
    WaitPlayGame(0);
    platform::RewardedVideo& ads = platform::Ads();
    if (!ads.IsReady(md)) {
        WaitPlayGame(0);
        return;
    }
    ads.Show(md, "rewardid", "userId");
    GrantAdvertReward();
}

void House::GrantAdvertReward() {
    AdvertReward reward = DrawAdvertReward();
    {
        // The inner block ends the transaction before the new balance is read back for the session
        // copy and the display.
        engine::PrefsTransaction grant;
        Prefs::SetInt(rec::kUserGP, Prefs::GetInt(rec::kUserGP) + reward.gp);
        save::weapongm::SetGold(save::weapongm::GetGold() + reward.rz);
    }
    online::Server& server = online::Server::Ensure();
    server.r_Z = IntText(save::weapongm::GetGold());
    UserItmeUpdate();
    server.ShowAndrodHelp("已获得播放广告奖励" + IntText(reward.rz) + "RZ点和" + IntText(reward.gp) + "GP");
}

void House::WaitPlayGame(int) {
    std::string map = MapDropdown ? MapDropdown->text : std::string();
    // A refused start returns before any panel changes, leaving the lobby as it was.
    if (std::optional<std::string_view> refusal = StartRefusal(Prefs::GetString(rec::kGameMode), map)) {
        engine::LogInfo(*refusal);
        online::Server::Ensure().ShowAndrodHelp(std::string(*refusal));
        return;
    }
    ShowPanel(kPreview, false);
    ShowPanel(kLoading, true);
    // Any team other than GR gets the BL picture, so exactly one of the two is chosen.
    bool gr = Prefs::GetString(rec::kMyTeam) == rec::kTeamGR;
    ShowPanel(kLoadingGR, gr);
    ShowPanel(kLoadingBL, !gr);
    // The bar is emptied only if no loading is under way. PlayGame calls this method a second time
    // when no advert is ready, and that must not restart the fill.
    if (auto* bar = Speed.get(); bar && !LevelAs) bar->fillAmount = 0.0f;
    LevelAs = true;
}

// The match setting handlers pass the chosen index on and keep nothing in this object;
// WaitPlayGame reads the mode and the team back from the preferences.
void House::GameMode(int i) {
    SetGameMode(i);
}
void House::TargetKillNumber(int i) {
    SetGameTarget(i);
}
void House::GR_Number(int i) {
    SetBotCount(rec::kGRNumber, i);
}
void House::BL_Number(int i) {
    SetBotCount(rec::kBLNumber, i);
}
void House::GR_Difficulty(int i) {
    SetDifficulty(rec::kGRDifficulty, i);
}
void House::BL_Difficulty(int i) {
    SetDifficulty(rec::kBLDifficulty, i);
}
void House::MyTame(int i) {
    SetMyTeam(i);
}

void House::ShowLoadingMessage(const char* text) {
    engine::GameObject* panel = Panel(kMessage);
    if (!panel) return;
    panel->SetActive(true);
    // The button is hidden because a scene change is already on its way; ShowMessage uses the same
    // panel and has to show it again.
    ShowChild(panel, "EnterButton", false);
    SetText(HelpText, text);
}

void House::ShowMessage(const std::string& text) {
    engine::GameObject* panel = Panel(kMessage);
    if (!panel) return;
    panel->SetActive(true);
    ShowChild(panel, "EnterButton", true);
    SetText(HelpText, text);
}

void House::HouseToShop() {
    ShowLoadingMessage("正在加载商城界面...");
    // The method is named by text here, so renaming Wait means changing this string as well.
    Invoke("Wait", kSceneDelay);
}

void House::HouseToSort() {
    ShowLoadingMessage("正在加载排行榜界面...");
    Invoke("Wait1", kSceneDelay);
}

void House::Wait() {
    engine::Engine::Get().LoadScene("Shop");
}
void House::Wait1() {
    engine::Engine::Get().LoadScene("Sort");
}
void House::SetGame_ON() {
    ShowPanel(kMatchSetUp, true);
}
void House::SetGame_OFF() {
    ShowPanel(kMatchSetUp, false);
}
void House::Game_Help_ON() {
    ShowPanel(kGameHelp, true);
}
void House::Game_Help_OFF() {
    ShowPanel(kGameHelp, false);
}
void House::DisplayHelp() {
    ShowPanel(kMessage, false);
}
void House::SetNameUI_ON() {
    ShowPanel(kNameDialog, true);
}

void House::SetNameUI_OFF() {
    auto* field = NameInput.get();
    if (!field) return;
    std::string name = field->text();
    // The limit is clamped at 0 before the cast, since -1 as an unsigned size would become a huge
    // limit.
    NicknameContext rules{online::Server::Ensure().DailyRankings, ReservedNicknameWords(),
                          static_cast<size_t>(std::max(field->characterLimit, 0))};
    // On a refusal the reason is written beside the field and the dialog stays open, so only an
    // accepted name closes it.
    if (std::optional<std::string_view> refusal = NicknameRefusal(name, rules)) {
        SetChildText(field->transform()->parent()->gameObject(), kNameMessage, std::string(*refusal));
        return;
    }
    AcceptName(name);
}

void House::AcceptName(const std::string& name) {
    Prefs::SetString(rec::kUserName, name);
    // SortShow gives up when the checked name record is missing. The delay lets the write further
    // down happen first, which matters for a profile getting its first name.
    Invoke("SortShow", kSortShowDelay);
    online::Server::Ensure().saveNames(name + "," + online::GetIMEI::ThisIMEI);
    save::PlayerPrefs_MD5::SetString(rec::kUserName, name);
    ShowPanel(kNameDialog, false);
    UserItmeUpdate();
}

// Goes through the same rules as a typed name, so a refused one leaves the dialog as it is.
void House::SetName(const std::string& name) {
    if (auto* field = NameInput.get()) field->set_text(name);
    SetNameUI_OFF();
}

void House::ConfirmName() {
    SetNameUI_OFF();
}

void House::RandomName() {
    std::vector<std::string> lines = SplitLines(randomName);
    // The draw starts at 1, so the first line is not offered. It ignores the length of the list,
    // and a number past the end leaves the field unchanged.
    std::int32_t k = engine::Random::Range(kFirstSuggestion, kSuggestionsEnd);
    if (static_cast<size_t>(k) < lines.size())
        if (auto* field = NameInput.get()) field->set_text(lines[static_cast<size_t>(k)]);
    engine::LogInfo("0");
}

void House::OnClose更新补偿() {
    Show(更新补偿, false);
}

void House::WeaponButton_In() {
    ShowPanel(kWeaponList, true);
    // The side panel stays active and is only moved far out of view; PlayerButton_In puts it back
    // at the place noted in Awake.
    if (engine::GameObject* side = Panel(kSidePanel)) side->transform()->set_localPosition(kSidePanelOff);
    ShowPanel(kItemList, false);
    BagButton();
}

void House::PlayerButton_In() {
    PlayIdle();
    ShowPanel(kWeaponList, false);
    if (engine::GameObject* side = Panel(kSidePanel)) side->transform()->set_localPosition(sidePanelOn_);
    ShowPanel(kItemList, false);
    PlayerButton();
}

void House::ItmeButton_In() {
    ShowPanel(kWeaponList, false);
    if (engine::GameObject* side = Panel(kSidePanel)) side->transform()->set_localPosition(kSidePanelOff);
    ShowPanel(kItemList, true);
}

void House::BagButton() {
    // Buttons 1 to 3 are the bag buttons that ShowBag switches; button 0 is left out.
    for (size_t i = 1; i <= 3 && i < AllButton.size(); ++i)
        if (auto* b = AllButton[i].get()) b->gameObject()->SetActive(true);
    ShowPanel(kModelExtras, false);
}

void House::PlayerButton() {
    for (auto& entry : PlayerLength)
        if (auto* e = entry.get()) e->gameObject()->SetActive(true);
    for (size_t i = 1; i <= 3 && i < AllButton.size(); ++i)
        if (auto* b = AllButton[i].get()) b->gameObject()->SetActive(false);
    ShowPanel(kModelExtras, true);
    ShowPanel(kPreview, true);
    // The idle state is chosen after the preview panel is shown, so the model is already active.
    PlayIdle();
}

void House::PlayIdle() {
    auto* animator = previewAnimator_.get();
    if (!animator) return;
    std::string state = Prefs::GetString(rec::kPlayerGender) + "_House_Idle";
    // A model without the state for the stored gender keeps playing what it had.
    if (animator->HasState(0, state)) animator->Play(state);
}

void House::GRButton() {
    // Must be set before the model is built, because it is part of the template's name.
    ModelType = "GR";
    CreatorPlayerMode(Prefs::GetString(rec::kFrontPlayer));
    // Buttons 4 and 5 are both touched, so at least 6 are needed. The side now shown has its
    // button disabled.
    if (AllButton.size() > 5) {
        SetInteractable(AllButton[4], false);
        SetInteractable(AllButton[5], true);
    }
}

void House::BLButton() {
    ModelType = "BL";
    CreatorPlayerMode(Prefs::GetString(rec::kFrontPlayer));
    if (AllButton.size() > 5) {
        SetInteractable(AllButton[4], true);
        SetInteractable(AllButton[5], false);
    }
}

void House::CreatorPlayerMode(const std::string& PlayerModeName) {
    engine::GameObject* holder = Panel(kPreview);
    if (!holder) return;
    // The holder is expected to carry one model, its first child. The old one goes before the new
    // template is looked up, so an unknown name leaves the preview empty.
    if (holder->transform()->childCount() > 0)
        engine::Destroy(holder->transform()->GetChild(0)->gameObject());
    // A player called "Name" on side "GR" gives "NameGRModel".
    std::string templateName = PlayerModeName + ModelType + "Model";
    if (!engine::Resources::Exists(templateName)) return;
    engine::GameObject* model = engine::Instantiate(templateName, holder->transform());
    if (!model) return;
    // The soldier models keep the rotation and scale their file gives them (the rig is authored
    // lying along its own axes); the preview only puts them on the turntable.
    model->transform()->set_localPosition({0, 0, 0});
    previewAnimator_ = model->GetComponent<engine::anim::Animator>();
    // If no entry carries this name, previewGender_ keeps its former value, and that is what gets
    // stored.
    for (const auto& entry : PlayerLength)
        if (auto* e = entry.get(); e && e->name() == PlayerModeName) previewGender_ = e->PlayerType;
    // Stored before PlayIdle, which builds the state name from this record.
    Prefs::SetString(rec::kPlayerGender, previewGender_);
    PlayIdle();
}

void House::ZZ() {
    OpenSponsorPanel();
}

void House::AddZZ() {
    if (online::GetIMEI::ThisIMEI != zzImei) return;
    // One draw serves both currencies, so GP and RZ rise by the same amount.
    std::int32_t gift = engine::Random::Range(10000, 50000);
    {
        engine::PrefsTransaction grant;
        Prefs::SetInt(rec::kUserGP, Prefs::GetInt(rec::kUserGP) + gift);
        save::weapongm::SetGold(save::weapongm::GetGold() + gift);
    }
    UserItmeUpdate();
}

void House::DownBAG_1() {
    ShowBag(1);
}
void House::DownBAG_2() {
    ShowBag(2);
}
void House::DownBAG_3() {
    ShowBag(3);
}

void House::ShowBag(int n) {
    // Checked before anything is stored, so the front bag record cannot receive a number without a
    // bag from here.
    if (n < 1 || n > rec::kBagCount) return;
    Prefs::SetInt(rec::kFrontBag, n);
    // The button of the open bag is disabled and the others enabled: bag 2 leaves 1 and 3 to
    // press.
    for (int b = 1; b <= rec::kBagCount; ++b)
        if (static_cast<size_t>(b) < AllButton.size()) SetInteractable(AllButton[b], b != n);
    // Pictures and captions share the index of rec::kBagSlots, so all three must keep the same
    // order. The grenade has no caption, hence the null.
    const engine::Handle<engine::ui::Image>* pictures[] = {&BAGMain, &BAGMinor, &BAGMelee, &BAGGrenade};
    const engine::Handle<engine::ui::Text>* captions[] = {&BAGMainName, &BAGMinorName, &BAGMeleeName,
                                                          nullptr};
    for (size_t s = 0; s < rec::kBagSlots.size(); ++s) {
        std::string weapon = Prefs::GetString(rec::BagSlotRecord(n, rec::kBagSlots[s]));
        // Without an icon for the stored weapon, the slot's picture and caption stay as they were.
        if (!engine::ui::SpriteLibrary::Find("ItemIcon_" + weapon)) continue;
        SetPicture(*pictures[s], "ItemIcon_" + weapon);
        if (captions[s]) SetText(*captions[s], weapon);
    }
}

// Makes the entries read their records again, as ShowEveryWeapon does, but leaves isfreeall and
// the label of a lent weapon alone.
void House::UpdateWeapon() {
    for (auto& entry : WeaponLength) {
        if (auto* e = entry.get()) {
            e->gameObject()->SetActive(false);
            e->gameObject()->SetActive(true);
        }
    }
}

void House::HPreduce() {
    // Copies the values out of the live entries, so ChargeWear works on plain data and empty
    // handles are left out.
    auto worn = [](const std::vector<engine::Handle<HouseItme>>& entries) {
        std::vector<WornItem> items;
        for (const auto& entry : entries)
            if (auto* e = entry.get()) items.push_back({e->name(), e->Type, e->isGP, e->isRZ, e->WeaponHP});
        return items;
    };
    ChargeWear(worn(WeaponLength), worn(PlayerLength));
}

void House::UserItmeUpdate() {
    online::Server& server = online::Server::Ensure();
    // A profile without a gold record counts as 0 in the session copy and on screen.
    std::int32_t gold = Prefs::HasKey(rec::kGold) ? save::weapongm::GetGold() : 0;
    server.r_Z = IntText(gold);
    if (save::PlayerPrefs_MD5::HasKey(rec::kUserName))
        SetText(UserName, save::PlayerPrefs_MD5::GetString(rec::kUserName));
    SetText(UserWinandLost, "杀敌和死亡数：" + IntText(Prefs::GetInt(rec::kAllKill)) + "/" +
                                IntText(Prefs::GetInt(rec::kAllDeath)) + "         输赢：" +
                                IntText(Prefs::GetInt(rec::kUserWin)) + "/" +
                                IntText(Prefs::GetInt(rec::kUserLost)));
    // The level is stepped before any of it is drawn, so bar, badges and texts come from one
    // result. With 30 points of a goal of 120 the bar is a quarter full.
    StoredLevel level = StepStoredLevel();
    if (auto* bar = EPXSpeed.get())
        bar->fillAmount = std::min(1.0f, static_cast<float>(level.points) / static_cast<float>(level.goal));
    SetText(UserKillandDeath, IntText(level.points) + "/" + IntText(level.goal));
    SetText(UserExp, "等级：" + IntText(level.level));
    SetPicture(LevelBadge, "Level_" + IntText(level.level));
    SetPicture(NextLevelBadge, "Level_" + IntText(level.level + 1));
    SetText(UserGP, IntText(Prefs::GetInt(rec::kUserGP) + kDisplayOffset) + " GP");
    SetText(UserRZ, IntText(gold + kDisplayOffset) + " RZ点");
    // Keeps the balance without the offset added for the display.
    pdc = gold;
}

// Hides nothing itself: it activates the tool entries, and each then decides from its record
// whether to stay visible.
void House::WaitHidWeapon() {
    for (auto& entry : ToolLength)
        if (auto* e = entry.get()) e->gameObject()->SetActive(true);
}

void House::SortShow() {
    if (!save::PlayerPrefs_MD5::HasKey(rec::kUserName)) return;
    online::Server& server = online::Server::Ensure();
    // Takes back weapons lent by an earlier title first, so a player who has dropped out of the
    // top three loses them.
    ShowEveryWeapon(WeaponLength);
    // Has to be empty before the loop, since ShowTopThreePlace awards a title only while none is
    // set.
    server.SortStr.clear();
    std::vector<std::string> lines = SplitLines(server.DailyRankings);
    // Counted in characters and not bytes, as one Chinese character takes three bytes in UTF-8. A
    // shorter text counts as no ranking.
    const bool shown = text::DecodeUtf8(server.DailyRankings).size() >= kShortestTopThree;
    for (size_t place = 1; place <= kTitles.size(); ++place) {
        engine::GameObject* row = Child(Sort.get(), std::to_string(place));
        ShowChild(row, "ME", false);
        // A place without a line gets an empty row, which wipes the name and score of an earlier
        // ranking.
        RankingRow entry = shown && place <= lines.size() ? ReadRankingRow(lines[place - 1]) : RankingRow{};
        SetChildText(row, "Text", entry.name);
        SetChildText(row, "Text (1)", entry.score);
        if (shown && place <= lines.size()) ShowTopThreePlace(place, entry);
    }
    if (!server.SortStr.empty()) {
        bool first = server.SortStr == kTitles[0];
        SetText(SP, "你是" + server.SortStr +
                        (first ? ",可直接使用全部武器,可使用完整游戏辅助功能!"
                               : ",可直接使用除英雄级的全部武器!"));
        // Lending has to wait until the loop is done, because ShowTopThreePlace refreshes all
        // weapons and would clear the flags set here.
        GrantTitlePrivileges(first);
    } else {
        SetText(SP, "");
    }
    Invoke("WaitHidWeapon", kHidWeaponDelay);
}

void House::ShowTopThreePlace(size_t place, const RankingRow& entry) {
    online::Server& server = online::Server::Ensure();
    // The first match wins: a nickname listed at places 1 and 3 gets the first title only.
    if (entry.name != online::UserNickname() || !server.SortStr.empty()) return;
    engine::GameObject* row = Child(Sort.get(), std::to_string(place));
    SetChildText(row, "Text", std::string(kOwnColour) + entry.name + "（你）</color>");
    SetChildText(row, "Text (1)", std::string(kOwnColour) + entry.score + "</color>");
    ShowChild(row, "ME", true);
    // Places count from 1 and the titles from 0, so place 2 takes the element at index 1.
    server.SortStr = kTitles[place - 1];
    ShowEveryWeapon(WeaponLength);
}

void House::GrantTitlePrivileges(bool heroLevelToo) {
    for (auto& entry : WeaponLength) {
        HouseItme* e = entry.get();
        // Second and third place skip the isVVIP weapons; first place gets them as well.
        if (!e || (e->isVVIP && !heroLevelToo)) continue;
        Show(e->RZ, true);
        SetChildText(e->RZ.get(), "Text", "临时武器");
        Show(e->GP, false);
        // An owned weapon keeps its repair and destroy buttons and its uses, since those belong to
        // the player's own copy.
        if (!rec::IsOwned(e->name())) {
            // A weapon lent by the title has no uses to show, nothing to repair and nothing to destroy.
            Show(e->RepairButton, false);
            ShowChild(e->gameObject(), "DestroyButton", false);
            if (auto* uses = e->WeaponHPText.get()) uses->gameObject()->SetActive(false);
        }
        // Set before the activation below, so that an entry waking up already carries the flag.
        e->isfreeall = true;
        e->gameObject()->SetActive(true);
    }
}

void House::waitStart_1() {
    // ShowBag also stores its argument, so a true result here makes bag 1 the front bag.
    if (ReconcileBagsLate()) ShowBag(1);
    if (ReconcileModelLate()) GRButton();
}

void House::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    using engine::ReadReference;
    engine::GameObject* self = gameObject();
    ReadObjectList(f, "Hid", ctx, self, Hid);
    ReadButtonList(f, "AllButton", ctx, self, AllButton);
    // The present value is passed as the default, so a string absent from the scene data keeps
    // what the class gave it.
    ModelType = engine::ReadString(f, "ModelType", ModelType);
    ReadReference(f, "Speed", ctx, self, Speed);
    ReadReference(f, "MapDropdown", ctx, self, MapDropdown);
    helpq = engine::ReadString(f, "helpq", helpq);
    zzImei = engine::ReadString(f, "zzImei", zzImei);
    md = engine::ReadString(f, "md", md);
    ReadObject(f, "更新补偿", ctx, self, 更新补偿);
    ReadReference(f, "UserName", ctx, self, UserName);
    ReadReference(f, "UserExp", ctx, self, UserExp);
    ReadReference(f, "UserKillandDeath", ctx, self, UserKillandDeath);
    ReadReference(f, "UserWinandLost", ctx, self, UserWinandLost);
    ReadReference(f, "UserGP", ctx, self, UserGP);
    ReadReference(f, "UserRZ", ctx, self, UserRZ);
    ReadReference(f, "LevelBadge", ctx, self, LevelBadge);
    ReadReference(f, "NextLevelBadge", ctx, self, NextLevelBadge);
    ReadReference(f, "EPXSpeed", ctx, self, EPXSpeed);
    ReadReference(f, "BAGMain", ctx, self, BAGMain);
    ReadReference(f, "BAGMinor", ctx, self, BAGMinor);
    ReadReference(f, "BAGMelee", ctx, self, BAGMelee);
    ReadReference(f, "BAGGrenade", ctx, self, BAGGrenade);
    ReadReference(f, "BAGMainName", ctx, self, BAGMainName);
    ReadReference(f, "BAGMinorName", ctx, self, BAGMinorName);
    ReadReference(f, "BAGMeleeName", ctx, self, BAGMeleeName);
    ReadReference(f, "PlayerNameText", ctx, self, PlayerNameText);
    ReadReference(f, "HelpText", ctx, self, HelpText);
    ReadReference(f, "HouseNoticeText", ctx, self, HouseNoticeText);
    ReadObject(f, "HouseNoticeEnterButton", ctx, self, HouseNoticeEnterButton);
    std::vector<engine::Handle<engine::GameObject>> imei;
    ReadObjectList(f, "IMEIText", ctx, self, imei);
    // The scene lists objects, but the lobby needs their text components. An empty reference still
    // takes a slot, which keeps the order of the list.
    for (auto& o : imei) IMEIText.emplace_back(o ? o->GetComponent<engine::ui::Text>() : nullptr);
    ReadReference(f, "canvasScaler", ctx, self, canvasScaler);
    ReadObject(f, "WeaponList", ctx, self, WeaponList);
    ReadObject(f, "PlayerList", ctx, self, PlayerList);
    ReadObject(f, "ToolList", ctx, self, ToolList);
    PreviewHolder = engine::ReadString(f, "PreviewHolder", PreviewHolder);
    ReadReference(f, "NameInput", ctx, self, NameInput);
    randomName = engine::ReadString(f, "randomName", randomName);
    ReadObject(f, "Sort", ctx, self, Sort);
    ReadReference(f, "SP", ctx, self, SP);
}

void House::RemapReferences(const engine::CloneMap& map) {
    RemapAll(map, Hid);
    RemapAll(map, AllButton);
    RemapAll(map, IMEIText);
    // The handles are grouped by type because one braced list can hold only one pointer type. A
    // new scene handle belongs in the group of its type, or on a line of its own like
    // canvasScaler.
    for (auto* h :
         {&Speed, &LevelBadge, &NextLevelBadge, &EPXSpeed, &BAGMain, &BAGMinor, &BAGMelee, &BAGGrenade})
        map.Remap(*h);
    for (auto* h :
         {&MapDropdown, &UserName, &UserExp, &UserKillandDeath, &UserWinandLost, &UserGP, &UserRZ,
          &BAGMainName, &BAGMinorName, &BAGMeleeName, &PlayerNameText, &HelpText, &HouseNoticeText, &SP})
        map.Remap(*h);
    for (auto* h : {&更新补偿, &HouseNoticeEnterButton, &WeaponList, &PlayerList, &ToolList, &Sort})
        map.Remap(*h);
    map.Remap(canvasScaler);
    map.Remap(NameInput);
}

}  // namespace frontend
