// What the interface does by itself: effects that replay when switched on again, rows that stack,
// the weapon strip's and the health picture's animations, and touches reaching the right axes.
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/touch/touch_controls.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "match/hud/hud_components.h"
#include "match/hud/hud_paths.h"
#include "tests/match/hud/hud_fixture.h"
#include "tests/match/hud/hud_sample.h"

namespace hudtest {
namespace {

using engine::input::EventType;
using engine::input::Input;
using engine::ui::RectTransform;

class HudBehaviourTest : public HudTest {
  protected:
    // A missing CanvasGroup gives -1, which no alpha check here accepts, so the test fails with a
    // message. The object itself must exist, since the result of At is used without a check.
    float AlphaOf(std::string_view path) const {
        auto* group = At(path)->GetComponent<engine::ui::CanvasGroup>();
        return group ? group->alpha : -1.0f;
    }
    // Rounds to whole frames of 1/60 s: 0.9 gives 54, and 0 runs no frame.
    static void Seconds(float s) { Frame(static_cast<int>(std::lround(s * 60.0f))); }
    // Brings the layout up to date before reading the bounds, so the point holds even if something
    // moved since the last frame. The tests use it directly as a touch position.
    Vector2 CentreOf(std::string_view path) const {
        engine::ui::Canvas::LayoutAll();
        auto* r = At(path)->GetComponent<RectTransform>();
        r->ApplyLayoutChain();
        return r->WorldBounds().center();
    }
};

TEST_F(HudBehaviourTest, OneShotEffectsReplayEachTimeTheyAreSwitchedOn) {
    struct Case {
        std::string_view path;
        float stillShownAt;  // seconds after the start: fully opaque still
        float goneAfter;     // seconds after the start: switched itself off
    };
    // Times count from the frame after switching on. The flashbang runs 54 frames, is checked,
    // then runs 150 more for the remaining 2.5 s and must be off.
    for (const Case& c : {Case{hud::kFlashbangFX, 0.9f, 3.4f}, Case{hud::kDamageUI, 0.5f, 1.4f},
                          Case{hud::kKillIconFX[2], 0.0f, 0.7f}}) {
        GameObject* go = At(c.path);
        // The second round starts from an effect that has switched itself off, so it shows that
        // the animation begins afresh and not at its end.
        for (int round = 0; round < 2; ++round) {
            // The game restarts an effect by switching it off and on.
            go->SetActive(false);
            go->SetActive(true);
            Frame();
            EXPECT_GT(AlphaOf(c.path), 0.8f) << c.path << " round " << round;
            Seconds(c.stillShownAt);
            if (c.stillShownAt > 0) {
                EXPECT_GT(AlphaOf(c.path), 0.85f) << c.path << " round " << round;
            }
            Seconds(c.goneAfter - c.stillShownAt);
            EXPECT_FALSE(go->activeSelf()) << c.path << " round " << round;
        }
    }
}

TEST_F(HudBehaviourTest, KillIconPopsInAndStays) {
    GameObject* kill = At(hud::kKillIcon);
    kill->SetActive(true);
    Frame();
    // One frame in, the icon is still oversized; a second later it must have settled at its normal
    // size and, unlike the effects above, stay switched on.
    EXPECT_GT(kill->transform()->localScale().x, 1.2f);
    Seconds(1.0f);
    EXPECT_TRUE(kill->activeSelf());
    EXPECT_NEAR(kill->transform()->localScale().x, 1.0f, 1e-3f);
    EXPECT_NEAR(AlphaOf(hud::kKillIcon), 1.0f, 1e-3f);
}

TEST_F(HudBehaviourTest, KillFeedRowsStackDownwardAndSkipHiddenOnes) {
    GameObject* content = At(hud::kKillRecordContent);
    GameObject* rows[3];
    for (int i = 0; i < 3; ++i) rows[i] = hudsample::Node(content, "Row", {0, 0}, {500, 50});
    rows[1]->SetActive(false);
    Frame();
    auto* first = rows[0]->GetComponent<RectTransform>();
    auto* third = rows[2]->GetComponent<RectTransform>();
    EXPECT_EQ(first->anchoredPosition(), Vector2(0, 0));
    // Rows are 50 high and the expected offset is 56, so the gap is 6. Had the hidden row kept its
    // place, the third would sit at -112.
    EXPECT_EQ(third->anchoredPosition(), Vector2(0, -56));
    // Right-aligned under the feed's top edge.
    EXPECT_EQ(first->anchorMin(), Vector2(1, 1));
    EXPECT_EQ(first->pivot(), Vector2(1, 1));

    // The kill-count row runs left to right, centred as a whole.
    GameObject* row = At(hud::kKillDisplay);
    GameObject* icons[3];
    for (int i = 0; i < 3; ++i) icons[i] = hudsample::Node(row, "Icon", {0, 0}, {48, 48});
    Frame();
    // Three icons of 48 with gaps of 4 take 152, so the row starts at -76; the third lies two
    // steps of 52 further, at 28.
    EXPECT_FLOAT_EQ(icons[0]->GetComponent<RectTransform>()->anchoredPosition().x, -76.0f);
    EXPECT_FLOAT_EQ(icons[2]->GetComponent<RectTransform>()->anchoredPosition().x, 28.0f);
}

TEST_F(HudBehaviourTest, StripSlotRisesWhenSelectedAndSettlesWhenNot) {
    auto slot = [&](int i) { return At(hud::kSelectStrip[i]); };
    auto light = [&](int i) { return slot(i)->transform()->Find("Light"); };
    // These names must match the animators' states letter for letter, the first one's ending
    // included.
    const char* selected[] = {"Select001_ture", "Select002_true", "Select003_true", "Select004_true"};
    const char* unselected[] = {"Select001_false", "Select002_false", "Select003_false", "Select004_false"};
    // Every slot takes its turn as the chosen one; from the second round on, the slot chosen
    // before must also have come back down.
    for (int chosen = 0; chosen < 4; ++chosen) {
        for (int i = 0; i < 4; ++i) {
            // As the weapon frame restarts each strip animator before it plays the state.
            slot(i)->SetActive(false);
            slot(i)->SetActive(true);
            slot(i)->GetComponent<engine::anim::Animator>()->Play(i == chosen ? selected[i] : unselected[i]);
        }
        Seconds(0.3f);
        for (int i = 0; i < 4; ++i) {
            float lift = slot(i)->transform()->localScale().x;
            float open = light(i)->localScale().x;
            if (i == chosen) {
                EXPECT_NEAR(lift, 1.12f, 1e-3f) << "slot " << i + 1;
                EXPECT_NEAR(open, 1.0f, 1e-3f) << "slot " << i + 1;
            } else {
                EXPECT_NEAR(lift, 1.0f, 1e-3f) << "slot " << i + 1 << " with " << chosen + 1 << " chosen";
                EXPECT_NEAR(open, 0.0f, 1e-3f) << "slot " << i + 1 << " with " << chosen + 1 << " chosen";
            }
        }
    }
}

TEST_F(HudBehaviourTest, HealthFlashBlinksAndLeavesNothingBehindWhenStopped) {
    GameObject* in = At(hud::kPlayerUIIn);
    engine::Transform* flash = in->transform()->Find("Flash");
    auto* animator = in->GetComponent<engine::anim::Animator>();
    EXPECT_FALSE(animator->enabled());
    EXPECT_EQ(flash->localScale().x, 0.0f);

    animator->set_enabled(true);
    // 72 frames are 1.2 s. More than 20 on either side of the half-scale mark means the flash
    // really alternates and is not just a flicker of a frame or two.
    int shown = 0, hidden = 0;
    for (int i = 0; i < 72; ++i) {
        Frame();
        (flash->localScale().x > 0.5f ? shown : hidden)++;
    }
    EXPECT_GT(shown, 20);
    EXPECT_GT(hidden, 20);

    // Stopped while the flash is showing: it goes back to rest.
    while (flash->localScale().x < 0.5f) Frame();
    // The wait above ends with the flash visible, so a scale of 0 one frame later comes from
    // stopping the animator and not from the blink's own dark phase.
    animator->set_enabled(false);
    Frame();
    EXPECT_EQ(flash->localScale().x, 0.0f);
}

TEST_F(HudBehaviourTest, TouchesReachTheLookPadTheFireButtonAndTheStick) {
    auto axis = [](const char* name) { return Input::GetAxis(name); };

    // A drag on the empty right half turns the view.
    Vector2 p{1450, 760};
    // Touch just pushes an event; a frame has to run before its effect can be read.
    Touch(EventType::TouchDown, 1, p);
    Frame();
    Touch(EventType::TouchMove, 1, {p.x + 40, p.y});
    Frame();
    EXPECT_GT(axis("Horizontal"), 0.0f);
    EXPECT_EQ(axis("Horizontal_Shot"), 0.0f);
    Touch(EventType::TouchUp, 1, {p.x + 40, p.y});
    Frame();

    // A finger on the fire button presses it and, dragged, aims.
    Vector2 fire = CentreOf(hud::kFireButton);
    auto* trigger = At(hud::kFireButton)->GetComponent<engine::touch::TouchButton>();
    Touch(EventType::TouchDown, 2, fire);
    Frame();
    EXPECT_TRUE(trigger->isPressed());
    Touch(EventType::TouchMove, 2, {fire.x - 30, fire.y + 10});
    Frame();
    // The drag goes 30 left and 10 along positive y, so the two aiming axes take opposite signs,
    // while the look axis below stays at 0: the button keeps the finger to itself.
    EXPECT_LT(axis("Horizontal_Shot"), 0.0f);
    EXPECT_GT(axis("Vertical_Shot"), 0.0f);
    EXPECT_EQ(axis("Horizontal"), 0.0f);
    Touch(EventType::TouchUp, 2, {fire.x - 30, fire.y + 10});
    Frame();
    EXPECT_FALSE(trigger->isPressed());

    // A finger right of the stick's centre steers right and leaves the look axes alone.
    Vector2 stick = CentreOf(hud::kMoveJoystck);
    auto* joystick = At(hud::kMoveJoystck)->GetComponent<engine::touch::Joystick>();
    Touch(EventType::TouchDown, 3, {stick.x + 100, stick.y});
    Frame();
    Touch(EventType::TouchMove, 3, {stick.x + 140, stick.y});
    Frame();
    // The finger is 140 from the centre and level with it, which is close to full deflection on x
    // and none on y.
    EXPECT_GT(joystick->axisX(), 0.9f);
    EXPECT_NEAR(joystick->axisY(), 0.0f, 1e-3f);
    EXPECT_EQ(axis("Horizontal"), 0.0f);
    EXPECT_EQ(axis("Vertical"), 0.0f);
}

TEST_F(HudBehaviourTest, ChosenOptionLooksBrighterThanTheOthers) {
    // The options mark the chosen button by making it not interactable.
    auto* right = At(hud::kRightHand)->GetComponent<engine::ui::Button>();
    auto* left = At(hud::kLeftHand)->GetComponent<engine::ui::Button>();
    At(hud::kOptionUI)->SetActive(true);
    right->set_interactable(false);
    Seconds(0.3f);
    auto* chosen = right->gameObject()->GetComponent<engine::ui::Image>();
    auto* other = left->gameObject()->GetComponent<engine::ui::Image>();
    EXPECT_GT(chosen->tint.r, other->tint.r + 0.2f);
    // Being not interactable must not fade the chosen button: it stays nearly opaque.
    EXPECT_GT(chosen->tint.a, 0.99f);
}

TEST_F(HudBehaviourTest, FrameRateLabelCounts) {
    Seconds(1.0f);
    // The fixture advances 1/60 s a frame, so a second of frames has to read 60 whatever the
    // machine's real speed.
    EXPECT_EQ(At(hud::kFPSLabel)->GetComponent<engine::ui::Text>()->text, "FPS 60");
}

TEST_F(HudBehaviourTest, AnnouncementBannerIsAHiddenRichText) {
    GameObject* banner = engine::Instantiate("HelpText");
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->activeSelf());
    auto* text = banner->GetComponent<engine::ui::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->richText);
    EXPECT_NE(banner->GetComponent<RectTransform>(), nullptr);
}

}  // namespace
}  // namespace hudtest
