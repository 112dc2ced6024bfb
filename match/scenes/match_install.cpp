/*
 * Connects the match to the engine: component types and methods go into a registry under string
 * names, scene builders are stored per map, and a writer is hooked into the run report. Install is
 * the entry point; it registers the types, installs the engine systems and then adds scene
 * sources, whose builders run only when a scene is built. WriteReport runs later, when the
 * application collects its report, and reads the live GameStay and its soldiers. Checks by name
 * and a static flag let Install run more than once.
 */
#include <nlohmann/json.hpp>

#include "combat/frame/hit_box.h"
#include "combat/frame/weapon_bag.h"
#include "combat/frame/weapon_frame.h"
#include "combat/frame/weapon_report.h"
#include "combat/thrown/install.h"
#include "engine/anim/anim_system.h"
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/touch/install.h"
#include "engine/ui/install.h"
#include "match/assists/aim_assist.h"
#include "match/assists/animation_play.h"
#include "match/assists/effects.h"
#include "match/assists/markers.h"
#include "match/assists/player_sound.h"
#include "match/player/player_move.h"
#include "match/player/zones.h"
#include "match/scenes/match_install.h"
#include "match/scenes/match_track.h"
#include "match/scenes/settings_link.h"
#include "match/session/blast_up_number.h"
#include "match/session/game_stay.h"
#include "online/session/get_imei.h"
#include "online/session/server.h"
#include "save/records.h"
#include "settings/install/install.h"

