// The frame state built from queued device events.
#include <gtest/gtest.h>

#include "engine/input/input.h"

namespace {

using namespace engine::input;
using engine::Vector2;

TEST(InputStateTest, KeyEdgesLastOneFrameAndAQuickTapShowsBoth) {
    InputState s;
    s.Push(InputEvent::KeyEvent(KeyCode::W, true));
    s.ApplyFrame();
    EXPECT_TRUE(s.GetKey(KeyCode::W));
    EXPECT_TRUE(s.GetKeyDown(KeyCode::W));
    // The third argument marks a repeat: the key stays held but gets no new down edge.
    s.Push(InputEvent::KeyEvent(KeyCode::W, true, true));  // key repeat
    s.ApplyFrame();
    EXPECT_TRUE(s.GetKey(KeyCode::W));
    EXPECT_FALSE(s.GetKeyDown(KeyCode::W));

    s.Push(InputEvent::KeyEvent(KeyCode::R, true));
    s.Push(InputEvent::KeyEvent(KeyCode::R, false));
    s.ApplyFrame();
    EXPECT_TRUE(s.GetKeyDown(KeyCode::R));
    EXPECT_TRUE(s.GetKeyUp(KeyCode::R));
    // Press and release came within one frame, so both edges show although the key is not held at
    // its end.
    EXPECT_FALSE(s.GetKey(KeyCode::R));

    // Losing the window releases everything held, so nothing sticks.
    s.Push(InputEvent::LostFocus());
    s.ApplyFrame();
    EXPECT_FALSE(s.GetKey(KeyCode::W));
    EXPECT_TRUE(s.GetKeyUp(KeyCode::W));
}

TEST(InputStateTest, TouchesGoThroughTheirPhases) {
    InputState s;
    s.Push(InputEvent::Touch(EventType::TouchDown, 2, {100, 100}));
    s.ApplyFrame();
    ASSERT_EQ(s.touchCount(), 1);
    EXPECT_EQ(s.GetTouch(0).phase, TouchPhase::Began);
    s.Push(InputEvent::Touch(EventType::TouchMove, 2, {110, 95}));
    s.Push(InputEvent::Touch(EventType::TouchMove, 2, {120, 90}));
    s.ApplyFrame();
    EXPECT_EQ(s.GetTouch(0).phase, TouchPhase::Moved);
    // Moves within a frame add up: from (100, 100) to (120, 90) is (20, -10), not just the last
    // step.
    EXPECT_EQ(s.GetTouch(0).deltaPosition, (Vector2{20, -10}));
    s.ApplyFrame();
    EXPECT_EQ(s.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(s.GetTouch(0).deltaPosition, (Vector2{0, 0}));
    s.Push(InputEvent::TouchRelease(2));
    s.ApplyFrame();
    EXPECT_EQ(s.GetTouch(0).phase, TouchPhase::Ended);
    // The release carries no position, so the touch ends at its last known one. It stays in the
    // list for this one frame and is gone after the next ApplyFrame.
    EXPECT_EQ(s.GetTouch(0).position, (Vector2{120, 90}));
    s.ApplyFrame();
    EXPECT_EQ(s.touchCount(), 0);
}

TEST(InputStateTest, NamedAxesPreferWhatControlsPublish) {
    InputState s;
    s.Push(InputEvent::NamedAxis("Horizontal_Shot", 0.3f));
    s.Push(InputEvent::MouseMotionBy({4, -2}));
    s.ApplyFrame();
    EXPECT_FLOAT_EQ(s.GetAxis("Horizontal_Shot"), 0.3f);  // held until set again
    EXPECT_FLOAT_EQ(s.GetAxis("Mouse X"), 4.0f);
    s.PublishAxis("Horizontal_Shot", 2.0f);
    EXPECT_FLOAT_EQ(s.GetAxis("Horizontal_Shot"), 2.0f);
    s.ApplyFrame();
    // Nothing was published in this frame, so the axis falls back to the value the event set.
    EXPECT_FLOAT_EQ(s.GetAxis("Horizontal_Shot"), 0.3f);
    // Mouse motion counts only for the frame it arrived in, unlike a named axis.
    EXPECT_FLOAT_EQ(s.GetAxis("Mouse X"), 0.0f);
    s.PublishAxis("Horizontal_Shot", 0.5f);
    s.PublishAxis("Horizontal_Shot", 0.25f);
    // Values published in one frame are summed: 0.5 + 0.25 = 0.75, without the 2.0 from before.
    EXPECT_FLOAT_EQ(s.GetAxis("Horizontal_Shot"), 0.75f);  // a new frame's sum starts at zero

    // Publishing takes effect at once, with no ApplyFrame in between.
    s.PublishButton("FireButton", true);
    EXPECT_TRUE(s.GetButtonDown("FireButton"));
    s.ApplyFrame();
    // A published button must be published again each frame to stay held; the first frame without
    // it gives the up edge.
    s.PublishButton("FireButton", true);
    EXPECT_FALSE(s.GetButtonDown("FireButton"));
    s.ApplyFrame();
    EXPECT_TRUE(s.GetButtonUp("FireButton"));
    s.ApplyFrame();
    EXPECT_FALSE(s.GetButtonUp("FireButton"));
    s.PublishButton("FireButton", true);
    EXPECT_TRUE(s.GetButtonDown("FireButton"));
}

}  // namespace
