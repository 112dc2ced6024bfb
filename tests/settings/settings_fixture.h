/*
 * Builds the match interface for a test and lets the test drive it by widget path. SetUp prepares
 * the globals, StartMatch creates the interface and the soldier, and clicks or Frame calls then
 * run the settings code. That code reaches the soldier through a FakeLink, and all links write
 * into the fixture's one MatchState, where the test reads the outcome. StartMatch has to come
 * before At, Widget or Click, since these search below ui. ResetEngine followed by StartMatch
 * plays a second match in the same test: the scene is new, while preferences and MatchState carry
 * over.
 */
#pragma once
// The in-match interface made from its file, on a 1920 x 1080 screen, with a fresh preference store
// and data folder, the shipped settings, the lobby's option defaults, and a user's soldier whose
// match side is a stand-in (FakeLink) that keeps what the settings screens set.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "content/art/library.h"
#include "engine/config/paths.h"
#include "engine/config/settings.h"
#include "engine/core/engine.h"
#include "engine/core/gameobject.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/serialize.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/render/components.h"
#include "engine/touch/install.h"
#include "engine/ui/canvas.h"
#include "engine/ui/sprite.h"
#include "engine/window/quality.h"
#include "engine/window/screen.h"
#include "online/session/server.h"
#include "save/records.h"
#include "settings/install/install.h"
#include "settings/options/option.h"
#include "settings/seam/soldier_link.h"
#include "tests/engine/config/temp_dir.h"

namespace settingstest {

using engine::GameObject;
using engine::Transform;
namespace rec = save::records;

// What the settings screens set on the match side.
struct MatchState {
    // Borrowed from the scene, not owned. They are null until StartMatch fills them, and after
    // ResetEngine they must not be used until StartMatch has run again.
    Transform* hud = nullptr;
    Transform* pivot = nullptr;
    Transform* weapon = nullptr;
    // CloseMenu only ever sets this to true, so a test that waits for a second close has to clear
    // it first.
    bool menuClosed = false;
    settings::AppliedSettings applied;
    // The two masks start one bit apart: 0x401 has bits 0 and 10, 0x1401 has these and bit 12. A
    // screen that wrote one mask from the other would show.
    int shotMask = 0x401, aimMask = 0x1401, weaponType = 1;
    bool editing = false;
    // When false, SetHandStat refuses and leaves stats as it was.
    bool hasModel = true;
    // Holds only what was set. Look keys up with find or count, since operator[] would add a
    // missing stat as 0.
    std::map<settings::HandStat, double> stats;
    // A key with false was switched off; a missing key was never touched.
    std::map<GameObject*, bool> esp, stopped;
};

// Keeps nothing but a reference, so the MatchState must outlive each link, and several links see
// the same values. Getters read the fields that setters write: after SetThirdPerson(true), both
// ThirdPerson and Applied report it.
class FakeLink final : public settings::SoldierLink {
  public:
    explicit FakeLink(MatchState& s) : s_(s) {}
    bool IsUser() const override { return true; }
    Transform* HudRoot() const override { return s_.hud; }
    Transform* ViewPivot() const override { return s_.pivot; }
    Transform* WeaponRoot() const override { return s_.weapon; }
    void CloseMenu() override { s_.menuClosed = true; }
    bool ThirdPerson() const override { return s_.applied.is3P; }
    void SetThirdPerson(bool on) override { s_.applied.is3P = on; }
    void SetLookSpeed(float v) override { s_.applied.mouseSense = v; }
    void SetScopedLookSpeed(float v) override { s_.applied.mouseSense_1 = v; }
    void SetFly(bool on) override { s_.applied.isFly = on; }
    void SetEditing(bool on) override { s_.editing = on; }
    void SetShotMark(bool on) override { s_.applied.isShotMark = on; }
    void SetEnemyName(bool on) override { s_.applied.isEnemyName = on; }
    void SetCrossHairType(int t) override { s_.applied.CrossHairType = t; }
    void SetCrossHairColour(int c) override { s_.applied.CrossHairColour = c; }
    void SetNoRecoil(bool on) override { s_.applied.isNoRecoil = on; }
    void SetAutoShoot(bool on) override { s_.applied.isAutoShoot = on; }
    int ShotMask() const override { return s_.shotMask; }
    void SetShotMask(int m) override { s_.shotMask = m; }
    int AimAssistMask() const override { return s_.aimMask; }
    void SetAimAssistMask(int m) override { s_.aimMask = m; }
    int WeaponType() const override { return s_.weaponType; }
    bool SetHandStat(settings::HandStat stat, double v) override {
        if (!s_.hasModel) return false;
        s_.stats[stat] = v;
        return true;
    }
    void SetKillVibration(bool on) override { s_.applied.is杀敌震动 = on; }
    void SetEspBox(GameObject* bot, bool on) override { s_.esp[bot] = on; }
    void SetAIStop(GameObject* bot, bool on) override { s_.stopped[bot] = on; }
    // Returned by value, so a caller that keeps the result does not see later changes.
    settings::AppliedSettings Applied() const override { return s_.applied; }

