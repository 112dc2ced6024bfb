/*
 * Runs one match from set-up to result. Awake builds the interface, reads the settings, sets the
 * clock and makes the soldiers; Update then looks for an end, advances the clock and checks it.
 * Kills arrive through AddKill. In bomb mode deaths go through BlastUpdateUI to the panel, which
 * calls BPEnd, and BPendWait restarts the round after a delay. The latch bime is shared by the end
 * tests, so that a finished match or expired round is handled once, while isEnd freezes the score.
 */
#include "match/session/game_stay.h"

#include <algorithm>
#include <cstdint>

#include "combat/frame/weapon_frame.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs.h"
#include "match/player/player_move.h"
#include "match/session/blast_up_number.h"
#include "match/session/bot_count.h"
#include "match/session/hud_layout.h"
#include "online/session/get_imei.h"
#include "online/session/server.h"
#include "save/playerprefs_md5.h"
#include "save/records.h"
#include "save/weapongm.h"
#include "settings/touch/user_touch_manager.h"

namespace match {

namespace rec = save::records;
using engine::GameObject;
using engine::Transform;

namespace {

// With a leading "0" for 9 and less.
std::string TwoDigits(int value) {
    std::string text = std::to_string(value);
    if (value <= 9) text.insert(text.begin(), '0');
    return text;
}

GameObject* Under(Transform* root, std::string_view path) {
    if (!root) return nullptr;
    Transform* t = root->Find(path);
    return t ? t->gameObject() : nullptr;
}

engine::ui::Text* TextUnder(Transform* root, std::string_view path) {
    GameObject* go = Under(root, path);
    return go ? go->GetComponent<engine::ui::Text>() : nullptr;
}

void Show(const engine::Handle<GameObject>& go, bool shown) {
    if (go) go->SetActive(shown);
}

// The nickname; until the lobby has asked for one (a fresh store, a development run) the team's
// player label, so that the kill feed and the name tags never show an empty name.
std::string UserSoldierName(bool gr) {
    std::string name = save::PlayerPrefs_MD5::HasKey(rec::kUserName)
                           ? save::PlayerPrefs_MD5::GetString(rec::kUserName)
                           : std::string();
    if (name.empty()) name = gr ? GameStay::kUserLabelGR : GameStay::kUserLabelBL;
    return name;
}

}  // namespace

// 0 stands for a target that is no kill count; SetClock and MatchEndStep both branch on it.
int GameStay::KillTarget(std::string_view target) {
    if (target == rec::kTargetKill40) return 40;
    if (target == rec::kTargetKill100) return 100;
    if (target == rec::kTargetKill150) return 150;
    return 0;
}

bool GameStay::IsTimedTarget(std::string_view target) {
    return target == rec::kTarget5Minutes || target == rec::kTarget10Minutes;
}

// Walks the two team lists anew on each call, GR before BL. Destroyed objects and children without
// a PlayerMove are left out, and the returned vector is a snapshot that callers may loop over
// while soldiers change.
std::vector<PlayerMove*> GameStay::Soldiers() const {
    std::vector<PlayerMove*> out;
    for (const auto& list : {PlayerListGR, PlayerListBL}) {
        if (!list) continue;
        for (Transform* child : list->children())
            if (child->gameObject()->IsAlive())
                if (auto* move = child->gameObject()->GetComponent<PlayerMove>()) out.push_back(move);
    }
    return out;
}

// One empty team is enough. Without a bomb panel no round counts as decided.
bool GameStay::RoundDecided() const {
    return Blast && (Blast->GRNumber < 1 || Blast->BLNumber < 1);
}

combat::Soldier* GameStay::User() const {
    return MainPlayer.get();
}

std::vector<combat::Soldier*> GameStay::SoldiersInMatch() const {
    std::vector<PlayerMove*> soldiers = Soldiers();
    return {soldiers.begin(), soldiers.end()};
}

void GameStay::CountServiceKill() {
    // Awake stores frontKill as encrypted text, so the count is raised through the server's
    // accessors and not on the field.
    if (online::Server* server = online::Server::_this.get())
        server->SetfrontKill(server->GetfrontKill() + 1);
}

void GameStay::Abandon(std::string_view toast) {
    // Set before the scene change, so that later kills are not counted and the clock check stays
    // quiet.
    isEnd = true;
    online::Server::Ensure().ShowAndrodHelp(std::string(toast));
    engine::Engine::Get().LoadScene("House");
}

// --- Creation --------------------------------------------------------------------

void GameStay::Awake() {
    // Set before any interface or soldier is made, so that code run by their creation can already
    // find the session.
    _this = this;
    Publish();
    // The key comes from this object's address and so may differ between matches. Both shadows
    // start as the bare key because 0 ^ key is key, which matches kill counters of zero.
    shadowKey_ = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this) >> 4) ^ 0x5A17C0DEu;
    shadowGR_ = shadowBL_ = shadowKey_;
    // The order matters from here on: FindInterface needs the created interface, SetClock needs
    // the target from ReadSettings and the text found by FindInterface, and the soldiers need the
    // camp and team read before them.
    CreateInterface();
    FindInterface();
    ApplyHudLayout();
    if (online::Server* server = online::Server::_this.get())
        server->frontKill = save::weapongm::EncryptDES("0", save::weapongm::FixedKey());
    ReadSettings();
    SetClock();
    CheckTeamSettings();
    CreateUser();
    // An out-of-range count is logged here; CheckTeamSettings and the bomb panel clamp the same
    // records silently, so the warning is not repeated.
    const int grBots = StoredBotCount(rec::kGRNumber), blBots = StoredBotCount(rec::kBLNumber);
    for (int i = 0; i < grBots; ++i) AddBot(std::string(rec::kTeamGR));
    for (int i = 0; i < blBots; ++i) AddBot(std::string(rec::kTeamBL));
    if (online::GetIMEI::HasIdentifier() && IMEIText) IMEIText->text = online::GetIMEI::ThisIMEI;
}

