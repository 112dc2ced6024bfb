/*
 * Builds a playable match in a scene, either loading the map first or working over one that is
 * already there. AssembleMatch prepares the collision rules and records, creates the team lists,
 * pool and soldier template, and hands them to a GameStay. Activating that object is the turning
 * point: it creates the interface and the soldiers, so the minimap marker and pictures are added
 * after it. The scene is the shared state, and the helpers find map and interface objects in it by
 * name, so the order of these calls matters.
 */
#include <algorithm>

#include "combat/pool/pool.h"
#include "combat/thrown/install.h"
#include "engine/config/paths.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "match/assists/markers.h"
#include "match/maploader/map_scene.h"
#include "match/mapvisuals/map_visuals.h"
#include "match/mapvisuals/minimap_picture.h"
#include "match/player/player_move.h"
#include "match/scenes/match_install.h"
#include "match/scenes/match_track.h"
#include "match/session/game_stay.h"
#include "online/session/get_imei.h"
#include "online/session/server.h"
#include "save/playerprefs_md5.h"
#include "save/records.h"
#include "save/weapongm.h"

namespace match {

namespace rec = save::records;
using engine::GameObject;
using engine::Transform;

// The list is built on first use. Install registers a scene source for each name, and the same
// string is passed on to LoadMapScene, so an entry has to name a loadable map.
const std::vector<std::string>& MatchMaps() {
    static const std::vector<std::string> maps = {"运输船", "新运输船", "竞技场"};
    return maps;
}

void EnsureMatchRecords() {
    using rec::CreateFloat;
    using rec::CreateInt;
    using rec::CreateString;
    // Stays open to the end of the function, so it spans the record writes below.
    engine::PrefsTransaction transaction;
    // Match settings: the lobby's default choices.
    CreateString(rec::kGameMode, rec::kDefaultGameMode);
    CreateString(rec::kGameTarget, rec::kDefaultGameTarget);
    CreateInt(rec::kGRNumber, rec::kDefaultGRNumber);
    CreateInt(rec::kBLNumber, rec::kDefaultBLNumber);
    CreateString(rec::kGRDifficulty, rec::kDefaultDifficulty);
    CreateString(rec::kBLDifficulty, rec::kDefaultDifficulty);
    CreateString(rec::kMyTeam, rec::kDefaultMyTeam);
    // Profile and counters.
    if (!save::PlayerPrefs_MD5::HasKey(rec::kUserExp))
        save::PlayerPrefs_MD5::SetInt(rec::kUserExp, rec::kDefaultUserExp);
    // The experience is kept in two stores, PlayerPrefs_MD5 and the plain records. Each is filled
    // on its own, so a value in one does not skip the other.
    CreateInt(rec::kUserExp, rec::kDefaultUserExp);
    CreateInt(rec::kUserExpSpeed, 0);
    // Gold is written through SetGold, so the test for an existing balance is made here.
    if (!engine::Prefs::HasKey(rec::kGold)) save::weapongm::SetGold(rec::kInitialGold);
    CreateInt(rec::kUserGP, rec::kDefaultUserGP);
    CreateInt(rec::kUserWin, 0);
    CreateInt(rec::kUserLost, 0);
    CreateInt(rec::kAllKill, 0);
    CreateInt(rec::kAllDeath, 0);
    CreateInt(rec::kFrontKill, 0);
    CreateInt(rec::kFrontDeath, 0);
    CreateString(rec::kPlayerGender, rec::kDefaultPlayerGender);
    CreateString(rec::kFrontPlayer, rec::kDefaultFrontPlayer);
    // The free items and the loadout.
    for (std::string_view item : rec::kFreeItems)
        if (!rec::IsOwned(item)) rec::GrantItem(item, rec::kPermanent);
    CreateInt(rec::kFrontBag, rec::kDefaultFrontBag);
    // Bags count from 1 to kBagCount inclusive, slots from 0. Slot names and defaults are parallel
    // lists, so they need the same length and order; each bag gets the same defaults.
    for (int bag = 1; bag <= rec::kBagCount; ++bag)
        for (size_t slot = 0; slot < rec::kBagSlots.size(); ++slot)
            CreateString(rec::BagSlotRecord(bag, rec::kBagSlots[slot]), rec::kBagSlotDefaults[slot]);
    // Options.
    CreateString(rec::kThirdPerson, rec::kNo);
    CreateString(rec::kBulletHoles, rec::kYes);
    CreateInt(rec::kCrosshairShape, 0);
    CreateInt(rec::kCrosshairColour, 0);
    CreateString(rec::kEnemyNames, rec::kYes);
    CreateString(rec::kWeaponHand, rec::kHandRight);
    CreateFloat(rec::kLookSpeed, rec::kDefaultLookSpeed);
    CreateFloat(rec::kScopedLookSpeed, rec::kDefaultScopedLookSpeed);
}

namespace {

// The walls the walk-through-walls assist switches: the flagged boxes of the map.
std::vector<engine::Handle<GameObject>> FlaggedWalls(engine::Scene& scene) {
    std::vector<engine::Handle<GameObject>> walls;
    if (GameObject* map = scene.Find("Map", true))
        for (auto* box : map->GetComponentsInChildren<MapGeometry>(true))
            if (box->is遁地墙体) walls.emplace_back(box->gameObject());
    return walls;
}

// A new list has one child before any soldier joins it, so its child count is not the number of
// soldiers.
GameObject* TeamList(engine::Scene& scene, const char* name) {
    GameObject* list = scene.CreateGameObject(name);
    scene.CreateGameObject("NoEnemy", list->transform());
    return list;
}

// The soldier template: built inactive, so copies start only once the session has set them up.
GameObject* SoldierTemplate(engine::Scene& scene) {
    GameObject* holder = scene.CreateGameObject("SoldierTemplate");
    holder->InitActiveSelf(false);
    // The template waits at the first GR spawn; without one the holder keeps its initial position.
    if (GameObject* birth = scene.Find("BirthPhint/GR", true))
        if (birth->transform()->childCount() > 0)
            holder->transform()->set_position(birth->transform()->GetChild(0)->position());
    // A missing resource is logged and gives null, which AssembleMatch stores as PlayerPrefab.
    if (!engine::Resources::Exists("Soldier")) {
        engine::LogError("the match has no soldier template (resource Soldier)");
        return nullptr;
    }
    GameObject* soldier = engine::Instantiate("Soldier", holder->transform());
    if (soldier) soldier->set_name("Soldier");
    return soldier;
}

}  // namespace

bool BuildMatchScene(const std::string& map, engine::Scene& scene) {
    // On failure no match object has been added to the scene yet.
    if (!LoadMapScene(map, scene, engine::config::CacheDir() / "navmesh")) return false;
    AddMapVisuals(scene);
    AssembleMatch(scene);
    return true;
}

void SetMatchCollisionLayers() {
    // Hit boxes are kinematic bodies that only rays, grenades and the bots' noticing triggers need
    // to meet; among themselves and against the map's zones their contacts would do nothing but
    // cost every physics step.
    for (int a : {combat::kHitLayerGR, combat::kHitLayerBL}) {
        for (int b : {combat::kHitLayerGR, combat::kHitLayerBL}) engine::Physics::IgnoreLayerCollision(a, b);
        engine::Physics::IgnoreLayerCollision(a, combat::kTriggerLayer);
    }
    combat::SetThrownCollisionLayers();
}

// The minimap marker of a far teammate: a pivot at the minimap's centre that the marker code
// turns toward the teammate, with an arrow at the rim. Inactive; each bot's set-up copies it.
void AddMinimapMarkerTemplate(engine::Scene& scene) {
    GameObject* disc = scene.Find("UI/Minmap/MinmapDown", true);
    // Without the minimap, or a parent to put the marker under, no template is made and
    // MapPointPrefab stays as it was.
    if (!disc || !disc->transform()->parent()) return;
    auto* discRect = disc->GetComponent<engine::ui::RectTransform>();
    GameObject* marker = scene.CreateGameObject("MapPointPrefab", disc->transform()->parent());
    marker->InitActiveSelf(false);
    auto* rect = marker->AddComponent<engine::ui::RectTransform>();
    if (discRect) {
        rect->set_anchorMin(discRect->anchorMin());
        rect->set_anchorMax(discRect->anchorMax());
        // With the pivot in the middle, turning the marker swings the arrow around the minimap's
        // centre.
        rect->set_pivot({0.5f, 0.5f});
        rect->set_sizeDelta(discRect->sizeDelta());
        rect->set_anchoredPosition(discRect->anchoredPosition());
    }
    // Half the shorter side keeps the arrow inside a disc that is not square: 300 by 280 gives
    // 140, the same value used when there is no rect.
    float radius = discRect ? std::min(discRect->sizeDelta().x, discRect->sizeDelta().y) * 0.5f : 140.0f;
    GameObject* arrow = scene.CreateGameObject("Arrow", marker->transform());
    auto* arrowRect = arrow->AddComponent<engine::ui::RectTransform>();
    arrowRect->set_anchorMin({0.5f, 0.5f});
    arrowRect->set_anchorMax({0.5f, 0.5f});
    arrowRect->set_sizeDelta({34, 34});
    // The arrow sits 18 units in from the rim: a radius of 140 puts it at 122, which leaves room
    // for half of its 34 units.
    arrowRect->set_anchoredPosition({0, radius - 18.0f});
    auto* image = arrow->AddComponent<engine::ui::Image>();
    image->sprite = engine::ui::SpriteLibrary::Find("DamageArrow");
    image->color = engine::Color::FromHex(0x5BD16A);
    image->raycastTarget = false;
    auto* point = marker->AddComponent<MinMapPoint>();
    point->image = image;
    for (PlayerMove* move : scene.FindObjectsOfType<PlayerMove>(true)) move->MapPointPrefab = marker;
}

GameStay* AssembleMatch(engine::Scene& scene) {
    SetMatchCollisionLayers();
    online::Server::Ensure();
    online::GetIMEI::Ensure();
    // Has to come before the session is activated, so that the settings exist when its creation
    // reads them.
    EnsureMatchRecords();

    GameObject* listGR = TeamList(scene, "PlayerListGR");
    GameObject* listBL = TeamList(scene, "PlayerListBL");
    scene.CreateGameObject("Pool")->AddComponent<combat::Pool>();
    GameObject* soldier = SoldierTemplate(scene);

    GameObject* session = scene.CreateGameObject("GameStay");
    // Held inactive while the fields are filled, because activation runs the creation code, which
    // needs the lists, the template and the walls.
    session->InitActiveSelf(false);
    auto* game = session->AddComponent<GameStay>();
    session->AddComponent<MatchTrack>();
    game->PlayerListGR = listGR->transform();
    game->PlayerListBL = listBL->transform();
    game->PlayerPrefab = soldier;
    game->BotNameText = engine::Resources::LoadText("BotName").value_or("");
    game->遁地墙体 = FlaggedWalls(scene);
    // Creation of the session: the interface, the settings, the soldiers.
    session->SetActive(true);
    AddMinimapMarkerTemplate(scene);
    AddMinimapPictures(scene);
    return game;
}

}  // namespace match
