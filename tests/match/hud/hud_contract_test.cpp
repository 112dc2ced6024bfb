// The components other parts of the game put on the interface, as the tree hands them over: each
// attached under its registered name, with fields whose paths and pictures resolve, and the
// scene-wired buttons calling their methods. Stand-ins take those names here.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "match/hud/hud_paths.h"
#include "match/hud/hud_pictures.h"
#include "tests/match/hud/hud_fixture.h"

namespace hudtest {
namespace {

// Keeps the fields it was given and counts the calls it receives.
class StandIn : public engine::Component {
  public:
    // Kept as raw JSON, so the tests see the values just as the tree hands them over, before any
    // owner interprets them.
    nlohmann::json fields;
    // Reading a method that was never called adds it with 0, so counts can be compared without a
    // lookup first.
    std::map<std::string, int> calls;
    void Deserialize(const nlohmann::json& f, engine::SceneLoadContext&) override { fields = f; }
    void Count(const std::string& method) { ++calls[method]; }
};

#define STAND_IN(Name, ...)                                       \
    class Name final : public engine::ComponentT<Name, StandIn> { \
      public:                                                     \
        __VA_ARGS__                                               \
    };
// The name becomes both the method and its key in calls: CALL(Save) makes a Save() that counts
// under "Save".
#define CALL(Method)    \
    void Method() {     \
        Count(#Method); \
    }

// Names are part of the contract: the interface's files refer to types and methods by these
// strings, so Move_Rigth has to stay spelled alike here, in the registration and in the files.
STAND_IN(BlastUpNumber)
STAND_IN(UserTouchItem)
STAND_IN(ButtonInput)
STAND_IN(Destroy)
STAND_IN(UserTouchManager, CALL(OpenPanel) CALL(Move_Up) CALL(Move_Down) CALL(Move_Left) CALL(Move_Rigth)
                               CALL(SetSize) CALL(SetAlp) CALL(ResAll) CALL(Save))
STAND_IN(HelpInGame, CALL(CloseHelp))
STAND_IN(ETCButtwnew, CALL(On_Yes) CALL(On_No))
STAND_IN(OPcons, CALL(oBStart))

void RegisterStandIns() {
    // Registering a type lets the files attach it by name; a method called from a wired button
    // needs its own entry, which ties its name to the member function.
    auto& reg = engine::ComponentRegistry::Get();
    reg.Register<BlastUpNumber>("BlastUpNumber");
    reg.Register<UserTouchItem>("UserTouchItem");
    reg.Register<ButtonInput>("ButtonInput");
    reg.Register<Destroy>("Destroy");
    reg.Register<UserTouchManager>("UserTouchManager");
    reg.Register<HelpInGame>("HelpInGame");
    reg.Register<ETCButtwnew>("ETCButtwnew");
    reg.Register<OPcons>("OPcons");
    reg.RegisterMethod<UserTouchManager>("OpenPanel", &UserTouchManager::OpenPanel);
    reg.RegisterMethod<UserTouchManager>("Move_Up", &UserTouchManager::Move_Up);
    reg.RegisterMethod<UserTouchManager>("Move_Down", &UserTouchManager::Move_Down);
    reg.RegisterMethod<UserTouchManager>("Move_Left", &UserTouchManager::Move_Left);
    reg.RegisterMethod<UserTouchManager>("Move_Rigth", &UserTouchManager::Move_Rigth);
    reg.RegisterMethod<UserTouchManager>("SetSize", &UserTouchManager::SetSize);
    reg.RegisterMethod<UserTouchManager>("SetAlp", &UserTouchManager::SetAlp);
    reg.RegisterMethod<UserTouchManager>("ResAll", &UserTouchManager::ResAll);
    reg.RegisterMethod<UserTouchManager>("Save", &UserTouchManager::Save);
    reg.RegisterMethod<HelpInGame>("CloseHelp", &HelpInGame::CloseHelp);
    reg.RegisterMethod<ETCButtwnew>("On_Yes", &ETCButtwnew::On_Yes);
    reg.RegisterMethod<ETCButtwnew>("On_No", &ETCButtwnew::On_No);
    reg.RegisterMethod<OPcons>("oBStart", &OPcons::oBStart);
}

class HudContractTest : public HudTest {
  protected:
    void SetUp() override {
        RegisterStandIns();
        HudTest::SetUp();
    }
    // Null when either the object or the component is absent, so one null check covers both.
    template <class T>
    T* On(std::string_view path) const {
        GameObject* go = At(path);
        return go ? go->GetComponent<T>() : nullptr;
    }
    // The object a field's path names, the way the owner's reader resolves it.
    GameObject* Resolve(const nlohmann::json& path) const {
        // Paths in the fields start at the root: "UI/Minmap" becomes At("Minmap"). A value that is
        // no string or lacks the prefix gives null, which the tests report as unresolved.
        if (!path.is_string()) return nullptr;
        std::string p = path.get<std::string>();
        if (p.rfind("UI/", 0) != 0) return nullptr;
        return At(p.substr(3));
    }
};

TEST_F(HudContractTest, BombRowsGetNineImageSlotsAndTheirPictures) {
    auto* rows = On<BlastUpNumber>(hud::kBPUpMuber);
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(At(hud::kBPUpMuber)->activeSelf());  // its component hides it outside the bomb mode
    for (const char* list : {"UIList01", "UIList02"}) {
        // A missing list reads as null with size 0, so the size check fails instead of the loop
        // passing over nothing.
        const nlohmann::json& slots = rows->fields[list];
        ASSERT_EQ(slots.size(), 9u) << list;
        for (const auto& slot : slots) {
            GameObject* go = Resolve(slot);
            ASSERT_NE(go, nullptr) << slot;
            EXPECT_NE(go->GetComponent<engine::ui::Image>(), nullptr) << slot;
        }
    }
    for (const char* sprite : {"GRSpr", "BLSpr", "UINo"})
        EXPECT_NE(hud::Sprite(rows->fields[sprite].get<std::string>()), nullptr) << sprite;
}

TEST_F(HudContractTest, LayoutEditorGetsEveryControlWithItsDefaultPlacement) {
    auto* editor = On<UserTouchManager>(hud::kUserTouchPanel);
    ASSERT_NE(editor, nullptr);
    const nlohmann::json& f = editor->fields;
    ASSERT_EQ(f["Touchs"].size(), 13u);
    ASSERT_EQ(f["TouchsAlps"].size(), 13u);
    // The two lists run in parallel: entry i of both names the same control, in the order of
    // kEditableControls.
    for (size_t i = 0; i < 13; ++i) {
        GameObject* control = Resolve(f["Touchs"][i]);
        ASSERT_NE(control, nullptr) << f["Touchs"][i];
        EXPECT_EQ(Resolve(f["TouchsAlps"][i]), control);
        EXPECT_NE(control->GetComponent<engine::ui::CanvasGroup>(), nullptr) << control->name();
        // The control's name is its record's name, "Touch_" + name, among the editor's defaults.
        EXPECT_EQ("Android/" + control->name(), hud::kEditableControls[i]);
        auto* item = control->GetComponent<UserTouchItem>();
        ASSERT_NE(item, nullptr) << control->name();
        Vector2 p = control->GetComponent<engine::ui::RectTransform>()->anchoredPosition();
        char expected[64];
        // The record must repeat the control's real position: one at (-120, 80) needs
        // "-120.00,80.00,1,1". Moving a control in the tree therefore means changing its data too.
        std::snprintf(expected, sizeof expected, "%.2f,%.2f,1,1", p.x, p.y);
        EXPECT_EQ(item->fields["data"], expected) << control->name();
    }
    for (const char* ref :
         {"SelectUI", "background", "sliderSize", "sliderSpeed", "sliderAlp", "UITouchs", "LockPanel"})
        EXPECT_NE(Resolve(f[ref]), nullptr) << ref;
    EXPECT_EQ(Resolve(f["UITouchs"]), At(hud::kAndroid));
    // "TouchPad" and "MoveJoystck/Joystick area" are found under the touch root.
    EXPECT_NE(At(hud::kAndroid)->transform()->Find("TouchPad"), nullptr);
    EXPECT_NE(At(hud::kAndroid)->transform()->Find("MoveJoystck/Joystick area"), nullptr);
}

TEST_F(HudContractTest, EditorButtonsCallTheEditorAndDirectionsRepeatWhileHeld) {
    auto* editor = On<UserTouchManager>(hud::kUserTouchPanel);
    At(hud::kEcsUI)->SetActive(true);
    On<engine::ui::Button>(hud::kOpenTouchEditor)->Press();
    EXPECT_EQ(editor->calls["OpenPanel"], 1);

    At(hud::kUserTouchPanel)->SetActive(true);
    At(hud::kTouchLockPanel)->SetActive(false);
    Frame();
    On<engine::ui::Button>(hud::kTouchResetAll)->Press();
    On<engine::ui::Button>(hud::kTouchSave)->Press();
    On<engine::ui::Slider>(hud::kTouchSizeSlider)->set_value(0.5f);
    On<engine::ui::Slider>(hud::kTouchAlphaSlider)->set_value(0.5f);
    EXPECT_EQ(editor->calls["ResAll"], 1);
    EXPECT_EQ(editor->calls["Save"], 1);
    EXPECT_EQ(editor->calls["SetSize"], 1);
    EXPECT_EQ(editor->calls["SetAlp"], 1);

    // In the order of kTouchMoveButtons, as both are read with the same index.
    const char* methods[] = {"Move_Up", "Move_Down", "Move_Left", "Move_Rigth"};
    for (int i = 0; i < 4; ++i) {
        engine::ui::Canvas::LayoutAll();
        auto* r = At(hud::kTouchMoveButtons[i])->GetComponent<engine::ui::RectTransform>();
        r->ApplyLayoutChain();
        Vector2 c = r->WorldBounds().center();
        Touch(engine::input::EventType::TouchDown, 5, c);
        Frame(10);
        Touch(engine::input::EventType::TouchUp, 5, c);
        Frame(5);
        // Held for 10 frames, the button calls about once a frame, with one frame of slack either
        // way. The 5 frames after release would push the count over 11 if repeating went on.
        EXPECT_GE(editor->calls[methods[i]], 9) << methods[i];
        EXPECT_LE(editor->calls[methods[i]], 11) << methods[i];
    }
}

TEST_F(HudContractTest, NoticeDialogAndPassFieldAreWiredToTheirComponents) {
    auto* notice = On<HelpInGame>(hud::kHelpInGame);
    auto* dialog = On<ETCButtwnew>(hud::kUnlockDialog);
    auto* pass = On<OPcons>(hud::kPassField);
    ASSERT_NE(notice, nullptr);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(pass, nullptr);
    // With their components present they start shown; the components close them.
    EXPECT_TRUE(At(hud::kHelpInGame)->activeSelf());
    EXPECT_TRUE(At(hud::kUnlockDialog)->activeSelf());
    // The pass field's grandparent holds "OP".
    EXPECT_NE(At(hud::kPassField)->transform()->parent()->parent()->Find("OP"), nullptr);

    On<engine::ui::Button>(hud::kHelpInGameClose)->Press();
    On<engine::ui::Button>(hud::kUnlockYes)->Press();
    On<engine::ui::Button>(hud::kUnlockNo)->Press();
    EXPECT_EQ(notice->calls["CloseHelp"], 1);
    EXPECT_EQ(dialog->calls["On_Yes"], 1);
    EXPECT_EQ(dialog->calls["On_No"], 1);
    EXPECT_EQ(Resolve(dialog->fields["HelpText"]), At(hud::kUnlockNoText));

    At(hud::kEcsUI)->SetActive(true);
    On<engine::ui::InputField>(hud::kPassField)->onEndEdit.Invoke("word");
    On<engine::ui::Button>(hud::kPassConfirm)->Press();
    // Ending the edit and pressing confirm both lead to the same method, hence 2; the typed word
    // is not handed over.
    EXPECT_EQ(pass->calls["oBStart"], 2);
}

TEST_F(HudContractTest, BagButtonsReportThePointerAndTheBannerRemovesItselfForGood) {
    for (std::string_view path : hud::kBagButtons) EXPECT_NE(On<ButtonInput>(path), nullptr) << path;
    GameObject* banner = engine::Instantiate("HelpText");
    ASSERT_NE(banner, nullptr);
    auto* timer = banner->GetComponent<Destroy>();
    ASSERT_NE(timer, nullptr);
    // A missing field would read as null, which is not equal to false, so the flag has to be
    // written out.
    EXPECT_EQ(timer->fields["isPool"], false);
}

}  // namespace
}  // namespace hudtest