void GameStay::CreateInterface() {
    if (GameObject* ui = engine::Instantiate("UI")) {
        ui->set_name("UI");
        ui->set_tag("UI");
        UI = ui->transform();
    } else {
        // The match goes on without a display: UI stays empty, the lookups in FindInterface give
        // null, and the code that writes to those texts tests for that.
        engine::LogError("the match has no in-match interface (resource UI)");
    }
}

void GameStay::ReadSettings() {
    MyTeam = engine::Prefs::GetString(rec::kMyTeam);
    GameTarget = engine::Prefs::GetString(rec::kGameTarget);
    GameMode = engine::Prefs::GetString(rec::kGameMode);
    BotDiff_GR = engine::Prefs::GetString(rec::kGRDifficulty);
    BotDiff_BL = engine::Prefs::GetString(rec::kBLDifficulty);
    // A stored team that is neither GR nor BL leaves PlayerStayCamp at the value it had.
    if (MyTeam == rec::kTeamGR) PlayerStayCamp = PlayerstayCamp::GR;
    if (MyTeam == rec::kTeamBL) PlayerStayCamp = PlayerstayCamp::BL;
}

// A team that cannot be played as set up is said once: its bots without a difficulty never move,
// and a spawn root with fewer than eight points gives some points to more than one draw.
void GameStay::CheckTeamSettings() {
    for (const char* team : {combat::CampName(PlayerstayCamp::GR), combat::CampName(PlayerstayCamp::BL)}) {
        const bool gr = team == std::string_view(rec::kTeamGR);
        const std::string& difficulty = gr ? BotDiff_GR : BotDiff_BL;
        const int bots =
            std::clamp(engine::Prefs::GetInt(gr ? rec::kGRNumber : rec::kBLNumber), 0, kMaxBotsPerTeam);
        if (bots > 0 && SoldierBot::DifficultyOf(difficulty) == SoldierBot::Difficulty::None)
            engine::LogWarning(std::string("team ") + team + " has no bot difficulty ('" + difficulty +
                               "'); its bots stay where they are revived");
        GameObject* root = gameObject()->scene()->Find(std::string("BirthPhint/") + team, true);
        const int points = root ? root->transform()->childCount() : 0;
        if (points < SoldierLife::kSpawnPoints)
            engine::LogWarning(
                std::string("team ") + team + " has " + std::to_string(points) + " spawn points of 8; " +
                (points == 0 ? "its soldiers stay where they are made" : "some are used twice"));
    }
}

