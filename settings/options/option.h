#pragma once
// The in-match menu, the options panel and the debug and assist panel. The component sits on the
// user's soldier (a bot's copy switches itself off). When the match scene starts it finds every
// control by its path under the soldier's HUD root, binds the handlers, reads the stored settings
// and applies them to the soldier, the weapon logic and the screen. Every change is applied and
// stored at once; the save button only closes the panel. It also creates and removes the external
// HUD layout file "TouchPosition.rz".
//
// Stored values that do not fit (a sensitivity stored as text or beyond 0..100, a crosshair
// outside 0..2, a switch that is neither "True" nor "False") are met with the default or the
// nearest valid value and one log line; the record itself stays as it was until the user changes
// the setting.
//
// Desktop: the menu frees the cursor while it is shown (Escape opens and closes it, see the
// soldier controller), and resuming locks it again for mouse look.
#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/component.h"
#include "engine/core/gameobject.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprite.h"
#include "settings/seam/soldier_link.h"

namespace settings {

class Option final : public engine::ComponentT<Option> {
  public:
    static constexpr const char* kLayoutFileName = "TouchPosition.rz";
    static constexpr const char* kCreatedToast =
        "创建成功！5秒后自动退出游戏，可在游戏文件夹内找到配置文件进行修改";
    static constexpr const char* kRestoredToast =
        "恢复默认成功，外部配置文件已删除，游戏重启生效，5秒后自动退出游戏";
    static constexpr const char* kAssistHelp = "成功开启辅助，但为了公平起见，本局无法上传得分！";
    static constexpr float kQuitDelay = 5.0f;
    static constexpr float kBackDelay = 0.1f;
    static constexpr int kFullQuality = 5;
    // The wall bit of the shot masks (collision layer 10).
    static constexpr int kWallBit = 0x400;

    static inline engine::Handle<Option> _this;

    // Controls of the in-match menu and the options panel.
    engine::Handle<engine::ui::Button> CancelButton, OptionButton, SaveButton, BackHouseButton;
    engine::Handle<engine::GameObject> OptionUI;
    engine::Handle<engine::ui::Button> 调试按钮;
    engine::Handle<engine::GameObject> 调试UI;
    engine::Handle<engine::ui::Toggle> 击杀震动, 高分辨率模式, 高画质HDR;
    engine::Handle<engine::ui::Slider> 渲染分辨率滑条;
    engine::Handle<engine::ui::Text> 渲染分辨率滑条text;
    engine::Handle<engine::ui::Dropdown> 画质;
    engine::Handle<engine::ui::Button> 第三人称_是, 第三人称_否, 弹痕效果_是, 弹痕效果_否, 敌人名称_是,
        敌人名称_否;
    engine::Handle<engine::ui::Button> 持枪手臂_右手, 持枪手臂_左手;
    engine::Handle<engine::ui::Button> 鼠标速度按钮_加, 鼠标速度按钮_减, 狙击速度按钮_加, 狙击速度按钮_减;
    engine::Handle<engine::ui::Image> 鼠标速度进度条, 狙击速度进度条;
    engine::Handle<engine::ui::Text> 鼠标速度进度字体, 狙击速度进度字体;
    engine::Handle<engine::ui::Image> 准星形状图片;
    std::array<engine::Handle<engine::ui::Button>, 3> 准星形状_, 准星颜色_;
    engine::Handle<engine::ui::Button> 创建外部自定义文件Button, 恢复外部自定义文件Button;

    // Controls of the debug panel.
    engine::Handle<engine::ui::Toggle> 透视, 子弹穿墙, 飞天, 无后坐力, 自动开枪, 玩家暂停;
    engine::Handle<engine::ui::Button> _无限手雷, _黑色天空;
    engine::Handle<engine::ui::Button> 伤害, 主弹夹, 备用弹夹, 射击速度, 射击动画速度, 切枪速度, 换弹速度,
        行走动画, 重刀速度, 轻刀速度, 渲染分辨率;

    // Set in the scene: one preview picture per crosshair shape, and the default contents of the
    // external HUD layout file (a text resource).
    std::vector<engine::ui::SpriteRef> 准星形状精灵;
    std::string TouchPositionText;

    // Taken at start-up.
    engine::Handle<engine::Transform> UI;
    int w = 0, h = 0;

