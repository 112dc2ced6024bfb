/*
 * Makes the front end's components and their methods available by name, and sets up the checks
 * that its screens contain the objects the code looks up. InstallFrontend is the single entry
 * point: it passes the shared registry to one helper per area, then calls the settlement, advert
 * and network installers, and finally records the required paths of four screens. The name strings
 * are the contract with whatever looks components and methods up, so renaming a C++ method leaves
 * its registered name as it was unless the string is changed too.
 */
#include "frontend/install.h"

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/serialize.h"
#include "engine/core/transform.h"
#include "engine/net/install.h"
#include "frontend/cdk_manager.h"
#include "frontend/daily_reward.h"
#include "frontend/house.h"
#include "frontend/house_itme.h"
#include "frontend/nickname_repair.h"
#include "frontend/screen_parts.h"
#include "frontend/shop.h"
#include "frontend/sort_manager.h"
#include "online/settlement/game_end.h"
#include "platform/ads/desktop_ads.h"

namespace frontend {

namespace {

using engine::ComponentRegistry;

// Only methods that must be found by name are listed. ShowBag, CreatorPlayerMode and ShowMessage
// are absent although public: HouseItme calls them directly through its House pointer. A new House
// method that is to be called by name needs a line here, as declaring it in the header does not
// register it.
void RegisterHouse(ComponentRegistry& r) {
    r.Register<House>("House");
    r.RegisterMethod<House>("PlayGame", &House::PlayGame);
    // This method and those down to MyTame take an int, so whoever calls them by name has to
    // supply a number as well. SetName further down takes a string in the same way.
    r.RegisterMethod<House>("WaitPlayGame", &House::WaitPlayGame);
    r.RegisterMethod<House>("GameMode", &House::GameMode);
    r.RegisterMethod<House>("TargetKillNumber", &House::TargetKillNumber);
    r.RegisterMethod<House>("GR_Number", &House::GR_Number);
    r.RegisterMethod<House>("BL_Number", &House::BL_Number);
    r.RegisterMethod<House>("GR_Difficulty", &House::GR_Difficulty);
    r.RegisterMethod<House>("BL_Difficulty", &House::BL_Difficulty);
    r.RegisterMethod<House>("MyTame", &House::MyTame);
    r.RegisterMethod<House>("HouseToShop", &House::HouseToShop);
    r.RegisterMethod<House>("HouseToSort", &House::HouseToSort);
    r.RegisterMethod<House>("Wait", &House::Wait);
    r.RegisterMethod<House>("Wait1", &House::Wait1);
    r.RegisterMethod<House>("SetGame_ON", &House::SetGame_ON);
    r.RegisterMethod<House>("SetGame_OFF", &House::SetGame_OFF);
    r.RegisterMethod<House>("Game_Help_ON", &House::Game_Help_ON);
    r.RegisterMethod<House>("Game_Help_OFF", &House::Game_Help_OFF);
    r.RegisterMethod<House>("DisplayHelp", &House::DisplayHelp);
    r.RegisterMethod<House>("SetNameUI_ON", &House::SetNameUI_ON);
    r.RegisterMethod<House>("SetNameUI_OFF", &House::SetNameUI_OFF);
    r.RegisterMethod<House>("SetName", &House::SetName);
    r.RegisterMethod<House>("RandomName", &House::RandomName);
    r.RegisterMethod<House>("ConfirmName", &House::ConfirmName);
    // The name is not plain ASCII, so the string depends on this file's encoding. Saving the file
    // in another one could leave a registered name that no lookup matches.
    r.RegisterMethod<House>("OnClose更新补偿", &House::OnClose更新补偿);
    r.RegisterMethod<House>("WeaponButton_In", &House::WeaponButton_In);
    r.RegisterMethod<House>("PlayerButton_In", &House::PlayerButton_In);
    r.RegisterMethod<House>("ItmeButton_In", &House::ItmeButton_In);
    r.RegisterMethod<House>("BagButton", &House::BagButton);
    r.RegisterMethod<House>("PlayerButton", &House::PlayerButton);
    r.RegisterMethod<House>("GRButton", &House::GRButton);
    r.RegisterMethod<House>("BLButton", &House::BLButton);
    r.RegisterMethod<House>("ZZ", &House::ZZ);
    r.RegisterMethod<House>("AddZZ", &House::AddZZ);
    r.RegisterMethod<House>("DownBAG_1", &House::DownBAG_1);
    r.RegisterMethod<House>("DownBAG_2", &House::DownBAG_2);
    r.RegisterMethod<House>("DownBAG_3", &House::DownBAG_3);
    r.RegisterMethod<House>("UpdateWeapon", &House::UpdateWeapon);
    r.RegisterMethod<House>("UserItmeUpdate", &House::UserItmeUpdate);
    r.RegisterMethod<House>("WaitHidWeapon", &House::WaitHidWeapon);
    r.RegisterMethod<House>("SortShow", &House::SortShow);
    r.RegisterMethod<House>("waitStart_1", &House::waitStart_1);
    // The entry's three user actions. Refresh is not registered, because it runs from OnEnable or
    // by a direct call.
    r.Register<HouseItme>("HouseItme");
    r.RegisterMethod<HouseItme>("Click", &HouseItme::Click);
    r.RegisterMethod<HouseItme>("DestroyWeapon", &HouseItme::DestroyWeapon);
    r.RegisterMethod<HouseItme>("GPRepairWeapon", &HouseItme::GPRepairWeapon);
}

void RegisterGifts(ComponentRegistry& r) {
    r.Register<meitianV>("meitianV");
    r.RegisterMethod<meitianV>("OnClick_", &meitianV::OnClick_);
    r.RegisterMethod<meitianV>("EnterClick", &meitianV::EnterClick);
    r.Register<regxiufu>("regxiufu");
    r.RegisterMethod<regxiufu>("OnClick", &regxiufu::OnClick);
    // Registered without methods: it can be created by name, but it offers nothing to call by
    // name.
    r.Register<RandomID>("RandomID");
    r.Register<CDKManager>("CDKManager");
    r.RegisterMethod<CDKManager>("Use", &CDKManager::Use);
    r.RegisterMethod<CDKManager>("Lost", &CDKManager::Lost);
    r.RegisterMethod<CDKManager>("Close", &CDKManager::Close);
}

// Wait is registered here as well as for House and Shop. The template argument ties each
// registration to its class, so equal method names do not clash.
void RegisterSort(ComponentRegistry& r) {
    r.Register<SortManager>("SortManager");
    r.RegisterMethod<SortManager>("ToHouse", &SortManager::ToHouse);
    r.RegisterMethod<SortManager>("Wait", &SortManager::Wait);
}

// Covers the shop scene's own component and the smaller ones it is used with. Each class is
// registered before its methods, and GRButton, BLButton and ZZ repeat names that House uses for
// methods of its own.
void RegisterShop(ComponentRegistry& r) {
    r.Register<Shop>("Shop");
    r.RegisterMethod<Shop>("ADSGP", &Shop::ADSGP);
    r.RegisterMethod<Shop>("ADSRZ", &Shop::ADSRZ);
    r.RegisterMethod<Shop>("GRButton", &Shop::GRButton);
    r.RegisterMethod<Shop>("BLButton", &Shop::BLButton);
    r.RegisterMethod<Shop>("WeaponButton_In", &Shop::WeaponButton_In);
    r.RegisterMethod<Shop>("PlayerButton_In", &Shop::PlayerButton_In);
    r.RegisterMethod<Shop>("ItmeButton_In", &Shop::ItmeButton_In);
    r.RegisterMethod<Shop>("VVIPButton_In", &Shop::VVIPButton_In);
    r.RegisterMethod<Shop>("ShopToHouse", &Shop::ShopToHouse);
    r.RegisterMethod<Shop>("HouseToSort", &Shop::HouseToSort);
    r.RegisterMethod<Shop>("Wait", &Shop::Wait);
    r.RegisterMethod<Shop>("Wait1", &Shop::Wait1);
    r.RegisterMethod<Shop>("Help_OFF", &Shop::Help_OFF);
    r.RegisterMethod<Shop>("GameHelp_ON", &Shop::GameHelp_ON);
    r.RegisterMethod<Shop>("GameHelp_OFF", &Shop::GameHelp_OFF);
    r.RegisterMethod<Shop>("ZZ", &Shop::ZZ);
    r.RegisterMethod<Shop>("UserItmeUpdate", &Shop::UserItmeUpdate);
    r.Register<ShopItme>("ShopItme");
    r.RegisterMethod<ShopItme>("BuyButton", &ShopItme::BuyButton);
    r.RegisterMethod<ShopItme>("PlayerClock", &ShopItme::PlayerClock);
    r.Register<BUY>("BUY");
    r.RegisterMethod<BUY>("toggle_1", &BUY::toggle_1);
    r.RegisterMethod<BUY>("toggle_2", &BUY::toggle_2);
    r.RegisterMethod<BUY>("toggle_3", &BUY::toggle_3);
    r.RegisterMethod<BUY>("BuyEnter", &BUY::BuyEnter);
    r.RegisterMethod<BUY>("BuyUI_OFF", &BUY::BuyUI_OFF);
    r.Register<ShopVVIPManager>("ShopVVIPManager");
    r.RegisterMethod<ShopVVIPManager>("UpButton", &ShopVVIPManager::UpButton);
    r.RegisterMethod<ShopVVIPManager>("DownButton", &ShopVVIPManager::DownButton);
}

// Only ChoiceRow has a method to call by name. The other four are registered as components alone,
// so they act through their own component callbacks or direct C++ calls.
void RegisterScreenParts(ComponentRegistry& r) {
    r.Register<ChoiceRow>("ChoiceRow");
    r.RegisterMethod<ChoiceRow>("Choose", &ChoiceRow::Choose);
    r.Register<GridArrange>("GridArrange");
    r.Register<ModelTurntable>("ModelTurntable");
    r.Register<ScreenSpawner>("ScreenSpawner");
    r.Register<ButtonKey>("ButtonKey");
}

// The objects the screens' code finds by name or path at run time.
void RequirePaths(const std::string& screen, std::vector<std::string> paths) {
    // The check is stored and runs after this function has returned, so the lambda copies both the
    // path list and the screen name. Capturing them by reference would leave it reading destroyed
    // parameters.
    engine::Resources::RegisterCheck(
        screen, [paths, screen](engine::GameObject* root, std::vector<engine::LoadError>& problems) {
            // The loop does not stop at the first gap, so one run reports each missing path. If
            // HouseUI's root is named "HouseUI" and lacks Sort/2/ME, the problem reads
            // "HouseUI/Sort/2/ME". With a null root every path is reported, under the screen's
            // name instead of the root's.
            for (const std::string& p : paths)
                if (!root || !root->transform()->Find(p))
                    problems.push_back(
                        {"", (root ? root->name() : screen) + "/" + p, "", "missing (the game looks it up)"});
        });
}

}  // namespace

// The RequirePaths calls at the end only record checks; no path is looked up until a check is run
// with a screen's root.
void InstallFrontend() {
    auto& registry = ComponentRegistry::Get();
    RegisterHouse(registry);
    RegisterShop(registry);
    RegisterGifts(registry);
    RegisterSort(registry);
    RegisterScreenParts(registry);
    online::RegisterSettlementComponents();
    platform::InstallDesktopAds();
    engine::net::Install();
    // Paths start below the screen's root and must match object names exactly, including spaces
    // and suffixes such as "(1)". The ranking takes nine of them: three rows with three children
    // each. When code starts to look up another object by path, or an object is renamed, this list
    // has to follow, or the check no longer covers what the code needs.
    RequirePaths("HouseUI", {"MessagePanel/EnterButton", "PlayGameButton (1)", "Button",
                             "NameDialog/Box/HelpText (1)", "Sort/1/Text", "Sort/1/Text (1)", "Sort/1/ME",
                             "Sort/2/Text", "Sort/2/Text (1)", "Sort/2/ME", "Sort/3/Text", "Sort/3/Text (1)",
                             "Sort/3/ME", "CDKPanel/UI/Name", "CDKPanel/UI/weapon", "CDKPanel/UI/Textrz",
                             "CDKPanel/UI/Text", "CDKPanel/UI/EnterButton", "CDKPanel/UI/EnterButton_1"});
    // MessagePanel/EnterButton is listed for the lobby too, but a check sees only the root of its
    // own screen, so each screen needs its own entry.
    RequirePaths("ShopUI", {"MessagePanel/EnterButton"});
    RequirePaths("SortUI", {"TopBar/BackButton"});
    RequirePaths("GameEndUI", {"HelpPanel/HelpText", "HelpPanel/EnterButton", "ModeTAG (1)"});
}

}  // namespace frontend
