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

void PlayerMove::BotSetUp() {
    // 1
    if (Transform* box = transform()->Find("EspBox")) EspBoxGame = box->gameObject();
    // 2
    if (auto* assist = GetComponentInChildren<match::AimAssist>(true)) assist->set_enabled(false);
    if (Listener) Listener->set_enabled(false);
    if (BotNavMeshObstacle) BotNavMeshObstacle->set_enabled(false);
    if (MainCamera)
        if (auto* cam = MainCamera->gameObject()->GetComponent<engine::render::Camera>())
            cam->set_enabled(false);
    for (auto* cam : {&WeaponCamera, &MinmapCamera, &MinmapPointCamera})
        if (*cam) (*cam)->gameObject()->SetActive(false);
    // 3: the marker on the minimap, under the minimap panel.
    GameObject* disc = FindUI("Minmap/MinmapDown");
    Transform* panel = disc ? disc->transform()->parent() : nullptr;
    if (MapPointPrefab && panel) {
        GameObject* marker =
            engine::Instantiate(MapPointPrefab.get(), MapPointPrefab->transform()->position(),
                                MapPointPrefab->transform()->rotation());
        if (marker) {
            marker->transform()->SetParent(panel, true);
            marker->transform()->set_localPosition(MapPointPrefab->transform()->localPosition());
            marker->transform()->set_localScale(MapPointPrefab->transform()->localScale());
            marker->set_name(gameObject()->name());
            marker->SetActive(true);
            // The marker just made, not a lookup by name: bot names may repeat within a match.
            Minmappoint = marker->GetComponent<MinMapPoint>();
            if (!Minmappoint) Minmappoint = marker->AddComponent<MinMapPoint>();
        }
    }
    if (IsEnemyOfUser()) {
        Show(MinMapPointSpr.get(), false);
        if (Minmappoint) Show(Minmappoint->gameObject(), false);
        Show(AimAssist.get(), false);
    }
    // 4
    SetModelLayer(combat::kModelLayer);
    // 5
    BotDefft =
        engine::Prefs::GetString(PlayerCamp == Playercamp::GR ? rec::kGRDifficulty : rec::kBLDifficulty);
    StartBotSelectTime = engine::Random::Range(2, 20);
    if (BotDefft == rec::kDifficultyMedium) {
        BotMoveWaitTimeINT = static_cast<float>(engine::Random::Range(1, 5));
    } else if (BotDefft == rec::kDifficultyEasy || BotDefft == rec::kDifficultyHard) {
        BotMoveWaitTimeINT = static_cast<float>(engine::Random::Range(2, 20));
    }
    BotWaitTime = engine::Random::Range(0.0f, 4.0f);
    BotDefftKN = BotDefft == rec::kDifficultyHard;
    // 6
    if (BotNavMeshAgent) BotNavMeshAgent->set_enabled(false);
    isBanMove = true;
}

void PlayerMove::MinMapLookat() {
    if (!Minmappoint || IsEnemyOfUser()) return;
    PlayerMove* user = MainPlayer ? MainPlayer.get() : _this.get();
    if (!user) return;
    const float distance = engine::Vector3::Distance(user->transform()->position(), transform()->position());
    if (distance >= kMinimapArrowDistance) {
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