  private:
    MatchState& s_;
};

// The interface file also names components of the match, the animation and the service that these
// screens never use; placeholders of those names keep its load quiet.
template <int N>
struct OtherLayerComponent final : engine::ComponentT<OtherLayerComponent<N>> {};

// The index pack gives each name a type of its own: 0 registers OtherLayerComponent<0> as
// Animator, 8 registers OtherLayerComponent<8> as Server.
template <int... N>
void RegisterOtherLayerComponents(std::integer_sequence<int, N...>) {
    static constexpr const char* kNames[] = {"Animator",        "BlastUpNumber", "ButtonKey",
                                             "HudAnimatorRest", "HudEffect",     "HudFpsLabel",
                                             "HudHoldRepeat",   "HudStack",      "Server"};
    // Ties the list to the 9 passed in SetUp: a name added without raising that number fails to
    // compile instead of staying unregistered.
    static_assert(sizeof...(N) == std::size(kNames));
    auto& registry = engine::ComponentRegistry::Get();
    (registry.Register<OtherLayerComponent<N>>(kNames[N]), ...);
}

class SettingsTest : public ::testing::Test {
  protected:
    // A failed ASSERT leaves SetUp at once. GoogleTest then skips the test body but still runs
    // TearDown, possibly with only some of these steps done.
    void SetUp() override {
        auto shipped = engine::config::Settings::LoadFiles(engine::config::ContentDir() / "settings.toml",
                                                           std::nullopt, false);
        ASSERT_TRUE(shipped.ok());
        engine::config::SetCurrent(std::move(shipped.settings));
        // GoogleTest makes a new fixture object for each test, and with it a new dir, so records
        // stored by one test do not reach the next.
        ASSERT_TRUE(engine::config::SetDataDir(dir.path()));
        ASSERT_TRUE(engine::Prefs::Open(dir.path()));
        ResetEngine();
        settings::RegisterComponents();
        RegisterOtherLayerComponents(std::make_integer_sequence<int, 9>());
        // Real pictures win over blanks. Only names that begin with Hud_ get the 4 x 4 blank, so
        // another missing picture still comes back as null.
        engine::ui::SpriteLibrary::SetResolver([](std::string_view name) -> engine::ui::SpriteRef {
            if (const engine::Image* picture = art::Library::Get().FindImage(name))
                return engine::ui::WrapPicture(std::string(name), picture);
            // the match draws its own HUD pictures; a blank one of that name stands in here
            if (name.starts_with("Hud_"))
                return engine::ui::MakeSprite(std::string(name), engine::Image(4, 4));
            return nullptr;
        });
        // Interface, headless window and resolution get the same size, because tests give pointer
        // positions in pixels of this screen.
        engine::ui::SetScreenSize(1920, 1080);
        engine::Screen::SetHeadlessSize(1920, 1080);
        engine::Screen::SetResolution(1920, 1080, false);
        engine::QualitySettings::SetQualityLevel(5);
        // The factory captures this fixture, so it must not outlive it; TearDown clears it. Each
        // call makes a new link onto the same state, whichever object asks.
        settings::SetSoldierLinkFactory([this](GameObject*) { return std::make_unique<FakeLink>(state); });
    }
    void TearDown() override {
        // The factory goes first because it points into this fixture. The engine is reset before
        // the preference store closes, so no scene object is left that could use a closed store.
        settings::SetSoldierLinkFactory(nullptr);
        engine::Engine::Reset();
        engine::Prefs::Close();
    }