// Minutes on the clock: a bomb round 3, a kill-target match 31, a timed match its time plus one.
void GameStay::SetClock() {
    // Bomb mode is tested first because its clock does not depend on the target. The replacement
    // changes only this session's GameTarget; the stored record keeps the unknown text.
    if (!IsBombMode() && KillTarget(GameTarget) == 0 && !IsTimedTarget(GameTarget)) {
        engine::LogWarning("unknown match target '" + GameTarget + "'; playing to " +
                           std::string(rec::kDefaultGameTarget));
        GameTarget = std::string(rec::kDefaultGameTarget);
    }
    if (IsBombMode()) {
        GameTime = 3;
    } else if (KillTarget(GameTarget) != 0) {
        GameTime = 31;
        if (KillText_3) KillText_3->text = GameTarget;
    } else {
        // The extra minute is used up by the first tick, which turns 6 minutes and 0 seconds into
        // 05:59.
        GameTime = GameTarget == rec::kTarget5Minutes ? 6 : 11;
        if (KillText_3) KillText_3->gameObject()->SetActive(false);
    }
    // The starting point for CheckClock. It must be taken after GameTime is final, or the ticked
    // seconds would be measured from the wrong value.
    clockStartSeconds_ = GameTime * 60;
    clockStartTime_ = engine::Time::time;
}

void GameStay::FindInterface() {
    Transform* ui = UI.get();
    KillText_0 = TextUnder(ui, "ModeUp/Text_0");
    KillText_1 = TextUnder(ui, "ModeUp/Text_1");
    KillText_3 = TextUnder(ui, "ModeUp/Text_3");
    TargetKillNumber = KillText_3;
    TimeText_0 = TextUnder(ui, "ModeUp/TimeText");
    TimeText_1 = TextUnder(ui, "ModeUp/TimeText (1)");
    IMEIText = TextUnder(ui, "IMEIText");
    团队模式GRUI = Under(ui, "ModeUp/团队模式GR");
    团队模式BLUI = Under(ui, "ModeUp/团队模式BL");
    if (GameObject* panel = Under(ui, "BPUpMuber")) {
        Blast = panel->GetComponent<BlastUpNumber>();
        // The panel reports a beaten team through this link; without it the last death would not
        // end the round.
        if (Blast) Blast->mainGame = this;
    }
    WinUI = Under(ui, "EndWinText");
    LoseUI = Under(ui, "EndLoseText");
    DeathKillNumber[0] = TextUnder(ui, "DeathBack/Name");
    for (int k = 1; k < kDeathTexts; ++k)
        DeathKillNumber[static_cast<size_t>(k)] = TextUnder(ui, "DeathBack/Text (" + std::to_string(k) + ")");
}

void GameStay::ApplyHudLayout() {
    ApplyHudLayoutFile(HudLayoutFile(), UI.get());
}

// Makes a soldier from the template, at the template's own position, and ties its weapon to this
// session. Null means that no soldier was made, and both callers then give up on that one.
PlayerMove* GameStay::Spawn(bool isPlayer) {
    if (!PlayerPrefab) {
        engine::LogError("the match has no soldier template");
        return nullptr;
    }
    GameObject* copy = engine::Instantiate(PlayerPrefab.get(), PlayerPrefab->transform()->position(),
                                           engine::Quaternion::identity());
    if (!copy) return nullptr;
    PlayerMove* move = copy->GetComponent<PlayerMove>();
    if (!move) {
        engine::LogError("the soldier template has no PlayerMove");
        // Without this the unusable copy would stay in the scene.
        engine::Destroy(copy);
        return nullptr;
    }
    // The flag is only cleared here, never set: the user's soldier keeps the template's value.
    if (!isPlayer) move->isPlayer = false;
    if (combat::WeaponFrame* weapon = move->WeaponFrameOf()) weapon->Game = this;
    return move;
}

