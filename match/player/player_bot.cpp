// The bot's set-up and its minimap marker. How a bot walks, aims and fires comes later; until
// then a bot stands held where it was revived.
#include "combat/frame/weapon_frame.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "match/assists/aim_assist.h"
#include "match/assists/markers.h"
#include "match/player/player_move.h"
#include "save/records.h"

namespace match {

namespace rec = save::records;
using engine::GameObject;
using engine::Transform;

namespace {

void Show(GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}

}  // namespace

// A bot starts held, its agent off, until its behaviour releases it.
void PlayerMove::BotSetUp() {
    if (Transform* box = transform()->Find("EspBox")) EspBoxGame = box->gameObject();
    SilenceBotViews();
    CreateMinimapPoint();
    HideFromTheUserIfEnemy();
    SetModelLayer(combat::kModelLayer);
    TakeDifficulty();
    if (BotNavMeshAgent) BotNavMeshAgent->set_enabled(false);
    isBanMove = true;
}

// A bot neither assists aim, hears, blocks the navigation nor looks through any camera.
void PlayerMove::SilenceBotViews() {
    if (auto* assist = GetComponentInChildren<match::AimAssist>(true)) assist->set_enabled(false);
    if (Listener) Listener->set_enabled(false);
    if (BotNavMeshObstacle) BotNavMeshObstacle->set_enabled(false);
    if (MainCamera)
        if (auto* cam = MainCamera->gameObject()->GetComponent<engine::render::Camera>())
            cam->set_enabled(false);
    for (auto* cam : {&WeaponCamera, &MinmapCamera, &MinmapPointCamera})
        if (*cam) (*cam)->gameObject()->SetActive(false);
}

// The marker on the minimap, under the minimap panel.
void PlayerMove::CreateMinimapPoint() {
    GameObject* disc = FindUI("Minmap/MinmapDown");
    Transform* panel = disc ? disc->transform()->parent() : nullptr;
    if (!MapPointPrefab || !panel) return;
    GameObject* marker = engine::Instantiate(MapPointPrefab.get(), MapPointPrefab->transform()->position(),
                                             MapPointPrefab->transform()->rotation());
    if (!marker) return;
    marker->transform()->SetParent(panel, true);
    marker->transform()->set_localPosition(MapPointPrefab->transform()->localPosition());
    marker->transform()->set_localScale(MapPointPrefab->transform()->localScale());
    marker->set_name(gameObject()->name());
    marker->SetActive(true);
    // The marker just made, not a lookup by name: bot names may repeat within a match.
    Minmappoint = marker->GetComponent<MinMapPoint>();
    if (!Minmappoint) Minmappoint = marker->AddComponent<MinMapPoint>();
}

void PlayerMove::HideFromTheUserIfEnemy() {
    if (!IsEnemyOfUser()) return;
    Show(MinMapPointSpr.get(), false);
    if (Minmappoint) Show(Minmappoint->gameObject(), false);
    Show(AimAssist.get(), false);
}

void PlayerMove::TakeDifficulty() {
    BotDefft =
        engine::Prefs::GetString(PlayerCamp == Playercamp::GR ? rec::kGRDifficulty : rec::kBLDifficulty);
    const SoldierBot::Timers timers = SoldierBot::DrawTimers(BotDefft);
    StartBotSelectTime = timers.StartBotSelectTime;
    BotMoveWaitTimeINT = timers.BotMoveWaitTimeINT;
    BotWaitTime = timers.BotWaitTime;
    BotDefftKN = timers.BotDefftKN;
}

void PlayerMove::MinMapLookat() {
    if (!Minmappoint || IsEnemyOfUser()) return;
    PlayerMove* user = MainPlayer ? MainPlayer.get() : _this.get();
    if (!user) return;
    const float distance = engine::Vector3::Distance(user->transform()->position(), transform()->position());
    if (SoldierBot::ShowsAsArrow(distance)) {
        Show(Minmappoint->gameObject(), true);
        Minmappoint->This = user->MinanLookat;
        Minmappoint->Enemy = transform();
        Show(MinMapPointSpr.get(), false);
    } else {
        Show(MinMapPointSpr.get(), true);
        Show(Minmappoint->gameObject(), false);
    }
}

}  // namespace match