    // A new match scene: no objects, systems or delayed calls of the last one.
    static void ResetEngine() {
        engine::Engine::Reset();
        engine::touch::Install();
    }

    // What the lobby creates before the first match.
    static void LobbyDefaults() {
        // Neither SetUp nor StartMatch calls this. A test that needs these records calls it before
        // StartMatch, because the options start inside it.
        rec::CreateString(rec::kThirdPerson, rec::kNo);
        rec::CreateString(rec::kBulletHoles, rec::kYes);
        rec::CreateInt(rec::kCrosshairShape, 0);
        rec::CreateInt(rec::kCrosshairColour, 0);
        rec::CreateString(rec::kEnemyNames, rec::kYes);
        rec::CreateString(rec::kWeaponHand, rec::kHandRight);
        rec::CreateFloat(rec::kLookSpeed, rec::kDefaultLookSpeed);
        rec::CreateFloat(rec::kScopedLookSpeed, rec::kDefaultScopedLookSpeed);
    }

    // The interface and the user's soldier; the options start with the next frame.
    settings::Option* StartMatch() {
        online::Server::Ensure();
        ui = engine::Instantiate("UI");
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_NE(ui, nullptr);
        ui->set_name("UI");
        engine::Scene& scene = engine::ActiveScene();
        soldier = scene.CreateGameObject("Soldier");
        // Two objects are named Camera and differ only by path: fpCam/Camera carries the
        // MainCamera tag, WeaponCamera/Camera carries the picture effects.
        GameObject* pivot = scene.CreateGameObject("fpCam", soldier->transform());
        GameObject* camera = scene.CreateGameObject("Camera", pivot->transform());
        camera->set_tag("MainCamera");
        camera->AddComponent<engine::render::Camera>();
        scene.CreateGameObject("CameraTS", camera->transform())->SetActive(false);
        GameObject* weaponCamera = scene.CreateGameObject(
            "Camera", scene.CreateGameObject("WeaponCamera", soldier->transform())->transform());
        // The three effects start disabled, so one found enabled later was switched on by the code
        // under test.
        weaponCamera->AddComponent<engine::render::ColorCurves>()->set_enabled(false);
        weaponCamera->AddComponent<engine::render::VignetteAndChromaticAberration>()->set_enabled(false);
        weaponCamera->AddComponent<engine::render::Bloom>()->set_enabled(false);
        GameObject* weapon = scene.CreateGameObject("1PWeapon", soldier->transform());
        // Filled before the frame below, in which the options start and may ask the link for them.
        state.hud = ui->transform();
        state.pivot = pivot->transform();
        state.weapon = weapon->transform();
        ui->transform()->Find("EcsUI")->gameObject()->SetActive(true);  // the match starts with the menu open
        auto* option = soldier->AddComponent<settings::Option>();
        // Set between AddComponent and the first frame, so the text is already there when the
        // component starts.
        option->TouchPositionText = "FireButton,x:1,y:2,s:1\n";
        Frame();
        return option;
    }

    // The path is relative to the interface root. Inactive objects are found too, which lets tests
    // check that a panel is hidden; an unknown path gives null.
    GameObject* At(std::string_view path) const {
        Transform* t = ui->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    // Null means either that the path has no object or that the object has no T.
    template <class T>
    T* Widget(std::string_view path) const {
        GameObject* go = At(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // The options panel, from the menu.
    void OpenOptions() const { Click("EcsUI/设定"); }
    // The debug button shown and pressed: the assist panel opens.
    void OpenAssistPanel() const {
        At("OP")->SetActive(true);
        Click("OP");
    }
    // A missing button fails the test but leaves only this function; the caller carries on.
    void Click(std::string_view path) const {
        auto* button = Widget<engine::ui::Button>(path);
        ASSERT_NE(button, nullptr) << path;
        button->Press();
    }
    // Steps the engine by hand, with no real waiting: 60 frames at the default dt make about one
    // second of game time.
    static void Frame(int n = 1, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < n; ++i) engine::Engine::Get().Frame(dt);
    }

    // Declared first and so destroyed last, after TearDown has closed the store inside it.
    testing_support::TempDir dir;
    MatchState state;
    // Both belong to the scene. After ResetEngine they are stale until the next StartMatch.
    GameObject* ui = nullptr;
    GameObject* soldier = nullptr;
};

}  // namespace settingstest