    Option() = default;
    Option(const Option& other);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // In-match menu and options panel.
    void Cancel();
    void 设定();
    void save();
    void Back_House();
    void WaitBack();
    void WaitQuit();
    void 击杀震动方法(bool b);
    void 高分辨率模式方法(bool b);
    void 高画质HDR方法(bool b);
    void 调节画质(int i);
    void 渲染分辨率滑条方法(float f);
    void 第三人称__是();
    void 第三人称__否();
    void 弹痕效果__是();
    void 弹痕效果__否();
    void 敌人名称__是();
    void 敌人名称__否();
    void 持枪手臂__右手();
    void 持枪手臂__左手();
    void 鼠标速度按钮__加();
    void 鼠标速度按钮__减();
    void 狙击速度按钮__加();
    void 狙击速度按钮__减();
    void 准星形状__0() { 准星形状(0); }
    void 准星形状__1() { 准星形状(1); }
    void 准星形状__2() { 准星形状(2); }
    void 准星颜色__0() { 准星颜色(0); }
    void 准星颜色__1() { 准星颜色(1); }
    void 准星颜色__2() { 准星颜色(2); }
    void 创建外部自定义文件();
    void 使用默认();

    // Debug and assist panel.
    void 打开调试();
    void 打开透视(bool B);
    void 打开子弹穿墙(bool B);
    void 打开飞天(bool B);
    void 无后坐力函数(bool b);
    void 自动开枪函数(bool b);
    void 玩家暂停函数(bool b);
    void 无限手雷_();
    void 黑色天空_();
    void 伤害函数();
    void 主弹夹函数();
    void 备用夹函数();
    void 射击速度函数();
    void 射击动画速度函数();
    void 切枪速度函数();
    void 换弹速度函数();
    void 行走动画函数();
    void 重刀速度函数();
    void 轻刀速度函数();
    void 渲染分辨率函数();

    // The folder of "TouchPosition.rz" (the data folder of the game).
    static std::filesystem::path LayoutFolder();
    // What the render-scale handler shows for a scale and the resolution it gives.
    static std::string RenderScaleText(float f, int width, int height);
    // "渲染分辨率函数": "1280x720" as two positive integers.
    static std::optional<std::pair<int, int>> ParseResolution(std::string_view text);

    // Fields: "准星形状精灵" (picture names), "TouchPositionText" (a text resource name).
    void Deserialize(const nlohmann::json& fields, engine::SceneLoadContext& ctx) override;

    SoldierLink* link() const { return link_.get(); }

  private:
    // Start-up, in its order.
    bool TakeSoldier();
    void FindButtons();
    void FindToggles();
    void FindDebugPanel();
    void FindScreenControls();
    void ApplyYesNoSettings();
    void MarkWeaponHand();
    void ApplySensitivities();
    void ApplyCrosshair();
    void ShowLayoutFileButtons();
    void ApplyRenderScale();

    engine::GameObject* Find(std::string_view path) const;
    template <class T>
    T* FindWidget(std::string_view path) const;
    void Bind(const engine::Handle<engine::ui::Button>& button, void (Option::*handler)());
    void BindToggle(const engine::Handle<engine::ui::Toggle>& toggle, void (Option::*handler)(bool));
    void YesNo(std::string_view record, bool yes, engine::ui::Button* yesButton,
               engine::ui::Button* noButton);
    void ChooseOne(std::span<const engine::Handle<engine::ui::Button>> buttons, int chosen);
    void Sensitivity(std::string_view record, float& value, int step, engine::ui::Image* bar,
                     engine::ui::Text* text, bool scoped);
    void ShowSensitivity(float value, engine::ui::Image* bar, engine::ui::Text* text);
    void PlaceWeapon(engine::Vector3 scale, engine::Vector3 position);
    void WriteLayoutFile(const std::filesystem::path& file);
    void 准星形状(int n);
    void 准星颜色(int n);
    void ShowLowQualityMark(bool shown);
    void SetScreenResolution(int width, int height);
    void StatField(std::string_view field, HandStat first, std::optional<HandStat> second, bool integer);
    std::string FieldText(std::string_view field) const;
    void FreeCursorWhileMenuShown();
    void CursorToLookAfterMenu();
    void BindDebugControls();
    void BindStatButtons();

    std::shared_ptr<SoldierLink> link_;
    std::string touchPositionResource_;
    float lookSpeed_ = 30.0f, scopedLookSpeed_ = 16.0f;
};

}  // namespace settings