namespace match {

namespace {

// Registers T only if the name is free, so a repeated call leaves the earlier entry in place. The
// check is by name alone: a name already taken by another type keeps that type.
template <class T>
void Add(const std::string& name) {
    auto& registry = engine::ComponentRegistry::Get();
    if (!registry.Has(name)) registry.Register<T>(name);
}

}  // namespace

void RegisterComponents() {
    Add<PlayerMove>("PlayerMove");
    Add<MatchTrack>("MatchTrack");
    Add<combat::WeaponFrame>("WeaponFrame");
    Add<combat::WeaponBAG>("WeaponBAG");
    Add<combat::HitBox>("HitBox");
    Add<combat::ThirdHit>("ThirdHit");
    combat::RegisterThrownComponents();
    Add<AnimationPlay>("AnimationPlay");
    Add<BigHead>("BigHead");
    Add<EspBox>("EspBox");
    Add<PlayerSound>("PlayerSound");
    Add<MinMapPoint>("MinMapPoint");
    Add<AimAssist>("AimAssist");
    Add<JumpTesting>("JumpTesting");
    Add<Testing>("Testing");
    Add<MapPointName>("MapPointName");
    Add<ShotRadialMove>("ShotRadialMove");
    Add<MarkSound>("MarkSound");
    Add<Rot>("Rot");
    Add<PlayerRotate>("PlayerRotate");
    Add<kaihuaanimation>("kaihuaanimation");
    Add<GameStay>("GameStay");
    Add<BlastUpNumber>("BlastUpNumber");
    Add<online::Server>("Server");
    Add<online::GetIMEI>("GetIMEI");
    settings::RegisterComponents();
    InstallSettingsLink();

    // The strings are the keys by which the methods are called, so callers must match them letter
    // for letter, odd spellings such as IsReloadtUp included. Renaming a C++ method does not
    // change its key.
    auto& registry = engine::ComponentRegistry::Get();
    registry.RegisterMethod<GameStay>("LoadEnd", &GameStay::LoadEnd);
    registry.RegisterMethod<GameStay>("BPendWait", &GameStay::BPendWait);
    registry.RegisterMethod<GameStay>("AddKill", &GameStay::AddKill);
    registry.RegisterMethod<GameStay>("AddBot", &GameStay::AddBot);
    registry.RegisterMethod<GameStay>("BlastUpdateUI", &GameStay::BlastUpdateUI);
    registry.RegisterMethod<GameStay>("BPEnd", &GameStay::BPEnd);
    // The cast picks the overload that takes an int; without it the address of an overloaded
    // method is ambiguous to a template.
    registry.RegisterMethod<GameStay>("关闭遁地墙体",
                                      static_cast<void (GameStay::*)(int)>(&GameStay::关闭遁地墙体));
    registry.RegisterMethod<PlayerMove>("Ctrl", &PlayerMove::Ctrl);
    registry.RegisterMethod<PlayerMove>("Jump", &PlayerMove::Jump);
    registry.RegisterMethod<PlayerMove>("b", &PlayerMove::b);
    registry.RegisterMethod<PlayerMove>("Point_T", &PlayerMove::Point_T);
    registry.RegisterMethod<PlayerMove>("Resurrection", &PlayerMove::Resurrection);
    registry.RegisterMethod<PlayerMove>("DeathCamera", &PlayerMove::DeathCamera);
    registry.RegisterMethod<PlayerMove>("WaitBotJump", &PlayerMove::WaitBotJump);
    registry.RegisterMethod<PlayerMove>("FindEnemy", &PlayerMove::FindEnemy);
    registry.RegisterMethod<PlayerMove>("BotSelectWeapon", &PlayerMove::BotSelectWeapon);
    registry.RegisterMethod<kaihuaanimation>("Play", &kaihuaanimation::Play);
    registry.RegisterMethod<combat::WeaponFrame>("Main_", &combat::WeaponFrame::Main_);
    registry.RegisterMethod<combat::WeaponFrame>("Minor_", &combat::WeaponFrame::Minor_);
    registry.RegisterMethod<combat::WeaponFrame>("Melee_", &combat::WeaponFrame::Melee_);
    registry.RegisterMethod<combat::WeaponFrame>("Grenade_", &combat::WeaponFrame::Grenade_);
    registry.RegisterMethod<combat::WeaponFrame>("SelectWeaponButton",
                                                 &combat::WeaponFrame::SelectWeaponButton);
    registry.RegisterMethod<combat::WeaponFrame>("IsShotDown", &combat::WeaponFrame::IsShotDown);
    registry.RegisterMethod<combat::WeaponFrame>("IsShotUp", &combat::WeaponFrame::IsShotUp);
    registry.RegisterMethod<combat::WeaponFrame>("IsReloadDown", &combat::WeaponFrame::IsReloadDown);
    registry.RegisterMethod<combat::WeaponFrame>("IsReloadtUp", &combat::WeaponFrame::IsReloadtUp);
    registry.RegisterMethod<combat::WeaponFrame>("G", &combat::WeaponFrame::G);
}

namespace {

namespace rec = save::records;

nlohmann::json Position(const engine::Vector3& p) {
    return nlohmann::json::array({p.x, p.y, p.z});
}

// The newest hits and kills of the match, oldest first.
nlohmann::json CombatLogReport(const GameStay& game) {
    nlohmann::json log = nlohmann::json::array();
    for (const combat::CombatEntry& e : game.CombatLog()) {
        nlohmann::json j = {{"time", e.time},     {"kind", e.kind},     {"shooter", e.shooter},
                            {"victim", e.victim}, {"weapon", e.weapon}, {"part", e.part}};
        // Only a hit carries damage and HP. In other entries the two keys are absent rather than
        // zero, so a reader has to test for them.
        if (e.kind == "hit") {
            j["damage"] = e.damage;
            j["HP"] = e.hp;
        }
        log.push_back(std::move(j));
    }
    return log;
}

// The match's part of the run report: settings, clock, counters and every soldier (whether it is
// dead, its spawn protection; a bot's difficulty, its target, an enemy by name or a roaming point,
// "held" or "moving", and its trigger), and in the bomb mode the round and the alive counters.
void WriteReport(nlohmann::json& report) {
    // Without a live session the report gets no "match" key at all.
    GameStay* game = GameStay::_this.get();
    if (!game) return;
    nlohmann::json m;
    m["mode"] = game->GameMode;
    m["target"] = game->GameTarget;
    // The clock is taken from the display texts, so it is a pair of strings, not numbers, and is
    // blank while the texts do not exist.
    m["clock"] = {{"minutes", game->TimeText_0 ? game->TimeText_0->text : ""},
                  {"seconds", game->TimeText_1 ? game->TimeText_1->text : ""}};
    m["GRKillNumber"] = game->GRKillNumber;
    m["BLKillNumber"] = game->BLKillNumber;
    m["isEnd"] = game->isEnd;
    nlohmann::json soldiers = nlohmann::json::array();
    for (PlayerMove* s : game->Soldiers()) {
        nlohmann::json j;
        j["name"] = s->gameObject()->name();
        j["team"] = s->TeamName();
        j["tag"] = s->gameObject()->tag();
        j["HP"] = s->HP;
        j["position"] = Position(s->transform()->position());
        j["isPlayer"] = s->isPlayer;
        j["model"] = s->PlayerModelName;
        j["layer2"] =
            s->PlayerModelAnimation ? s->PlayerModelAnimation->GetCurrentAnimatorStateInfo(2).name : "";
        // Zero and below both count as dead.
        j["dead"] = s->HP < 1;
        j["iswd"] = s->iswd;
        // The keys differ from here on: is3P is written for the user alone, while difficulty,
        // target, phase and trigger are written for bots alone.
        if (s->isPlayer) {
            j["is3P"] = s->is3P;
        } else {
            j["difficulty"] = s->BotDefft;
            j["target"] = {{"kind", s->TargetIsEnemy() ? "enemy" : "roam"}, {"name", s->TargetName()}};
            j["phase"] = s->isBanMove ? "held" : "moving";
            // Without a weapon frame the && stops before the read, and the trigger counts as not
            // pulled.
            j["isShot"] = s->WeaponFrameOf() && s->WeaponFrameOf()->isShot;
        }
        j["weapon"] = combat::WeaponReport(*s);
        soldiers.push_back(std::move(j));
    }
    m["soldiers"] = std::move(soldiers);
    // The kill feed is read from the user's HUD, so the key is left out when there is no user
    // soldier.
    if (PlayerMove* user = PlayerMove::_this.get()) m["killFeed"] = combat::KillFeedReport(user->HudRoot());
    // Both tests are needed: the mode decides whether rounds are reported, and Blast is
    // dereferenced for the alive counters.
    if (game->IsBombMode() && game->Blast)
        m["bomb"] = {{"round", game->Round()},
                     {"GRNumber", game->Blast->GRNumber},
                     {"BLNumber", game->Blast->BLNumber}};
    m["thrown"] = combat::ThrownReport(*game->gameObject()->scene());
    m["combat"] = CombatLogReport(*game);
    if (const MatchTrack* track = game->GetComponent<MatchTrack>()) m["tracks"] = track->Report();
    // These come from the stored records, not from the kill counters of this GameStay.
    m["statistics"] = {{"FrontKill", engine::Prefs::GetInt(rec::kFrontKill)},
                       {"ALLKill", engine::Prefs::GetInt(rec::kAllKill)},
                       {"FrontDeath", engine::Prefs::GetInt(rec::kFrontDeath)},
                       {"ALLDeath", engine::Prefs::GetInt(rec::kAllDeath)}};
    report["match"] = std::move(m);
}

}  // namespace

void Install() {
    RegisterComponents();
    engine::physics::Install();
    engine::nav::Install();
    engine::anim::Install();
    engine::ui::Install();
    engine::touch::Install();
    // The local variable hides the namespace only in ordinary lookup. In front of :: variables are
    // ignored, so engine::Scene and engine::app below still resolve.
    auto& engine = engine::Engine::Get();
    // The check keeps an existing source and adds it again when a reset has removed it. The lambda
    // holds its own copy of the name, since it runs after the loop has ended.
    for (const std::string& map : MatchMaps())
        if (!engine.HasSceneSource(map))
            engine.RegisterSceneSource(map,
                                       [map](engine::Scene& scene) { return BuildMatchScene(map, scene); });
    if (!engine.HasSceneSource(kFiringRange)) engine.RegisterSceneSource(kFiringRange, BuildFiringRangeScene);
    // The flag lives as long as the process, so an Install after an engine reset registers the
    // scenes again but does not add the section twice.
    static bool reportAdded = false;
    if (!reportAdded) {
        engine::app::AddReportSection(WriteReport);
        reportAdded = true;
    }
}

}  // namespace match
