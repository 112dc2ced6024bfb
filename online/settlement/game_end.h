#pragma once
// The settlement scene "GameEnd": credits what the match earned, shows the match and the career,
// raises the level, tests the profile, and offers the way back to the lobby, the rankings and the
// score upload (which runs on the service session so that it outlives this scene).
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace online {

class GameEnd final : public engine::ComponentT<GameEnd> {
  public:
    engine::Handle<engine::ui::Text> UserName, UserName_1, UserExp, UserKillandDeath, UserWinandLost, UserGP,
        UserRZ;
    engine::Handle<engine::ui::Text> End_Kill, End_Death, End_Mode, End_Tag, End_BotNumber, End_Diff,
        GameState;
    engine::Handle<engine::ui::Text> _GP, _RZ, _LV;
    engine::Handle<engine::GameObject> FZ;
    engine::Handle<engine::ui::Button> UP;
    engine::Handle<engine::GameObject> G;
    engine::Handle<engine::ui::CanvasScaler> canvasScaler;
    // Level badge and experience bar (pictures of the header).
    engine::Handle<engine::ui::Image> LevelBadge;
    engine::Handle<engine::ui::Image> EPXSpeed;

    void Start() override;
    // Credits the match's earnings, then fills the screen.
    void GetServer();
    // Fills every text, raises the level, tests the profile.
    void UserItmeUpdate();
    void EndToHouse();
    void EndToSort();
    void end();
    void end1();
    void EnterHelp();
    void uploadScore();

    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    void SetUpScreen();
    void ShowLeaving(bool toRankings);
};

void RegisterSettlementComponents();

}  // namespace online
