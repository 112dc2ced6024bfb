/*
 * Fills the engine's component registry with this module's component types and the methods that
 * can be called on them by name. RegisterComponents enters the types first and then three groups
 * of methods: the options, the touch layout and the remaining screens. The strings are the lookup
 * keys, so a C++ class or method can be renamed freely, but changing a string breaks whatever
 * looks it up.
 */
#include "settings/install/install.h"

#include <string>

#include "engine/core/registry.h"
#include "platform/webview/web_view.h"
#include "settings/assist/etc_buttwnew.h"
#include "settings/assist/help_in_game.h"
#include "settings/assist/op_cons.h"
#include "settings/desktop/key_hints.h"
#include "settings/install/report.h"
#include "settings/options/option.h"
#include "settings/screens/panels.h"
#include "settings/screens/pointer_handlers.h"
#include "settings/screens/sponsor.h"
#include "settings/screens/web_manager.h"
#include "settings/touch/user_touch_item.h"
#include "settings/touch/user_touch_manager.h"

namespace settings {

namespace {

// A name that is already registered keeps its first type, so calling this again, or after other
// code has taken the name, changes nothing.
template <class T>
void Add(const std::string& name) {
    auto& registry = engine::ComponentRegistry::Get();
    if (!registry.Has(name)) registry.Register<T>(name);
}

// Takes only methods that return void and have no parameters, as the pointer type demands. T is
// named at the call, so a table can hold methods of one component type only.
template <class T>
void Methods(std::initializer_list<std::pair<const char*, void (T::*)()>> methods) {
    auto& registry = engine::ComponentRegistry::Get();
    for (const auto& [name, method] : methods) registry.RegisterMethod<T>(name, method);
}

// Each key repeats its method's name exactly, Chinese names included. A new option button needs
// its row here before it can be found by name; a missing row is no compile error and shows only
// when the name is looked up.
void RegisterOptionMethods() {
    Methods<Option>({{"Cancel", &Option::Cancel},
                     {"设定", &Option::设定},
                     {"save", &Option::save},
                     {"Back_House", &Option::Back_House},
                     {"WaitBack", &Option::WaitBack},
                     {"WaitQuit", &Option::WaitQuit},
                     {"第三人称__是", &Option::第三人称__是},
                     {"第三人称__否", &Option::第三人称__否},
                     {"弹痕效果__是", &Option::弹痕效果__是},
                     {"弹痕效果__否", &Option::弹痕效果__否},
                     {"敌人名称__是", &Option::敌人名称__是},
                     {"敌人名称__否", &Option::敌人名称__否},
                     {"持枪手臂__右手", &Option::持枪手臂__右手},
                     {"持枪手臂__左手", &Option::持枪手臂__左手},
                     {"鼠标速度按钮__加", &Option::鼠标速度按钮__加},
                     {"鼠标速度按钮__减", &Option::鼠标速度按钮__减},
                     {"狙击速度按钮__加", &Option::狙击速度按钮__加},
                     {"狙击速度按钮__减", &Option::狙击速度按钮__减},
                     {"准星形状__0", &Option::准星形状__0},
                     {"准星形状__1", &Option::准星形状__1},
                     {"准星形状__2", &Option::准星形状__2},
                     {"准星颜色__0", &Option::准星颜色__0},
                     {"准星颜色__1", &Option::准星颜色__1},
                     {"准星颜色__2", &Option::准星颜色__2},
                     {"创建外部自定义文件", &Option::创建外部自定义文件},
                     {"使用默认", &Option::使用默认},
                     {"打开调试", &Option::打开调试},
                     {"无限手雷_", &Option::无限手雷_},
                     {"黑色天空_", &Option::黑色天空_}});
    // These two go to the registry directly instead of through the table, which has room for void
    // methods without parameters only.
    auto& registry = engine::ComponentRegistry::Get();
    registry.RegisterMethod<Option>("调节画质", &Option::调节画质);
    registry.RegisterMethod<Option>("渲染分辨率滑条方法", &Option::渲染分辨率滑条方法);
}

// The spelling "Move_Rigth" is part of the key. Correcting it here alone would leave callers that
// use the present name without a match.
void RegisterTouchMethods() {
    Methods<UserTouchManager>({{"InitTouch", &UserTouchManager::InitTouch},
                               {"OpenPanel", &UserTouchManager::OpenPanel},
                               {"Move_Up", &UserTouchManager::Move_Up},
                               {"Move_Down", &UserTouchManager::Move_Down},
                               {"Move_Left", &UserTouchManager::Move_Left},
                               {"Move_Rigth", &UserTouchManager::Move_Rigth},
                               {"SetSize", &UserTouchManager::SetSize},
                               {"SetAlp", &UserTouchManager::SetAlp},
                               {"ResAll", &UserTouchManager::ResAll},
                               {"Save", &UserTouchManager::Save}});
}

void RegisterScreenMethods() {
    Methods<HelpInGame>({{"CloseHelp", &HelpInGame::CloseHelp}});
    // ShowHelp takes a string, so its pointer does not fit the table and it is registered on its
    // own.
    engine::ComponentRegistry::Get().RegisterMethod<HelpInGame>("ShowHelp", &HelpInGame::ShowHelp);
    // The pass is checked only when this method is called; the component does not watch the field
    // for changes.
    Methods<OPcons>({{"oBStart", &OPcons::oBStart}});
    // Only the two answers need names. The close at the end of the countdown comes from the
    // dialog's own Update.
    Methods<ETCButtwnew>({{"On_Yes", &ETCButtwnew::On_Yes}, {"On_No", &ETCButtwnew::On_No}});
    Methods<WebManager>({{"OnClose", &WebManager::OnClose}, {"OnFull", &WebManager::OnFull}});
    Methods<Sponsor>({{"OpenSponsorUI", &Sponsor::OpenSponsorUI},
                      {"CloseSponsorUI", &Sponsor::CloseSponsorUI},
                      {"OPEN_WXP", &Sponsor::OPEN_WXP},
                      {"OPEN_QQP", &Sponsor::OPEN_QQP},
                      {"SponsorSaveWXButton", &Sponsor::SponsorSaveWXButton},
                      {"SponsorSaveQQButton", &Sponsor::SponsorSaveQQButton},
                      {"SponsorOpenWXButton", &Sponsor::SponsorOpenWXButton},
                      {"SponsorOpenQQButton", &Sponsor::SponsorOpenQQButton}});
    Methods<ShowHidPanel>({{"Show", &ShowHidPanel::Show}, {"Hid", &ShowHidPanel::Hid}});
    Methods<ToScene>({{"s", &ToScene::s}});
}

}  // namespace

// The template argument and the string must name the same component: the compiler does not compare
// them, so a mixed-up pair would build and then create the wrong type for that name. Types without
// a row in the method groups, such as UserTouchItem and KeyHints, are registered here by type
// alone.
void RegisterComponents() {
    Add<Option>("Option");
    Add<UserTouchManager>("UserTouchManager");
    Add<UserTouchItem>("UserTouchItem");
    Add<HelpInGame>("HelpInGame");
    Add<OPcons>("OPcons");
    Add<ETCButtwnew>("ETCButtwnew");
    Add<WebManager>("WebManager");
    Add<Sponsor>("Sponsor");
    Add<ShowHidPanel>("ShowHidPanel");
    Add<UserGameImage>("UserGameImage");
    Add<ToScene>("ToScene");
    Add<ButtonSound>("ButtonSound");
    Add<ButtonInput>("ButtonInput");
    Add<KeyHints>("KeyHints");
    // This type belongs to the platform layer, not to this module; the check in Add lets another
    // module register the same name first.
    Add<platform::WebView>("WebView");
    // The methods follow once every type above is in the registry, so a new component gets its Add
    // line there and its method rows in one of these groups.
    RegisterOptionMethods();
    RegisterTouchMethods();
    RegisterScreenMethods();
    AddReport();
}

}  // namespace settings