void GameStay::CreateUser() {
    PlayerMove* user = Spawn(true);
    if (!user) return;
    // Any camp other than GR is treated as BL, both for the list and for the soldier's own camp.
    const bool gr = PlayerStayCamp == PlayerstayCamp::GR;
    Transform* list = (gr ? PlayerListGR : PlayerListBL).get();
    if (list) user->transform()->SetParent(list, true);
    user->PlayerCamp = gr ? PlayerMove::Playercamp::GR : PlayerMove::Playercamp::BL;
    if (combat::WeaponFrame* weapon = user->WeaponFrameOf()) weapon->Game = this;
    // Relies on the placeholder being child 0, with the new soldier joining behind it. Find shows
    // whether the placeholder is still there; without that test a real soldier could be removed.
    if (list && list->Find("NoEnemy") && list->childCount() > 0)
        engine::Destroy(list->GetChild(0)->gameObject());
    MainPlayer = user;
    // The enemy layer is added to the bits the weapon already has. This has to follow the camp
    // assignment, since the layer is derived from PlayerCamp.
    if (combat::WeaponFrame* weapon = user->WeaponFrameOf())
        weapon->MarkRadial_Mask |= combat::LayerBit(combat::EnemyHitLayerOf(user->PlayerCamp));
    user->gameObject()->set_name(UserSoldierName(gr));
    user->gameObject()->set_tag("Player");
    Show(团队模式GRUI, gr);
    Show(团队模式BLUI, !gr);
    // A copy of an inactive template is switched on only now, after its list, camp, name and tag
    // are set.
    if (!user->gameObject()->activeSelf()) user->gameObject()->SetActive(true);
}

void GameStay::AddBot(const std::string& Tame) {
    const bool gr = Tame == rec::kTeamGR;
    // An unknown team name makes no bot at all, unlike the user's camp, which falls back to BL.
    if (!gr && Tame != rec::kTeamBL) return;
    PlayerMove* bot = Spawn(false);
    if (!bot) return;
    Transform* list = (gr ? PlayerListGR : PlayerListBL).get();
    if (list) bot->transform()->SetParent(list, true);
    bot->gameObject()->set_name(BotRandomName());
    bot->PlayerCamp = gr ? PlayerMove::Playercamp::GR : PlayerMove::Playercamp::BL;
    // The first soldier of a team replaces its placeholder.
    if (list && list->Find("NoEnemy") && list->childCount() > 0)
        engine::Destroy(list->GetChild(0)->gameObject());
    if (combat::WeaponFrame* weapon = bot->WeaponFrameOf())
        weapon->MarkRadial_Mask |= combat::LayerBit(combat::EnemyHitLayerOf(bot->PlayerCamp));
    // The tag is relative to the user: a BL bot is "AITeam" when MyTeam is BL and "AIEnemy" when
    // it is GR. MyTeam must therefore be read before bots are added.
    bot->gameObject()->set_tag(Tame == MyTeam ? "AITeam" : "AIEnemy");
    if (!bot->gameObject()->activeSelf()) bot->gameObject()->SetActive(true);
}

