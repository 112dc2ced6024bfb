// The tree of the in-match interface against the path table: every path there, with what its reader
// needs, hidden where the match expects it hidden, and a layout a thumb can use.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/touch/touch_controls.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "match/hud/hud_paths.h"
#include "tests/match/hud/hud_fixture.h"

namespace hudtest {
namespace {

using engine::ui::Rect;
using engine::ui::RectTransform;

class HudTreeTest : public HudTest {};

TEST_F(HudTreeTest, EveryPathCarriesWhatItsReaderNeeds) {
    // The check the load runs, on the tree the fixture made, and the load of a second copy.
    std::vector<engine::LoadError> problems;
    hud::CheckHudTree(ui, problems);
    for (const engine::LoadError& p : problems) ADD_FAILURE() << p.text();
    engine::LoadResult again = engine::Resources::InstantiateChecked("UI");
    ASSERT_NE(again.root, nullptr);
    for (const engine::LoadError& e : again.errors) ADD_FAILURE() << e.text();
}

TEST_F(HudTreeTest, EveryPathNamesOneObjectOnce) {
    std::map<std::string_view, int> seen;
    for (const hud::HudPath& p : hud::AllHudPaths()) ++seen[p.path];
    for (const auto& [path, count] : seen) EXPECT_EQ(count, 1) << path << " is listed " << count << " times";

    // A lookup by path takes the first child of a name; a second one of the same name would be
    // unreachable, and a reader could get the wrong one.
    for (const hud::HudPath& p : hud::AllHudPaths()) {
        GameObject* go = At(p.path);
        if (!go) continue;
        int same = 0;
        for (engine::Transform* sibling : go->transform()->parent()->children())
            if (sibling->gameObject()->name() == go->name()) ++same;
        EXPECT_EQ(same, 1) << p.path << " has " << same << " siblings of its name";
    }
}

TEST_F(HudTreeTest, PanelsStartHiddenOrShownAsTheMatchExpects) {
    for (const hud::HudPath& p : hud::AllHudPaths()) {
        GameObject* go = At(p.path);
        if (go && p.startsHidden) {
            EXPECT_FALSE(go->activeSelf()) << p.path << " should start hidden";
        }
    }
    // Panels whose own components show and hide them stay hidden while those are unknown.
    for (std::string_view path : {hud::kBPUpMuber, hud::kHelpInGame, hud::kUnlockDialog})
        EXPECT_FALSE(At(path)->activeSelf()) << path;
    // What the match shows from the first frame on.
    for (std::string_view path : {hud::kAndroid, hud::kModeUp, hud::kMinmap, hud::kCrossHair, hud::kPlayerUI,
                                  hud::kWeaponDown, hud::kKillRecordContent, hud::kSelectStrip[0],
                                  hud::kFireButton, hud::kMoveJoystck, hud::kKillDisplay}) {
        GameObject* go = At(path);
        ASSERT_NE(go, nullptr) << path;
        EXPECT_TRUE(go->activeInHierarchy()) << path << " should be shown";
    }
}

TEST_F(HudTreeTest, BuildsWithoutMissingPicturesOrPaths) {
    std::string problems;
    int sink = engine::AddLogSink([&](engine::LogLevel level, std::string_view line) {
        if (level >= engine::LogLevel::Warning) problems += std::string(line) + "\n";
    });
    GameObject* second = engine::Instantiate("UI");
    Frame();
    engine::RemoveLogSink(sink);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(problems, "");
}

TEST_F(HudTreeTest, DeathScreenHoldsWeaponNameAndNineteenTexts) {
    GameObject* death = At(hud::kDeathBack);
    ASSERT_NE(death, nullptr);
    // The kill code writes into the first two children by position.
    GameObject* first = death->transform()->GetChild(0)->gameObject();
    GameObject* second = death->transform()->GetChild(1)->gameObject();
    EXPECT_EQ(first->name(), "WeaponImage");
    EXPECT_NE(first->GetComponent<engine::ui::Image>(), nullptr);
    EXPECT_EQ(second->name(), "Name");
    EXPECT_NE(second->GetComponent<engine::ui::Text>(), nullptr);

    int texts = 0;
    for (std::string_view path : hud::kDeathKillTexts) {
        GameObject* go = At(path);
        ASSERT_NE(go, nullptr) << path;
        auto* text = go->GetComponent<engine::ui::Text>();
        ASSERT_NE(text, nullptr) << path;
        EXPECT_EQ(text->text, "") << path;
        ++texts;
    }
    EXPECT_EQ(texts, 19);
    EXPECT_EQ(hud::kDeathKillTexts[18], "DeathBack/Text (18)");
}

TEST_F(HudTreeTest, TouchPadsAndStickPublishUnderSeparateNames) {
    auto* look = At(hud::kTouchPad)->GetComponent<engine::touch::TouchPad>();
    auto* aim = At(hud::kFireButton)->GetComponent<engine::touch::TouchPad>();
    auto* stick = At(hud::kMoveJoystck)->GetComponent<engine::touch::Joystick>();
    EXPECT_EQ(look->axisXName, "Horizontal");
    EXPECT_EQ(look->axisYName, "Vertical");
    EXPECT_EQ(aim->axisXName, "Horizontal_Shot");
    EXPECT_EQ(aim->axisYName, "Vertical_Shot");
    for (const std::string& name : {stick->axisXName, stick->axisYName}) {
        EXPECT_NE(name, "Horizontal");
        EXPECT_NE(name, "Vertical");
    }
    // Mouse look and the right stick drive the look pad only, not the fire button's.
    EXPECT_TRUE(look->useMouseLook);
    EXPECT_FALSE(aim->useMouseLook);
    EXPECT_FALSE(aim->useGamepad);
}

TEST_F(HudTreeTest, MeleeStyleButtonShowsTheSharedPicture) {
    // The weapon frame tells the two faces apart by comparing pictures.
    auto* image = At(hud::kMeleeType)->GetComponent<engine::ui::Image>();
    ASSERT_NE(image->sprite, nullptr);
    EXPECT_EQ(image->sprite, engine::ui::SpriteLibrary::Find("Touch_Melee"));
}

// ---- Layout ----

// Everything a player reads or touches during play; none of it may cover another.
std::vector<std::string_view> LaidOutItems() {
    std::vector<std::string_view> out(std::begin(hud::kEditableControls), std::end(hud::kEditableControls));
    for (std::string_view p :
         {hud::kOpenBagButton, hud::kMinmap, hud::kFPSLabel, hud::kModeUp, hud::kBPUpMuber, hud::kKillDisplay,
          std::string_view("KillRecord"), hud::kLowQualityMark, hud::kCrossHair, hud::kCrossHairName,
          hud::kKillIcon, hud::kPlayerUI, hud::kWeaponDown})
        out.push_back(p);
    return out;
}

Rect BoundsOf(GameObject* go) {
    auto* r = go->GetComponent<RectTransform>();
    r->ApplyLayoutChain();
    return r->WorldBounds();
}

bool Overlap(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() - 0.5f && b.xMin() < a.xMax() - 0.5f && a.yMin() < b.yMax() - 0.5f &&
           b.yMin() < a.yMax() - 0.5f;
}

TEST_F(HudTreeTest, ControlsAndReadOutsStayOnScreenAndApartOnEveryScreenShape) {
    struct ScreenSize {
        int w, h;
    };
    // 16:9, a tall phone, a small 16:9, 4:3 and a tablet's 16:10.
    for (ScreenSize s : {ScreenSize{1920, 1080}, ScreenSize{2340, 1080}, ScreenSize{1280, 720},
                         ScreenSize{1440, 1080}, ScreenSize{2560, 1600}}) {
        engine::ui::SetScreenSize(s.w, s.h);
        engine::ui::Canvas::LayoutAll();
        std::vector<std::pair<std::string_view, Rect>> placed;
        for (std::string_view path : LaidOutItems()) {
            GameObject* go = At(path);
            ASSERT_NE(go, nullptr) << path;
            Rect r = BoundsOf(go);
            EXPECT_GE(r.xMin(), -0.5f) << path << " at " << s.w << "x" << s.h;
            EXPECT_GE(r.yMin(), -0.5f) << path << " at " << s.w << "x" << s.h;
            EXPECT_LE(r.xMax(), s.w + 0.5f) << path << " at " << s.w << "x" << s.h;
            EXPECT_LE(r.yMax(), s.h + 0.5f) << path << " at " << s.w << "x" << s.h;
            for (const auto& [other, rect] : placed)
                EXPECT_FALSE(Overlap(r, rect))
                    << path << " overlaps " << other << " at " << s.w << "x" << s.h;
            placed.emplace_back(path, r);
        }
    }
}

TEST_F(HudTreeTest, ThumbControlsSitWhereThumbsAre) {
    engine::ui::Canvas::LayoutAll();
    auto centre = [&](std::string_view path) { return BoundsOf(At(path)).center(); };
    // Movement in the lower left quarter, fire in the lower right one, weapon choice in the
    // bottom middle, minimap top left, score and clock top centre, kill feed top right.
    Vector2 stick = centre(hud::kMoveJoystck), fire = centre(hud::kFireButton);
    EXPECT_LT(stick.x, 960);
    EXPECT_LT(stick.y, 540);
    EXPECT_GT(fire.x, 1440);
    EXPECT_LT(fire.y, 540);
    for (std::string_view slot : {hud::kSelectMainButton, hud::kSelectGrenadeButton}) {
        EXPECT_NEAR(centre(slot).x, 960, 400) << slot;
        EXPECT_LT(centre(slot).y, 200) << slot;
    }
    EXPECT_LT(centre(hud::kMinmap).x, 480);
    EXPECT_GT(centre(hud::kMinmap).y, 540);
    EXPECT_NEAR(centre(hud::kModeUp).x, 960, 1);
    EXPECT_GT(centre(hud::kModeUp).y, 900);
    EXPECT_GT(centre("KillRecord").x, 1440);
    EXPECT_NEAR(centre(hud::kCrossHair).x, 960, 1);
    EXPECT_NEAR(centre(hud::kCrossHair).y, 540, 1);
    // The look pad covers the right half of the screen.
    Rect pad = BoundsOf(At(hud::kTouchPad));
    EXPECT_NEAR(pad.xMin(), 960, 1);
    EXPECT_NEAR(pad.width, 960, 1);
    EXPECT_NEAR(pad.height, 1080, 1);
}

}  // namespace
}  // namespace hudtest
