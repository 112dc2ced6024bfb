/*
 * Settles a finished match and fills the result screen. Start prepares the display and runs
 * GetServer, which turns the stored result and the session's kill counter into earnings, credits
 * them and then calls UserItmeUpdate. That method reads the new totals back from the store, so the
 * credit has to be written first; it applies a level raise, fills the texts and tests the profile.
 * The two exits show the help panel and load their scene after a delay, while the score upload
 * runs as a coroutine on the Server session.
 */
#include "online/settlement/game_end.h"

#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/serialize.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/window/screen.h"
#include "online/session/get_imei.h"
#include "online/session/server.h"
#include "online/settlement/settlement.h"
#include "save/number_text.h"
#include "save/playerprefs_md5.h"
#include "save/records.h"
#include "save/weapongm.h"

namespace online {

namespace {

namespace rec = save::records;
using engine::Prefs;
using save::IntText;

constexpr int kWideScreen = 1920;
constexpr float kReferenceHeight = 1080.0f;
constexpr float kLeaveDelay = 1.0f;
// Added only to the two balances as they are displayed: a stored 100 reads as 106. The stored
// amounts, r_Z and the profile test all use the raw values.
constexpr int kDisplayOffset = 6;
constexpr const char* kAnomalyText = "检测到数据异常，即将退出游戏";

// A handle that resolves to nothing is skipped, so a scene without one of the labels still gets
// the others filled.
void SetText(const engine::Handle<engine::ui::Text>& t, std::string text) {
    if (auto* label = t.get()) label->text = std::move(text);
}

// The kUserExp record holds the level, not the experience; the points towards the next level are
// in kUserExpSpeed. The level goes through PlayerPrefs_MD5 and the points through plain Prefs, so
// each must be read and written through its own store.
std::int32_t Level() {
    return save::PlayerPrefs_MD5::HasKey(rec::kUserExp) ? save::PlayerPrefs_MD5::GetInt(rec::kUserExp)
                                                        : rec::kDefaultUserExp;
}

// A profile without a stored name yields an empty string, which is then also the name an upload
// carries.
std::string Nickname() {
    return save::PlayerPrefs_MD5::HasKey(rec::kUserName) ? save::PlayerPrefs_MD5::GetString(rec::kUserName)
                                                         : std::string();
}

std::string Record(std::string_view name) {
    return Prefs::GetString(name);
}
std::string IntRecord(std::string_view name) {
    return IntText(Prefs::GetInt(name));
}

}  // namespace

void GameEnd::Start() {
    SetUpScreen();
    GetServer();
    // Comes before ThisIMEI is read below, because a newly made instance fills that string in its
    // Awake.
    GetIMEI::Ensure();
    if (engine::Transform* imei = transform()->Find("ModeTAG (1)"))
        if (auto* t = imei->gameObject()->GetComponent<engine::ui::Text>()) t->text = GetIMEI::ThisIMEI;
    // A match played with the assist panel opened still earns its reduced reward in GetServer;
    // here it only loses the use of this button and shows the matching object.
    if (Server::Ensure().GameisFZ) {
        if (auto* up = UP.get()) up->set_interactable(false);
        if (auto* fz = FZ.get()) fz->SetActive(true);
    }
}

// The reference width follows the session's screen width while the height stays at 1080, so a 2400
// wide screen gives 2400 x 1080. W is 0 until the screen size has been taken, and the check keeps
// that zero out of the scaler.
void GameEnd::SetUpScreen() {
    Server& server = Server::Ensure();
    if (server.W >= kWideScreen) engine::Screen::SetResolution(server.W, server.H, true, 60);
    if (auto* scaler = canvasScaler.get(); scaler && server.W > 0)
        scaler->referenceResolution = {static_cast<float>(server.W), kReferenceHeight};
}

// Each call adds the earnings to the stored totals again, so it belongs to the single pass made by
// Start. For filling the texts alone there is UserItmeUpdate.
void GameEnd::GetServer() {
    engine::Input::SetCursorLocked(false);
    Server& server = Server::Ensure();
    std::int32_t k = server.GetfrontKill();
    std::optional<Earnings> earned =
        SettleMatch(Record(rec::kGameState), Record(rec::kGameMode), k, server.GameisFZ);
    // Without a recognised win or loss nothing is credited, and UserItmeUpdate is not reached, so
    // the labels keep what the scene gave them.
    if (!earned) return;
    for (const std::string& toast : earned->toasts) server.ShowAndrodHelp(toast);
    SetText(_GP, "GP：" + IntText(earned->gp));
    SetText(_RZ, "RZ点：" + IntText(earned->rz));
    SetText(_LV, "经验值：" + IntText(earned->exp));
    {
        // The three balances change together inside this scope. It closes before UserItmeUpdate,
        // which reads the same records and opens a transaction of its own when the level rises.
        engine::PrefsTransaction credit;
        Prefs::SetInt(rec::kUserExpSpeed, Prefs::GetInt(rec::kUserExpSpeed) + earned->exp);
        Prefs::SetInt(rec::kUserGP, Prefs::GetInt(rec::kUserGP) + earned->gp);
        save::weapongm::SetGold(save::weapongm::GetGold() + earned->rz);
    }
    UserItmeUpdate();
}

// Reads everything from the records and the session instead of taking the earnings as arguments,
// so it shows totals that already include this match.
void GameEnd::UserItmeUpdate() {
    Server& server = Server::Ensure();
    std::string name = Nickname();
    SetText(UserName_1, "玩家名称：" + name);
    SetText(UserName, name);
    SetText(UserKillandDeath, IntRecord(rec::kAllKill) + "/" + IntRecord(rec::kAllDeath));
    SetText(UserWinandLost, IntRecord(rec::kUserWin) + "/" + IntRecord(rec::kUserLost));

    // The points include the experience just credited. For example, level 1 with 1250 stored
    // points and 80 earned arrives here with 1330, passes the goal of 1300 and becomes level 2
    // with 15 points.
    LevelStep step = StepLevel(Level(), Prefs::GetInt(rec::kUserExpSpeed));
    // Level and points are written as a pair: a new level stored with the old points could pass
    // the next goal at once on a later call.
    if (step.raised) {
        engine::PrefsTransaction raise;
        save::PlayerPrefs_MD5::SetInt(rec::kUserExp, step.level);
        Prefs::SetInt(rec::kUserExpSpeed, step.points);
    }
    // Read after the credit, and used unchanged for r_Z, the label and the profile test, so all
    // three agree on one balance.
    std::int32_t gold = save::weapongm::GetGold();
    server.r_Z = IntText(gold);
    SetText(UserExp, "等级：" + IntText(step.level));
    if (auto* badge = LevelBadge.get())
        badge->sprite = engine::ui::SpriteLibrary::Find("Level_" + IntText(step.level));
    // The goal is computed again for the level after the step, because step.goal belongs to the
    // level before it. After a raise to level 2 the bar shows 15 / 1600.
    if (auto* bar = EPXSpeed.get())
        bar->fillAmount = static_cast<float>(step.points) / static_cast<float>(LevelGoal(step.level));
    SetText(UserGP, IntText(Prefs::GetInt(rec::kUserGP) + kDisplayOffset) + " GP");
    SetText(UserRZ, IntText(gold + kDisplayOffset) + " RZ点");

    SetText(End_Kill, "杀敌数：" + IntText(server.GetfrontKill()));
    SetText(End_Death, "死亡数：" + IntRecord(rec::kFrontDeath));
    SetText(GameState, Record(rec::kGameState));
    SetText(End_Mode, "游戏模式：" + Record(rec::kGameMode));
    SetText(End_Tag, "游戏目标：" + Record(rec::kGameTarget));
    SetText(End_BotNumber,
            "保卫者数量：" + IntRecord(rec::kGRNumber) + " 潜伏者数量：" + IntRecord(rec::kBLNumber));
    SetText(End_Diff,
            "保卫者难度：" + Record(rec::kGRDifficulty) + " 潜伏者难度：" + Record(rec::kBLDifficulty));

    // Uses the values after the level step and the raw gold without the display offset. A match
    // erases the whole preference store, including what was credited a moment ago, and then quits.
    if (LooksEdited(step.level, step.points, gold)) {
        // The desktop build plays the phone's part: the save is erased and the game quits.
        server.ShowAndrodHelp(kAnomalyText);
        Prefs::DeleteAll();
        engine::Engine::Get().Quit();
    }
}

// Both exits share this panel with the score upload. The ranking refresh is requested first, so it
// happens even when the panel is absent; toRankings only decides whether the loading text replaces
// the current one.
void GameEnd::ShowLeaving(bool toRankings) {
    Server::Ensure().UpdateDailyRankings();
    engine::GameObject* help = G.get();
    if (!help) return;
    help->SetActive(true);
    // The button is hidden while the scene change is pending. ShowHelp in the session turns it on
    // again when an upload reports its result.
    if (engine::Transform* enter = help->transform()->Find("EnterButton"))
        enter->gameObject()->SetActive(false);
    if (!toRankings) return;
    if (engine::Transform* text = help->transform()->Find("HelpText"))
        if (auto* label = text->gameObject()->GetComponent<engine::ui::Text>())
            label->text = "正在加载总排行榜\n  \t请稍等。。。";
}

void GameEnd::EndToHouse() {
    ShowLeaving(false);
    // Invoke finds the method by its name, so this string must stay equal to the one given to
    // RegisterMethod below; the same holds for "end1".
    Invoke("end", kLeaveDelay);
}

void GameEnd::EndToSort() {
    ShowLeaving(true);
    Invoke("end1", kLeaveDelay);
}

void GameEnd::end() {
    engine::Engine::Get().LoadScene("House");
}
void GameEnd::end1() {
    engine::Engine::Get().LoadScene("Sort");
}

void GameEnd::EnterHelp() {
    if (auto* help = G.get()) help->SetActive(false);
}

// The coroutine is started on the session, not on this component, so a scene change during its
// wait does not end it. The kill count is the score, and the level fills the third field of the
// entry.
void GameEnd::uploadScore() {
    Server& server = Server::Ensure();
    ScoreEndItem item(Nickname(), server.GetfrontKill(), Level());
    server.StartCoroutine(server.uploadScore(std::move(item), G.get()));
}

// Component references go through ReadReference, while the two plain game objects are read as
// paths and resolved from this object. Those two keep their present value when their field is not
// read.
void GameEnd::Deserialize(const nlohmann::json& f, engine::SceneLoadContext& ctx) {
    using engine::ReadReference;
    engine::GameObject* self = gameObject();
    ReadReference(f, "UserName", ctx, self, UserName);
    ReadReference(f, "UserName_1", ctx, self, UserName_1);
    ReadReference(f, "UserExp", ctx, self, UserExp);
    ReadReference(f, "UserKillandDeath", ctx, self, UserKillandDeath);
    ReadReference(f, "UserWinandLost", ctx, self, UserWinandLost);
    ReadReference(f, "UserGP", ctx, self, UserGP);
    ReadReference(f, "UserRZ", ctx, self, UserRZ);
    ReadReference(f, "End_Kill", ctx, self, End_Kill);
    ReadReference(f, "End_Death", ctx, self, End_Death);
    ReadReference(f, "End_Mode", ctx, self, End_Mode);
    ReadReference(f, "End_Tag", ctx, self, End_Tag);
    ReadReference(f, "End_BotNumber", ctx, self, End_BotNumber);
    ReadReference(f, "End_Diff", ctx, self, End_Diff);
    ReadReference(f, "GameState", ctx, self, GameState);
    ReadReference(f, "_GP", ctx, self, _GP);
    ReadReference(f, "_RZ", ctx, self, _RZ);
    ReadReference(f, "_LV", ctx, self, _LV);
    std::string path;
    if (engine::ReadPathField(f, "FZ", path)) FZ = engine::ResolvePath(ctx, self, path);
    if (engine::ReadPathField(f, "G", path)) G = engine::ResolvePath(ctx, self, path);
    ReadReference(f, "UP", ctx, self, UP);
    ReadReference(f, "canvasScaler", ctx, self, canvasScaler);
    ReadReference(f, "LevelBadge", ctx, self, LevelBadge);
    ReadReference(f, "EPXSpeed", ctx, self, EPXSpeed);
}

// Points the handles of a cloned component at the clone's own objects. Every handle read in
// Deserialize is listed here; a new one has to be added in both places, or a copy would go on
// driving the original's labels.
void GameEnd::RemapReferences(const engine::CloneMap& map) {
    for (auto* h :
         {&UserName, &UserName_1, &UserExp, &UserKillandDeath, &UserWinandLost, &UserGP, &UserRZ, &End_Kill,
          &End_Death, &End_Mode, &End_Tag, &End_BotNumber, &End_Diff, &GameState, &_GP, &_RZ, &_LV})
        map.Remap(*h);
    map.Remap(FZ);
    map.Remap(G);
    map.Remap(UP);
    map.Remap(canvasScaler);
    map.Remap(LevelBadge);
    map.Remap(EPXSpeed);
}

// The strings are the names by which scene data and Invoke reach the class and its methods, so
// renaming a method in C++ must leave them as they are.
void RegisterSettlementComponents() {
    auto& registry = engine::ComponentRegistry::Get();
    registry.Register<GameEnd>("GameEnd");
    registry.RegisterMethod<GameEnd>("GetServer", &GameEnd::GetServer);
    registry.RegisterMethod<GameEnd>("UserItmeUpdate", &GameEnd::UserItmeUpdate);
    registry.RegisterMethod<GameEnd>("EndToHouse", &GameEnd::EndToHouse);
    registry.RegisterMethod<GameEnd>("EndToSort", &GameEnd::EndToSort);
    registry.RegisterMethod<GameEnd>("end", &GameEnd::end);
    registry.RegisterMethod<GameEnd>("end1", &GameEnd::end1);
    registry.RegisterMethod<GameEnd>("EnterHelp", &GameEnd::EnterHelp);
    registry.RegisterMethod<GameEnd>("uploadScore", &GameEnd::uploadScore);
}

}  // namespace online
