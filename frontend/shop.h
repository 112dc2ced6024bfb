#pragma once
// The shop scene "Shop": weapons, soldier models, items and the VVIP range for GP or RZ points,
// the purchase dialog with its checks on the balances, rewarded videos that pay out currency, and
// the model preview.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "frontend/purchases.h"

namespace frontend {

class BUY;

class Shop final : public engine::ComponentT<Shop> {
  public:
    static inline engine::Handle<Shop> _this;

    std::string ModelType = "GR";
    std::string loadFrontPlayer;
    // Panels by index: 0 model preview holder, 3 message panel, 4 game help, 5 weapon list,
    // 6 model list, 7 item list, 22 VVIP list.
    std::vector<engine::Handle<engine::GameObject>> Hid;
    std::vector<engine::Handle<engine::ui::Button>> AllButton;  // 0 GR look, 1 BL look
    std::string goldtype;
    double adtime = 0.0;
    std::int32_t _lastRZ = 0;
    std::string md;
    std::string helpq;
    engine::Handle<engine::ui::Text> UserName, UserKillandDeath, UserWinandLost, UserExp, UserGP, UserRZ;
    engine::Handle<engine::ui::Image> LevelBadge;
    engine::Handle<engine::ui::Text> HelpText, PlayerNameY;
    std::vector<engine::Handle<engine::ui::Text>> IMEIText;
    engine::Handle<engine::ui::CanvasScaler> canvasScaler;
    engine::Handle<BUY> BuyUI;
    // Where the entries are made (content/ui/ShopItem.json for each catalogue item on sale).
    engine::Handle<engine::GameObject> WeaponList, PlayerList, ToolList;
    // The scene object the model preview stands on (panel 0: it lives in the scene, not the screen).
    std::string PreviewHolder;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ADSGP();
    void ADSRZ();
    void GRButton();
    void BLButton();
    void WeaponButton_In();
    void PlayerButton_In();
    void ItmeButton_In();
    void VVIPButton_In();
    void ShopToHouse();
    void HouseToSort();
    void Wait();
    void Wait1();
    void Help_OFF();
    void GameHelp_ON();
    void GameHelp_OFF();
    void ZZ();
    void UserItmeUpdate();
    void WaitBuy(std::int32_t lastRZ);
    // The dialog's check, 0.1 s after a purchase (run here: the dialog hides at once).
    void CheckPurchase(std::int32_t gpBefore, std::int32_t rzBefore);

    // Shows the message panel (3) with its close button.
    void ShowMessage(std::string_view text);
    // Builds the preview of `model` with the current look, under panel 0.
    void Preview(const std::string& model);

    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    engine::GameObject* Panel(size_t i) const;
    void ShowList(size_t shown);
    void ShowLoadingMessage(const char* text);
    void MakeEntries();
    void StartVideo(const char* currency);
    engine::Task CheckName();
    engine::Task RewardTask();
    engine::Task PurchaseCheck(std::int32_t gpBefore, std::int32_t rzBefore);
    engine::Task RzCheck();
};

// One entry of the shop: its object is named after the item on sale.
class ShopItme final : public engine::ComponentT<ShopItme> {
  public:
    HouseItmeType Type = HouseItmeType::Main;
    std::string PlayetType = "Man";
    bool isGP = false, isRZ = false, isVVIP = false;
    std::int32_t Mach_10 = 0, Mach_25 = 0, Mach_ALL = 0;
    std::string Mach_10_string, Mach_25_string, Mach_ALL_string;
    engine::Handle<engine::ui::Text> WeaponName, ShopText;
    engine::Handle<engine::ui::Image> BackGroundImage, Icon;
    std::vector<std::string> BackGroundSPR;
    engine::Handle<engine::GameObject> PreviewButton;

    void Start() override;
    void BuyButton();
    void PlayerClock();
    ShopEntry Entry() const;

    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;
};

// The purchase dialog, filled by the entry that opens it.
class BUY final : public engine::ComponentT<BUY> {
  public:
    engine::Handle<engine::ui::Text> WeaponName, Mach_10, Mach_25, Mach_ALL, Mach, BackMach, TypeText;
    engine::Handle<engine::ui::Image> Icon;
    bool isGP = false, isRZ = false, isVVIP = false;
    engine::Handle<engine::ui::Toggle> Toggle_1, Toggle_2, Toggle_3;
    std::int32_t help_0 = 0, help_1 = 0;
    std::string helpq;

    void Start() override;
    void Open(const ShopEntry& entry);
    void toggle_1();
    void toggle_2();
    void toggle_3();
    void BuyEnter();
    void BuyUI_OFF();
    const ShopEntry& entry() const { return entry_; }

    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    BuyChoice Choice() const;
    void Exclusive(engine::ui::Toggle* on);
    void ShowBalances();
    ShopEntry entry_;
};

// The VVIP carousel: one big picture per weapon stacked along y, moved so the chosen one is in
// view, and beside it the chosen weapon's entry.
class ShopVVIPManager final : public engine::ComponentT<ShopVVIPManager> {
  public:
    std::vector<std::string> WeaponNames;  // "name,y"
    int FrontWeapon = 0;
    float FrontPos = 0.0f;
    engine::Handle<engine::GameObject> WeaponTrans, WeaponRightTrans;
    engine::Handle<engine::ui::Text> weaponName;
    float carouselX = -135.0f;

    void Start() override;
    void Update() override;
    void UpButton();
    void DownButton();

    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;
    void RemapReferences(const engine::CloneMap& map) override;

  private:
    void ShowWeapon(int index);
};

// Registers every component of the lobby and the shop with its methods, and the checks of their
// screen files.
void RegisterFrontendComponents();

}  // namespace frontend
