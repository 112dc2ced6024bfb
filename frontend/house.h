#pragma once
// The lobby scene "House": prepares the save on every visit, shows the profile header, the
// inventory with the three bags and the turning soldier model, the match set-up, the server
// notice and the help panels, and starts a match on the chosen map.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"

namespace engine::anim {
class Animator;
}

namespace frontend {

class HouseItme;
struct RankingRow;

class House final : public engine::ComponentT<House> {
  public:
    static inline engine::Handle<House> _this;

    // Panels by index: 0 model-tab extras, 1 message panel, 2 weapon list, 3 side panel, 4 item
    // list, 5 model preview holder, 8 nickname dialog, 9 match set-up, 10 game help, 11 loading
    // screen, 12 and 13 the loading pictures of GR and BL.
    std::vector<engine::Handle<engine::GameObject>> Hid;
    // 1-3: the bag buttons; 4-5: the GR and BL look buttons.
    std::vector<engine::Handle<engine::ui::Button>> AllButton;
    std::string ModelType = "GR";
    bool LevelAs = false;
    engine::Handle<engine::ui::Image> Speed;
    engine::Handle<engine::ui::Text> MapDropdown;
    std::string helpq;
    bool isen = false;
    std::string zzImei;
    std::string md;
    engine::Handle<engine::GameObject> 更新补偿;

    engine::Handle<engine::ui::Text> UserName, UserExp, UserKillandDeath, UserWinandLost, UserGP, UserRZ;
    engine::Handle<engine::ui::Image> LevelBadge, NextLevelBadge, EPXSpeed;
    std::int32_t pdc = 0;
    engine::Handle<engine::ui::Image> BAGMain, BAGMinor, BAGMelee, BAGGrenade;
    engine::Handle<engine::ui::Text> BAGMainName, BAGMinorName, BAGMeleeName;
    engine::Handle<engine::ui::Text> PlayerNameText, HelpText, HouseNoticeText;
    engine::Handle<engine::GameObject> HouseNoticeEnterButton;
    std::vector<engine::Handle<engine::ui::Text>> IMEIText;
    engine::Handle<engine::ui::CanvasScaler> canvasScaler;
    // Where the lists' entries are made (content/ui/HouseItem.json for each catalogue item).
    engine::Handle<engine::GameObject> WeaponList, PlayerList, ToolList;
    std::vector<engine::Handle<HouseItme>> WeaponLength, PlayerLength, ToolLength;
    // The scene object the model preview stands on (panel 5: it lives in the scene, not the screen).
    std::string PreviewHolder;
    engine::Handle<engine::ui::InputField> NameInput;
    // The nickname suggestions, one a line (line 0 is never offered).
    std::string randomName;
    // The lobby's top three of the daily ranking: rows "1", "2", "3" with "Text", "Text (1)", "ME".
    engine::Handle<engine::GameObject> Sort;
    // The privileges of the user's ranking title.
    engine::Handle<engine::ui::Text> SP;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void PlayGame();
    void WaitPlayGame(int b);
    void GameMode(int i);
    void TargetKillNumber(int i);
    void GR_Number(int i);
    void BL_Number(int i);
    void GR_Difficulty(int i);
    void BL_Difficulty(int i);
    void MyTame(int i);
    void HouseToShop();
    void HouseToSort();
    void Wait();
    void Wait1();
    void SetGame_ON();
    void SetGame_OFF();
    void Game_Help_ON();
    void Game_Help_OFF();
    void DisplayHelp();
    void SetNameUI_ON();
    // Checks the nickname in the dialog's input field and, when the rules let it pass, stores it.
    void SetNameUI_OFF();
    // Puts `name` into the dialog's input field and checks it as the confirm button does.
    void SetName(const std::string& name);
    void ConfirmName();
    void RandomName();
    void OnClose更新补偿();
    void WeaponButton_In();
    void PlayerButton_In();
    void ItmeButton_In();
    void BagButton();
    void PlayerButton();
    void GRButton();
    void BLButton();
    void CreatorPlayerMode(const std::string& PlayerModeName);
    void ZZ();
    void AddZZ();
    void DownBAG_1();
    void DownBAG_2();
    void DownBAG_3();
    void ShowBag(int n);
    void UpdateWeapon();
    void HPreduce();
    void UserItmeUpdate();
    void WaitHidWeapon();
    void SortShow();
    void waitStart_1();

    // Shows the message panel (1) with its close button.
    void ShowMessage(const std::string& text);

    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    engine::GameObject* Panel(size_t i) const;
    void ShowPanel(size_t i, bool shown);
    void PrepareSave();
    void MakeEntries();
    void ShowLoadingMessage(const char* text);
    void AcceptName(const std::string& name);
    void ListenToSession();
    void ShowTopThreePlace(size_t place, const RankingRow& entry);
    void GrantTitlePrivileges(bool heroLevelToo);
    void PlayIdle();
    void GrantAdvertReward();
    void AdvanceLoading();
    void CheckBalance();
    engine::Task GetServer();
    engine::Task wAITb();
    engine::Handle<engine::anim::Animator> previewAnimator_;
    std::string previewGender_ = "Man";
    // Where the side panel stands on the model tab: where the screen file puts it.
    engine::Vector3 sidePanelOn_{};
};

}  // namespace frontend