std::string GameStay::BotRandomName() {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t at = BotNameText.find('\n', start);
        lines.push_back(BotNameText.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    if (lines.size() < 2) {
        engine::LogWarning("the bot name list needs at least two lines; the bot stays nameless");
        return "";
    }
    // The draw starts at index 1, so the first line of the list never serves as a name; that is
    // why two lines are the minimum.
    return lines[static_cast<size_t>(engine::Random::Range(1, static_cast<int>(lines.size())))];
}

// --- Scene start -----------------------------------------------------------------

void GameStay::Start() {
    if (GameObject* panel = Under(UI.get(), "UserTouchPanel")) {
        if (auto* touch = panel->GetComponent<settings::UserTouchManager>()) touch->Setup();
    }
    if (online::Server* server = online::Server::_this.get())
        if (server->SortStr == "全服第一名") Show(Under(UI.get(), "OP"), true);
    PlausibilityCheck();
}

// Acts only if all three conditions hold: the first record is exactly 1, the second at most 20,
// and the gold above 158000. Gold of 158000 passes, 158001 does not. On Android this erases the
// whole preference store and quits; elsewhere it only writes a log line, so a desktop run keeps
// its data.
void GameStay::PlausibilityCheck() {
    const std::int32_t level = save::PlayerPrefs_MD5::GetInt(rec::kUserExp);
    const std::int32_t points = engine::Prefs::GetInt(rec::kUserExpSpeed);
    if (level != 1 || points > 20 || save::weapongm::GetGold() <= 158000) return;
#ifdef __ANDROID__
    online::Server::Ensure().ShowAndrodHelp(kAnomalyText);
    engine::Prefs::DeleteAll();
    engine::Engine::Get().Quit();
#else
    engine::LogInfo(kAnomalyText);
#endif
}

void GameStay::OnDestroy() {
    // The pointer is cleared only if it still names this object, so that a newer session that has
    // already taken it over is not lost.
    if (_this.get() == this) _this.reset();
    Withdraw();
}

// --- Operations ------------------------------------------------------------------

void GameStay::AddKill(const std::string& tame) {
    // After the end the score is frozen, but the texts below are still written. BPEnd also scores
    // through here, so in bomb mode a won round adds one to the same counters.
    if (!isEnd) {
        if (tame == rec::kTeamGR) {
            ++GRKillNumber;
            // Decodes the shadow, adds one and encodes it again: 4 ^ key becomes 5 ^ key. Counter
            // and shadow must change together, because CountersConsistent compares them when a
            // kill target is reached and a mismatch quits the game.
            shadowGR_ = (((shadowGR_ ^ shadowKey_) + 1u) ^ shadowKey_);
        } else if (tame == rec::kTeamBL) {
            ++BLKillNumber;
            shadowBL_ = (((shadowBL_ ^ shadowKey_) + 1u) ^ shadowKey_);
        }
    }
    const bool gr = PlayerStayCamp == PlayerstayCamp::GR;
    // The first text shows the user's team and the second the other one, whichever is GR.
    if (KillText_0) KillText_0->text = std::to_string(gr ? GRKillNumber : BLKillNumber);
    if (KillText_1) KillText_1->text = std::to_string(gr ? BLKillNumber : GRKillNumber);
}

// True switches the walls' mesh colliders off, false switches them on again.
void GameStay::关闭遁地墙体(bool B) {
    for (auto& wall : 遁地墙体) {
        if (!wall) continue;
        for (auto* collider : wall->GetComponents<engine::MeshCollider>()) collider->set_enabled(!B);
    }
}

void GameStay::LoadEnd() {
    engine::Engine::Get().LoadScene("GameEnd");
}

void GameStay::BlastUpdateUI(const std::string& TYPE) {
    if (!Blast) return;
    if (TYPE == rec::kTeamGR) Blast->GRUpdateUI();
    if (TYPE == rec::kTeamBL) Blast->BLUpdateUI();
}

// Type is the team that won the round. It is called by the panel when the other team is used up
// and by TimeoutStep when the time runs out. The restart is only scheduled here, so the result
// stays on screen for kRoundRestartDelay.
void GameStay::BPEnd(const std::string& Type) {
    if (Type == MyTeam) {
        PlayUserVoice("Round_End_Win_");
        Show(WinUI, true);
    } else {
        PlayUserVoice("Round_End_Lose_");
        Show(LoseUI, true);
    }
    AddKill(Type);
    Invoke("BPendWait", kRoundRestartDelay);
}

void GameStay::BPendWait() {
    for (PlayerMove* soldier : Soldiers()) {
        // Bots are put on hold before they are revived, so that they are already held when
        // Resurrection runs.
        if (!soldier->isPlayer) soldier->HoldForRoundStart();
        if (Blast) Blast->StartUp();
        soldier->Resurrection();
        // Set after Resurrection so that these values are the ones that stand. The user keeps 100;
        // a bot gets 170 or 250 if its own team's difficulty is medium or hard, and otherwise also
        // keeps 100.
        soldier->HP = 100;
        if (!soldier->isPlayer) {
            const std::string& difficulty =
                soldier->PlayerCamp == PlayerMove::Playercamp::GR ? BotDiff_GR : BotDiff_BL;
            if (difficulty == rec::kDifficultyMedium) soldier->HP = 170;
            if (difficulty == rec::kDifficultyHard) soldier->HP = 250;
        }
    }
    ++round_;
    // Reopens the latch. Left above zero, TryEndLatch would stay false and the next round could
    // not run out of time.
    bime = 0;
    GameTime = 3;
    // With the seconds at 0 the next tick borrows a minute and shows 02:59.
    Game_Time_60 = 0.0f;
    Show(WinUI, false);
    Show(LoseUI, false);
}

void GameStay::PlayUserVoice(std::string_view clip) {
    if (PlayerMove* user = MainPlayer.get()) user->PlayVoice(clip);
}

// --- Every frame -----------------------------------------------------------------

void GameStay::Update() {
    // MatchEndStep goes before TimeoutStep because both wait on the same latch. In a timed match
    // it takes the latch in the frame the time runs out, and TimeoutStep then finds it closed and
    // starts no round restart.
    if (!IsBombMode()) MatchEndStep();
    TimeoutStep();
    ClockStep();
    CheckClock();
}

// True for the first call after bime was 0 and false for those that follow. Counting stops just
// above kEndLatchCeiling, so a result left standing for many frames cannot overflow the counter.
bool GameStay::TryEndLatch() {
    if (bime <= kEndLatchCeiling) ++bime;
    return bime == 1;
}

GameStay::Outcome GameStay::Compare() const {
    const bool gr = PlayerStayCamp == PlayerstayCamp::GR;
    const std::int32_t own = gr ? GRKillNumber : BLKillNumber;
    const std::int32_t other = gr ? BLKillNumber : GRKillNumber;
    if (own > other) return Outcome::Win;
    if (own < other) return Outcome::Loss;
    return Outcome::Draw;
}

void GameStay::MatchEndStep() {
    // The outcome is seen from the user's side, and the user's team is tested first: if both teams
    // have reached the target in the same frame, the user wins.
    if (const int target = KillTarget(GameTarget)) {
        const bool gr = PlayerStayCamp == PlayerstayCamp::GR;
        Outcome outcome = Outcome::None;
        if (gr && GRKillNumber >= target) {
            outcome = Outcome::Win;
        } else if (gr && BLKillNumber >= target) {
            outcome = Outcome::Loss;
        } else if (!gr && BLKillNumber >= target) {
            outcome = Outcome::Win;
        } else if (!gr && GRKillNumber >= target) {
            outcome = Outcome::Loss;
        }
        // The latch is tried only once there is an outcome. Tried earlier, it would be spent on
        // the first frame and the real end would be missed.
        if (outcome == Outcome::None || !TryEndLatch()) return;
        // Checked before anything is credited, so that a score that disagrees with its shadows
        // leaves the stored wins and losses untouched.
        if (!CountersConsistent()) {
            Tampered("kill counters");
            return;
        }
        isEnd = true;
        PutEveryoneOnMelee();
        EndMatch(outcome);
    } else if (IsTimedTarget(GameTarget)) {
        // The match ends at 00:01, not 00:00: a clock set to 6 minutes has 360 seconds and ends
        // after 359 ticks.
        if (GameTime != 0 || Game_Time_60 > 1.0f) return;
        // Holds the seconds at 1 on each later frame while the result is shown.
        Game_Time_60 = 1.0f;
        if (!TryEndLatch()) return;
        PutEveryoneOnMelee();
        isEnd = true;
        EndMatch(Compare());
    }
}

void GameStay::TimeoutStep() {
    // A round that runs out of time goes to the user's team, whichever side that is. The latch is
    // tested last, so it is taken only when the time is really up, and it stays closed until
    // BPendWait resets it.
    if (GameTime == 0 && Game_Time_60 <= 1.0f && TryEndLatch()) BPEnd(MyTeam);
}

void GameStay::ClockStep() {
    // Frame time is collected until a full second is there, and one call takes at most one second
    // off the clock.
    Game_Time += engine::Time::deltaTime;
    if (Game_Time < 1.0f) return;
    // The exact comparison with zero works because the seconds are only set to whole numbers and
    // lowered by 1. From 3 minutes and 0 seconds the minute drops to 2, the seconds become 60 and
    // then 59, and the display reads 02:59.
    if (Game_Time_60 == 0.0f) {
        // The clock stops at 00:00 rather than running into negative minutes.
        if (GameTime <= 0) {
            Game_Time = 0.0f;
            return;
        }
        --GameTime;
        if (TimeText_0) TimeText_0->text = TwoDigits(GameTime);
        Game_Time_60 = 60.0f;
    }
    Game_Time_60 -= 1.0f;
    if (TimeText_1) TimeText_1->text = TwoDigits(static_cast<int>(Game_Time_60));
    // Cleared and not reduced by 1, so the remainder is lost: a frame of 2.5 seconds counts as
    // one. The clock can thus lag but not run ahead, which CheckClock depends on.
    Game_Time = 0.0f;
}

void GameStay::PutEveryoneOnMelee() {
    for (PlayerMove* soldier : Soldiers())
        if (combat::WeaponFrame* weapon = soldier->WeaponFrameOf()) weapon->isEnd = true;
}

void GameStay::EndMatch(Outcome outcome) {
    outcome_ = outcome;
    // Scheduled before the draw returns below, so that a draw reaches the end scene too. The
    // method is named by a string, so a rename must be made here as well.
    Invoke("LoadEnd", kLoadEndDelay);
    if (outcome == Outcome::Draw) {
        // Nothing to credit: the settlement must not credit the last match's result again.
        engine::Prefs::DeleteKey(rec::kGameState);
        return;
    }
    const bool win = outcome == Outcome::Win;
    PlayUserVoice(win ? "Round_End_Win_" : "Round_End_Lose_");
    Show(win ? WinUI : LoseUI, true);
    const std::string_view record = win ? rec::kUserWin : rec::kUserLost;
    // The callers pass the latch first, so each finished match adds one to one of the two totals.
    // kGameState holds just the latest result.
    engine::Prefs::SetInt(record, engine::Prefs::GetInt(record) + 1);
    engine::Prefs::SetString(rec::kGameState, win ? rec::kGameWon : rec::kGameLost);
}

// --- Consistency checks ----------------------------------------------------------

bool GameStay::CountersConsistent() const {
    return static_cast<std::uint32_t>(GRKillNumber) == (shadowGR_ ^ shadowKey_) &&
           static_cast<std::uint32_t>(BLKillNumber) == (shadowBL_ ^ shadowKey_);
}

void GameStay::CheckClock() {
    // The clock of a timed match can only run behind the game's own (scaled) time: every tick
    // waits for a full second of frame time. Game time, not the wall clock, is the measure, so a
    // headless run with a simulated frame time is judged by the time it simulates.
    if (isEnd || !IsTimedTarget(GameTarget)) return;
    const std::int32_t secondsLeft = GameTime * 60 + static_cast<std::int32_t>(Game_Time_60);
    // For example, a start of 360 seconds and a display of 05:50 leave 350, so 10 seconds have
    // ticked. At least 10 seconds less kClockSlackSeconds of game time must then have passed.
    const float ticked = static_cast<float>(clockStartSeconds_ - secondsLeft);
    const float elapsed = engine::Time::time - clockStartTime_;
    // Negative values, seconds above 60 and more minutes than the start allowed are refused on
    // their own, whatever time has passed.
    const bool fieldsValid =
        GameTime >= 0 && GameTime * 60 <= clockStartSeconds_ && Game_Time_60 >= 0.0f && Game_Time_60 <= 60.0f;
    if (!fieldsValid || ticked < 0.0f || ticked > elapsed + kClockSlackSeconds) Tampered("clock");
}

void GameStay::Tampered(std::string_view what) {
    engine::LogError("match " + std::string(what) + " failed the consistency check; the game ends");
    // Stops the scoring, and makes CheckClock return early if more frames run before the game
    // quits, so that a clock error is not logged again each frame.
    isEnd = true;
    engine::Engine::Get().Quit();
}

}  // namespace match
