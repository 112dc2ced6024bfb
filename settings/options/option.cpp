/*
 * Connects the settings menus of a match with the stored records and the running game. Start takes
 * the user's soldier and HUD, finds the widgets and applies the stored values, often through the
 * same handler that a click runs. A typical handler stores the record, applies the value through
 * link_, the screen or the quality settings, and updates the widgets. TakeSoldier has to come
 * first, since it sets link_, UI and the full screen size w and h that the later steps use.
 * Changes to the layout file end in a delayed quit.
 */
#include "settings/options/option.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine/config/paths.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/serialize.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "engine/ui/canvas.h"
#include "engine/window/quality.h"
#include "engine/window/screen.h"
#include "online/session/server.h"
#include "save/number_text.h"
#include "save/records.h"
#include "settings/options/stored_settings.h"

namespace settings {

namespace rec = save::records;
using engine::GameObject;
using engine::Transform;

namespace {

// Indexed by the stored colour choice, in the same order as the colour buttons in ApplyCrosshair.
constexpr engine::Color kCrosshairColours[3] = {
    {0.0f, 1.0f, 0.0f, 1.0f},
    {1.0f, 214.0f / 255.0f, 22.0f / 255.0f, 1.0f},
    {0.0f, 217.0f / 255.0f, 236.0f / 255.0f, 1.0f},
};

// Accepts null, so a HUD without the object simply has nothing to switch and callers need no
// check.
void Show(GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}

void SetInteractable(engine::ui::Selectable* s, bool on) {
    if (s) s->set_interactable(on);
}

online::Server& Service() {
    return online::Server::Ensure();
}

}  // namespace

// Copies only what came from the content: the sprites, the layout text and its resource name.
// Widget handles, the soldier link and the sensitivities belong to one running object, so a copy
// gets its own when its Start runs.
Option::Option(const Option& other) : engine::ComponentT<Option>(other) {
    准星形状精灵 = other.准星形状精灵;
    TouchPositionText = other.TouchPositionText;
    touchPositionResource_ = other.touchPositionResource_;
}

// A field absent from the content leaves the present value as it is.
void Option::Deserialize(const nlohmann::json& fields, engine::SceneLoadContext&) {
    if (const nlohmann::json* sprites = engine::FindField(fields, "准星形状精灵");
        sprites && sprites->is_array()) {
        // Emptied first so that loading replaces the list instead of adding to it. The order
        // matters: the sprite at position n is the picture for crosshair shape n.
        准星形状精灵.clear();
        for (const auto& name : *sprites)
            if (name.is_string())
                准星形状精灵.push_back(engine::ui::SpriteLibrary::Find(name.get<std::string>()));
    }
    touchPositionResource_ = engine::ReadString(fields, "TouchPositionText", touchPositionResource_);
    if (!touchPositionResource_.empty()) {
        // The text is loaded now and kept, so writing the layout file later needs no resource
        // lookup. If the resource is missing, the error is reported and the previous text stays.
        if (auto text = engine::Resources::LoadText(touchPositionResource_)) {
            TouchPositionText = *text;
        } else {
            engine::ReportFieldError("no text resource named '" + touchPositionResource_ + "'");
        }
    }
}

// --- When the match scene starts -------------------------------------------------

void Option::Start() {
    // Only the user's own soldier with a HUD gets options. For others the component is disabled,
    // and no widget is looked up or bound.
    if (!TakeSoldier()) {
        set_enabled(false);
        return;
    }
    FindButtons();
    FindToggles();
    FindDebugPanel();
    // Finds the slider and the layout file buttons that ApplyRenderScale and ShowLayoutFileButtons
    // use, so it has to run before them.
    FindScreenControls();
    ApplyYesNoSettings();
    MarkWeaponHand();
    ApplySensitivities();
    ApplyCrosshair();
    ShowLayoutFileButtons();
    // Runs after the quality level has been applied. Both steps set the same low quality mark, so
    // the render scale decides whether it is visible when Start ends.
    ApplyRenderScale();
}

bool Option::TakeSoldier() {
    link_ = LinkSoldier(gameObject());
    if (!link_ || !link_->IsUser()) return false;
    // Publishes this object as the current one; the settings report reads its state through this
    // handle.
    _this = this;
    UI = link_->HudRoot();
    online::Server& server = Service();
    // A run without the start-up gate takes the screen size at its first match, so that a render
    // scale lowered in one match does not become the next match's full size.
    if (server.W <= 0 || server.H <= 0) {
        server.W = engine::Screen::width();
        server.H = engine::Screen::height();
    }
    // The full size comes from the server, not from the screen as it is now. With 1920x1080 kept
    // there and a screen reduced to 960x540, scales are still taken from 1920x1080.
    w = server.W;
    h = server.H;
    return UI.get() != nullptr;
}

// Paths are relative to the HUD root. A missing object is logged and gives null, which the callers
// pass on as an empty handle.
GameObject* Option::Find(std::string_view path) const {
    Transform* root = UI.get();
    Transform* t = root ? root->Find(path) : nullptr;
    if (!t) engine::LogWarning("options: no HUD object " + std::string(path));
    return t ? t->gameObject() : nullptr;
}

template <class T>
T* Option::FindWidget(std::string_view path) const {
    // A missing object has already been logged by Find, so the warning below is kept for an object
    // that exists but lacks the wanted component. Each failure thus gives one message.
    GameObject* go = Find(path);
    T* widget = go ? go->GetComponent<T>() : nullptr;
    if (go && !widget)
        engine::LogWarning("options: " + std::string(path) + " is not the widget the options use");
    return widget;
}

// The listener holds a handle instead of a bare this, so a click that arrives after the Option is
// gone does nothing. An empty button is skipped, which means the widget must be found before it is
// bound.
void Option::Bind(const engine::Handle<engine::ui::Button>& button, void (Option::*handler)()) {
    if (!button) return;
    engine::Handle<Option> self(this);
    button->onClick.AddListener([self, handler] {
        if (Option* o = self.get()) (o->*handler)();
    });
}

// Works like Bind, but passes the new state of the toggle on to the handler.
void Option::BindToggle(const engine::Handle<engine::ui::Toggle>& toggle, void (Option::*handler)(bool)) {
    if (!toggle) return;
    engine::Handle<Option> self(this);
    toggle->onValueChanged.AddListener([self, handler](bool on) {
        if (Option* o = self.get()) (o->*handler)(on);
    });
}

void Option::FindButtons() {
    using engine::ui::Button;
    CancelButton = FindWidget<Button>("EcsUI/进入游戏");
    OptionButton = FindWidget<Button>("EcsUI/设定");
    SaveButton = FindWidget<Button>("Option/SaveButton");
    OptionUI = Find("Option");
    BackHouseButton = FindWidget<Button>("EcsUI/返回仓库");
    调试按钮 = FindWidget<Button>("OP");
    // The debug panel is a child of the object that carries the debug button, so it is looked up
    // from there.
    if (GameObject* op = Find("OP"))
        if (Transform* panel = op->transform()->Find("Image")) 调试UI = panel->gameObject();
    Bind(CancelButton, &Option::Cancel);
    Bind(OptionButton, &Option::设定);
    Bind(SaveButton, &Option::save);
    Bind(BackHouseButton, &Option::Back_House);
    Bind(调试按钮, &Option::打开调试);
}

void Option::FindToggles() {
    using engine::ui::Toggle;
    击杀震动 = FindWidget<Toggle>("EcsUI/击杀震动");
    高分辨率模式 = FindWidget<Toggle>("EcsUI/高分辨率模式");
    高画质HDR = FindWidget<Toggle>("EcsUI/最高画质HDR");
    {
        // The inner braces end the transaction before the records are read below and before the
        // handlers write them again.
        engine::PrefsTransaction created;
        rec::CreateString(rec::kKillVibration, rec::kOn);
        rec::CreateString(rec::kHighResolution, rec::kOff);
        rec::CreateString(rec::kHdr, rec::kOff);
    }
    // The toggle is a reference to the member handle, so the table works on the members themselves
    // and must not outlive this call.
    struct Switch {
        engine::Handle<Toggle>& toggle;
        std::string_view record;
        bool fallback;
        void (Option::*handler)(bool);
    };
    const Switch switches[] = {
        {击杀震动, rec::kKillVibration, true, &Option::击杀震动方法},
        {高分辨率模式, rec::kHighResolution, false, &Option::高分辨率模式方法},
        {高画质HDR, rec::kHdr, false, &Option::高画质HDR方法},
    };
    for (const Switch& s : switches) {
        const bool on = ReadSwitch(s.record, s.fallback);
        // The state is set silently and before the listener is added, so the handler runs once, by
        // the direct call below. That call also covers a HUD without the toggle: the stored value
        // is then applied all the same.
        if (s.toggle) s.toggle->SetIsOnWithoutNotify(on);
        BindToggle(s.toggle, s.handler);
        (this->*s.handler)(s.toggle ? s.toggle->isOn() : on);
    }
}

// Only connects the render scale slider; its value is set later by ApplyRenderScale. The quality
// level, in contrast, is both read and applied here.
void Option::FindScreenControls() {
    渲染分辨率滑条 = FindWidget<engine::ui::Slider>("EcsUI/Slider");
    渲染分辨率滑条text = FindWidget<engine::ui::Text>("EcsUI/Slider/Text");
    if (渲染分辨率滑条) {
        engine::Handle<Option> self(this);
        渲染分辨率滑条->onValueChanged.AddListener([self](float f) {
            if (Option* o = self.get()) o->渲染分辨率滑条方法(f);
        });
    }
    创建外部自定义文件Button = FindWidget<engine::ui::Button>("Option/创建外部");
    恢复外部自定义文件Button = FindWidget<engine::ui::Button>("Option/使用默认");
    Bind(创建外部自定义文件Button, &Option::创建外部自定义文件);
    Bind(恢复外部自定义文件Button, &Option::使用默认);
    画质 = FindWidget<engine::ui::Dropdown>("EcsUI/Dropdown");
    // A stored level is applied before the level is read back, so the dropdown shows what the
    // engine reports. Without a stored level, the engine's present one is kept.
    if (std::optional<int> stored = StoredQualityLevel()) engine::QualitySettings::SetQualityLevel(*stored);
    const int level = engine::QualitySettings::GetQualityLevel();
    if (画质) {
        画质->SetValueWithoutNotify(level);
        engine::Handle<Option> self(this);
        画质->onValueChanged.AddListener([self](int i) {
            if (Option* o = self.get()) o->调节画质(i);
        });
    }
    // The silent set above runs no listener, so the handler is called directly. It also runs when
    // the dropdown is missing, and so sets the mark and the record.
    调节画质(level);
}

void Option::ApplyYesNoSettings() {
    using engine::ui::Button;
    // The handles are references, so the lookups in the loop fill the members although the table
    // itself is const.
    struct Pair {
        engine::Handle<Button>& yes;
        engine::Handle<Button>& no;
        const char* yesPath;
        const char* noPath;
        std::string_view record;
        void (Option::*onYes)();
        void (Option::*onNo)();
    };
    const Pair pairs[] = {
        {第三人称_是, 第三人称_否, "Option/第三人称_是", "Option/第三人称_否", rec::kThirdPerson,
         &Option::第三人称__是, &Option::第三人称__否},
        {弹痕效果_是, 弹痕效果_否, "Option/弹痕效果_是", "Option/弹痕效果_否", rec::kBulletHoles,
         &Option::弹痕效果__是, &Option::弹痕效果__否},
        {敌人名称_是, 敌人名称_否, "Option/敌人名称_是", "Option/敌人名称_否", rec::kEnemyNames,
         &Option::敌人名称__是, &Option::敌人名称__否},
    };
    // After binding, the handler that matches the record is run once. A value other than kYes
    // counts as no, and the No handler then writes kNo, so the record holds one of the two words
    // from here on.
    for (const Pair& p : pairs) {
        p.yes = FindWidget<Button>(p.yesPath);
        p.no = FindWidget<Button>(p.noPath);
        Bind(p.yes, p.onYes);
        Bind(p.no, p.onNo);
        (this->*(engine::Prefs::GetString(p.record) == rec::kYes ? p.onYes : p.onNo))();
    }
}

// Only marks the buttons and does not move the weapon. The chosen hand's button is the one that
// cannot be pressed; a record other than kHandRight counts as left.
void Option::MarkWeaponHand() {
    持枪手臂_右手 = FindWidget<engine::ui::Button>("Option/右手");
    持枪手臂_左手 = FindWidget<engine::ui::Button>("Option/左手");
    Bind(持枪手臂_右手, &Option::持枪手臂__右手);
    Bind(持枪手臂_左手, &Option::持枪手臂__左手);
    const bool right = engine::Prefs::GetString(rec::kWeaponHand) == rec::kHandRight;
    SetInteractable(持枪手臂_右手.get(), !right);
    SetInteractable(持枪手臂_左手.get(), right);
}

void Option::ApplySensitivities() {
    using engine::ui::Button;
    鼠标速度按钮_加 = FindWidget<Button>("EcsUI/鼠标移动速度+");
    鼠标速度按钮_减 = FindWidget<Button>("EcsUI/鼠标移动速度-");
    狙击速度按钮_加 = FindWidget<Button>("EcsUI/狙击移动速度+");
    狙击速度按钮_减 = FindWidget<Button>("EcsUI/狙击移动速度-");
    鼠标速度进度条 = FindWidget<engine::ui::Image>("EcsUI/鼠标速度进度");
    鼠标速度进度字体 = FindWidget<engine::ui::Text>("EcsUI/鼠标速度进度/Text");
    狙击速度进度条 = FindWidget<engine::ui::Image>("EcsUI/狙击速度进度");
    狙击速度进度字体 = FindWidget<engine::ui::Text>("EcsUI/狙击速度进度/Text");
    Bind(鼠标速度按钮_加, &Option::鼠标速度按钮__加);
    Bind(鼠标速度按钮_减, &Option::鼠标速度按钮__减);
    Bind(狙击速度按钮_加, &Option::狙击速度按钮__加);
    Bind(狙击速度按钮_减, &Option::狙击速度按钮__减);
    // The values are kept in members because the plus and minus buttons step from them. Loading
    // does not go through Sensitivity, which would move the value by a step and store it.
    lookSpeed_ = ReadSensitivity(rec::kLookSpeed, rec::kDefaultLookSpeed);
    scopedLookSpeed_ = ReadSensitivity(rec::kScopedLookSpeed, rec::kDefaultScopedLookSpeed);
    link_->SetLookSpeed(lookSpeed_);
    link_->SetScopedLookSpeed(scopedLookSpeed_);
    ShowSensitivity(lookSpeed_, 鼠标速度进度条.get(), 鼠标速度进度字体.get());
    ShowSensitivity(scopedLookSpeed_, 狙击速度进度条.get(), 狙击速度进度字体.get());
}

void Option::ApplyCrosshair() {
    准星形状图片 = FindWidget<engine::ui::Image>("Option/准星形状图片");
    static constexpr const char* kShapes[3] = {"Option/A形状", "Option/B形状", "Option/C形状"};
    static constexpr const char* kColours[3] = {"Option/准星颜色_0", "Option/准星颜色_1",
                                                "Option/准星颜色_2"};
    static constexpr void (Option::*kShapeHandlers[3])() = {&Option::准星形状__0, &Option::准星形状__1,
                                                            &Option::准星形状__2};
    static constexpr void (Option::*kColourHandlers[3])() = {&Option::准星颜色__0, &Option::准星颜色__1,
                                                             &Option::准星颜色__2};
    // The four tables share one index: entry n names the button and the handler of choice n.
    for (int n = 0; n < 3; ++n) {
        准星形状_[n] = FindWidget<engine::ui::Button>(kShapes[n]);
        准星颜色_[n] = FindWidget<engine::ui::Button>(kColours[n]);
        Bind(准星形状_[n], kShapeHandlers[n]);
        Bind(准星颜色_[n], kColourHandlers[n]);
    }
    // Without a readable choice nothing is sent to the soldier, and the picture and the buttons
    // stay as the content has them.
    if (std::optional<int> shape = ReadChoice(rec::kCrosshairShape)) 准星形状(*shape);
    if (std::optional<int> colour = ReadChoice(rec::kCrosshairColour)) 准星颜色(*colour);
}

// Shows one of the two buttons, depending on whether the layout file is there. With the error code
// the check does not throw; a failed check gives false and so counts as no file.
void Option::ShowLayoutFileButtons() {
    std::error_code ec;
    const bool exists = std::filesystem::exists(LayoutFolder() / kLayoutFileName, ec);
    Show(创建外部自定义文件Button ? 创建外部自定义文件Button->gameObject() : nullptr, !exists);
    Show(恢复外部自定义文件Button ? 恢复外部自定义文件Button->gameObject() : nullptr, exists);
}

void Option::ApplyRenderScale() {
    rec::CreateFloat(rec::kRenderScale, rec::kDefaultRenderScale);
    float stored = engine::Prefs::GetFloat(rec::kRenderScale, rec::kDefaultRenderScale);
    // Accepts values above 0 up to and including 1, so 1.5 falls back to the default. The finite
    // test is needed because NaN fails both comparisons and would otherwise pass.
    if (!std::isfinite(stored) || stored <= 0.0f || stored > 1.0f) {
        engine::LogWarning("setting " + std::string(rec::kRenderScale) + ": " + save::FloatText(stored) +
                           " is no render scale; using 1");
        stored = rec::kDefaultRenderScale;
    }
    // The value is read back because a slider may hold it within its own range. The screen size
    // and the text then agree with what the slider shows.
    if (渲染分辨率滑条) {
        渲染分辨率滑条->SetValueWithoutNotify(stored);
        stored = 渲染分辨率滑条->value();
    }
    // Called directly, since the silent set does not run the listener. Without a slider the stored
    // scale is still applied.
    渲染分辨率滑条方法(stored);
}

// --- Every frame ---------------------------------------------------------------------

void Option::Update() {
    FreeCursorWhileMenuShown();
}

// The pointer is needed in the menus; the look control takes it back when the menu closes.
void Option::FreeCursorWhileMenuShown() {
    Transform* root = UI.get();
    // Looked up without Option::Find, which would log a warning every frame if the HUD had no such
    // menu.
    Transform* menu = root ? root->Find("EcsUI") : nullptr;
    const bool shown = menu && menu->gameObject()->activeSelf();
    // This step only unlocks. Were it to lock as well, it would decide over the cursor in every
    // frame without a menu.
    if (shown && engine::Input::cursorLocked()) engine::Input::SetCursorLocked(false);
}

// Does nothing on Android.
void Option::CursorToLookAfterMenu() {
#ifndef __ANDROID__
    engine::Input::SetCursorLocked(true);
#endif
}

// Cleared only while it still points here, so that an Option which has already taken over stays
// the current one.
void Option::OnDestroy() {
    if (_this.get() == this) _this.reset();
}

// --- Menu and panel handlers ---------------------------------------------------------

void Option::Cancel() {
    // The menu is closed before the cursor is locked; while the menu is active, Update would free
    // the cursor again.
    if (link_) link_->CloseMenu();
    CursorToLookAfterMenu();
}

void Option::设定() {
    Show(OptionUI.get(), true);
}

// Only hides the panel. The handlers in it store their records when pressed, so nothing is left to
// write here.
void Option::save() {
    Show(OptionUI.get(), false);
}

void Option::Back_House() {
    Service().UpdateDailyRankings();
    // The delayed call finds its method by this text, so the name has to match the registered one.
    // The same holds for "WaitQuit" below.
    Invoke("WaitBack", kBackDelay);
}

void Option::WaitBack() {
    engine::Engine::Get().LoadScene("House");
}

// Reached through the delayed call that both layout file handlers make after kQuitDelay.
void Option::WaitQuit() {
    engine::LogInfo("options: quitting after the layout file change");
    engine::Engine::Get().Quit();
}

// Also run at the start with the value just read, which then writes the same setting back.
void Option::击杀震动方法(bool b) {
    if (link_) link_->SetKillVibration(b);
    engine::Prefs::SetString(rec::kKillVibration, b ? rec::kOn : rec::kOff);
}

// Changes the reference size of the interface, not the screen resolution, which belongs to the
// render scale. Only the width differs, 2800 against 1920; the height is 1080 in both cases.
void Option::高分辨率模式方法(bool b) {
    if (GameObject* root = UI ? UI->gameObject() : nullptr)
        if (auto* scaler = root->GetComponent<engine::ui::CanvasScaler>())
            scaler->referenceResolution = b ? engine::Vector2{2800, 1080} : engine::Vector2{1920, 1080};
    engine::Prefs::SetString(rec::kHighResolution, b ? rec::kOn : rec::kOff);
}

// Each effect is optional and switched by itself. The record is written even when the camera is
// missing, so the choice is not lost.
void Option::高画质HDR方法(bool b) {
    if (Transform* camera = transform()->Find("WeaponCamera/Camera")) {
        GameObject* go = camera->gameObject();
        if (auto* c = go->GetComponent<engine::render::ColorCurves>()) c->set_enabled(b);
        if (auto* v = go->GetComponent<engine::render::VignetteAndChromaticAberration>()) v->set_enabled(b);
        if (auto* bloom = go->GetComponent<engine::render::Bloom>()) bloom->set_enabled(b);
    }
    engine::Prefs::SetString(rec::kHdr, b ? rec::kOn : rec::kOff);
}

void Option::调节画质(int i) {
    ShowLowQualityMark(i != kFullQuality);
    engine::QualitySettings::SetQualityLevel(i);
    // Stores the level the engine reports after the change rather than i, so the record agrees
    // with the level in use.
    engine::Prefs::SetInt(kQualityRecord, engine::QualitySettings::GetQualityLevel());
}

// Scales the full size w and h, never the present screen size, so repeated moves do not build on
// each other. From 1920x1080, a scale of 0.75 gives 1440x810, and returning to 1 gives 1920x1080
// again.
void Option::渲染分辨率滑条方法(float f) {
    // Only exactly 1 counts as full; 0.99 already shows the mark.
    ShowLowQualityMark(f != 1.0f);
    // Rounding matters because a float scale can lie just below its decimal value: 1000 times 0.7f
    // is slightly under 700, and cutting it off would give 699.
    const int width = static_cast<int>(std::lround(static_cast<double>(w) * f));
    const int height = static_cast<int>(std::lround(static_cast<double>(h) * f));
    SetScreenResolution(width, height);
    if (渲染分辨率滑条text) 渲染分辨率滑条text->text = RenderScaleText(f, width, height);
}

// The scale is shown with two decimals, while the size comes from the exact value. At 0.666 and a
// full width of 1920, the text reads 0.67 beside a width of 1279.
std::string Option::RenderScaleText(float f, int width, int height) {
    char scale[32];
    std::snprintf(scale, sizeof scale, "%.2f", static_cast<double>(f));
    return std::string("渲染倍率[") + scale + "]倍" + std::to_string(width) + "x" + std::to_string(height) +
           "(默认为满1，越低分辨率越小)";
}

// Shared by the quality level and the render scale, with the latest call deciding. The lookup is
// silent, so a HUD without the mark causes no warning when the slider is moved.
void Option::ShowLowQualityMark(bool shown) {
    Transform* root = UI.get();
    if (Transform* mark = root ? root->Find("低画质模式") : nullptr) mark->gameObject()->SetActive(shown);
}

void Option::SetScreenResolution(int width, int height) {
    engine::Screen::SetResolution(width, height, true, 60);
}

// The chosen answer's button is made unpressable, which marks the choice and leaves only the other
// one to press. Telling the soldier is left to the callers, as each setting has its own call on
// the link.
void Option::YesNo(std::string_view record, bool yes, engine::ui::Button* yesButton,
                   engine::ui::Button* noButton) {
    engine::Prefs::SetString(record, yes ? rec::kYes : rec::kNo);
    SetInteractable(yesButton, !yes);
    SetInteractable(noButton, yes);
}

// Runs on a click and from ApplyYesNoSettings. It uses link_ without a check because binding
// happens only after TakeSoldier has set it; the other yes and no handlers rely on the same order.
void Option::第三人称__是() {
    YesNo(rec::kThirdPerson, true, 第三人称_是.get(), 第三人称_否.get());
    link_->SetThirdPerson(true);
}

void Option::第三人称__否() {
    YesNo(rec::kThirdPerson, false, 第三人称_是.get(), 第三人称_否.get());
    link_->SetThirdPerson(false);
}

void Option::弹痕效果__是() {
    YesNo(rec::kBulletHoles, true, 弹痕效果_是.get(), 弹痕效果_否.get());
    link_->SetShotMark(true);
}

void Option::弹痕效果__否() {
    YesNo(rec::kBulletHoles, false, 弹痕效果_是.get(), 弹痕效果_否.get());
    link_->SetShotMark(false);
}

void Option::敌人名称__是() {
    YesNo(rec::kEnemyNames, true, 敌人名称_是.get(), 敌人名称_否.get());
    link_->SetEnemyName(true);
}

void Option::敌人名称__否() {
    YesNo(rec::kEnemyNames, false, 敌人名称_是.get(), 敌人名称_否.get());
    link_->SetEnemyName(false);
}

void Option::持枪手臂__右手() {
    engine::Prefs::SetString(rec::kWeaponHand, rec::kHandRight);
    // The negative x scale mirrors the model for the right hand. The x offsets of the two hands,
    // -0.058 and 0.064, are not exact opposites, so one cannot be derived from the other by
    // changing the sign.
    PlaceWeapon({-2.458763f, 2.458765f, 2.458765f}, {-0.058f, 0.869f, 0.55f});
    SetInteractable(持枪手臂_右手.get(), false);
    SetInteractable(持枪手臂_左手.get(), true);
}

void Option::持枪手臂__左手() {
    engine::Prefs::SetString(rec::kWeaponHand, rec::kHandLeft);
    PlaceWeapon({2.458763f, 2.458765f, 2.458765f}, {0.064f, 0.869f, 0.55f});
    SetInteractable(持枪手臂_左手.get(), false);
    SetInteractable(持枪手臂_右手.get(), true);
}

// In third person the first-person model is kept out of sight.
void Option::PlaceWeapon(engine::Vector3 scale, engine::Vector3 position) {
    // Without a link or a weapon nothing is placed, but the callers still store the hand and mark
    // its button.
    Transform* weapon = link_ ? link_->WeaponRoot() : nullptr;
    if (!weapon) return;
    weapon->set_localScale(scale);
    weapon->set_localPosition(position);
    // Overrides the position set just above and keeps only its x: the right hand ends at (-0.058,
    // 9999, 0). The scale stays as given.
    if (link_->ThirdPerson()) weapon->set_localPosition({weapon->localPosition().x, 9999.0f, 0.0f});
}

// The member is passed by reference, so Sensitivity changes lookSpeed_ itself and the next press
// continues from there.
void Option::鼠标速度按钮__加() {
    Sensitivity(rec::kLookSpeed, lookSpeed_, +2, 鼠标速度进度条.get(), 鼠标速度进度字体.get(), false);
}

void Option::鼠标速度按钮__减() {
    Sensitivity(rec::kLookSpeed, lookSpeed_, -2, 鼠标速度进度条.get(), 鼠标速度进度字体.get(), false);
}

// The last argument sends the value to the scoped speed of the soldier; the two handlers for the
// normal speed pass false.
void Option::狙击速度按钮__加() {
    Sensitivity(rec::kScopedLookSpeed, scopedLookSpeed_, +2, 狙击速度进度条.get(), 狙击速度进度字体.get(),
                true);
}

void Option::狙击速度按钮__减() {
    Sensitivity(rec::kScopedLookSpeed, scopedLookSpeed_, -2, 狙击速度进度条.get(), 狙击速度进度字体.get(),
                true);
}

// Plus only up to 98, minus only down from 2: the value stays within 0 to 100.
void Option::Sensitivity(std::string_view record, float& value, int step, engine::ui::Image* bar,
                         engine::ui::Text* text, bool scoped) {
    // From 98 a plus gives 100, while 99 is refused; from 2 a minus gives 0, while 1 is refused.
    // Written as negated comparisons, the tests also refuse NaN, which fails every comparison.
    if (step > 0 && !(value <= 98.0f)) return;
    if (step < 0 && !(value >= 2.0f)) return;
    // A refused step has returned by now, so it is neither stored nor sent to the soldier.
    value += static_cast<float>(step);
    engine::Prefs::SetFloat(record, value);
    if (scoped) {
        link_->SetScopedLookSpeed(value);
    } else {
        link_->SetLookSpeed(value);
    }
    ShowSensitivity(value, bar, text);
}

// Turns the range of 0 to 100 into a fill of 0 to 1, so 46 fills 0.46 of the bar. It is used both
// when loading and after a step.
void Option::ShowSensitivity(float value, engine::ui::Image* bar, engine::ui::Text* text) {
    if (bar) bar->fillAmount = value * 0.01f;
    if (text) text->text = save::FloatText(value);
}

// Disables the chosen button and enables the rest: with three buttons and 1 chosen, 0 and 2 can be
// pressed. A number outside the list leaves all of them enabled.
void Option::ChooseOne(std::span<const engine::Handle<engine::ui::Button>> buttons, int chosen) {
    for (int n = 0; n < static_cast<int>(buttons.size()); ++n)
        SetInteractable(buttons[static_cast<size_t>(n)].get(), n != chosen);
}

// n must not be negative, as it is used as an index. If the content has too few sprites, the
// picture stays as it is while the shape is still stored and sent to the soldier.
void Option::准星形状(int n) {
    engine::Prefs::SetInt(rec::kCrosshairShape, n);
    link_->SetCrossHairType(n);
    if (准星形状图片 && n < static_cast<int>(准星形状精灵.size()))
        准星形状图片->sprite = 准星形状精灵[static_cast<size_t>(n)];
    ChooseOne(准星形状_, n);
}

// n must be 0 to 2, because it indexes the colour table directly. The colour tints the same
// picture that shows the shape, so the two choices combine.
void Option::准星颜色(int n) {
    engine::Prefs::SetInt(rec::kCrosshairColour, n);
    link_->SetCrossHairColour(n);
    if (准星形状图片) 准星形状图片->color = kCrosshairColours[n];
    ChooseOne(准星颜色_, n);
}

// --- The external HUD layout file ------------------------------------------------------

std::filesystem::path Option::LayoutFolder() {
    return engine::config::DataDir();
}

// Writes only when the file is not there, so a layout that already exists is not overwritten. Both
// branches go on to the message and the delayed quit.
void Option::创建外部自定义文件() {
    const std::filesystem::path file = LayoutFolder() / kLayoutFileName;
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        Show(创建外部自定义文件Button ? 创建外部自定义文件Button->gameObject() : nullptr, false);
        Show(恢复外部自定义文件Button ? 恢复外部自定义文件Button->gameObject() : nullptr, true);
    } else {
        Show(创建外部自定义文件Button ? 创建外部自定义文件Button->gameObject() : nullptr, true);
        Show(恢复外部自定义文件Button ? 恢复外部自定义文件Button->gameObject() : nullptr, false);
        WriteLayoutFile(file);
    }
    Service().ShowAndrodHelp(kCreatedToast);
    Invoke("WaitQuit", kQuitDelay);
}

void Option::WriteLayoutFile(const std::filesystem::path& file) {
    // Binary mode writes the line breaks exactly as they are in the loaded text.
    std::ofstream out(file, std::ios::binary);
    out << TouchPositionText;
    // One test after the write also covers a file that could not be opened, since the stream stays
    // in its failed state.
    if (!out) engine::LogError(std::string("options: cannot write ") + file.string());
}

void Option::使用默认() {
    std::error_code ec;
    // Removing a file that does not exist is no error here and leaves ec clear, so the message
    // below is logged only when the deletion itself fails.
    std::filesystem::remove(LayoutFolder() / kLayoutFileName, ec);
    if (ec) engine::LogError(std::string("options: cannot delete ") + kLayoutFileName + ": " + ec.message());
    Show(创建外部自定义文件Button ? 创建外部自定义文件Button->gameObject() : nullptr, true);
    Show(恢复外部自定义文件Button ? 恢复外部自定义文件Button->gameObject() : nullptr, false);
    Service().ShowAndrodHelp(kRestoredToast);
    Invoke("WaitQuit", kQuitDelay);
}

}  // namespace settings
