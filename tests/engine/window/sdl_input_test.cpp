// SDL events turned into input events (no window needed: the events are built by hand).
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/input.h"
#include "engine/window/sdl_input.h"

namespace {

using namespace engine;
using namespace engine::input;

// Feeds hand-built SDL events through FeedSdlEvent and checks what Input reports. The order
// matters: events go in first, ApplyFrame makes them the current frame, and the queries come last.
// Input::state() is shared by the whole process, so it is reset before and after a test. The
// viewport has two pixels per window unit, which shows up in the expected positions.
class SdlInputTest : public ::testing::Test {
  protected:
    void SetUp() override { Input::state().Reset(); }
    void TearDown() override { Input::state().Reset(); }
    SdlViewport viewport{1280, 720, 2560, 1440};  // a high-DPI window
};

TEST_F(SdlInputTest, KeysByPositionAndMouseInPixelsWithYUp) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_W;
    EXPECT_TRUE(FeedSdlEvent(e, viewport));
    e.key.keysym.scancode = SDL_SCANCODE_LCTRL;
    FeedSdlEvent(e, viewport);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 20;
    FeedSdlEvent(e, viewport);
    Input::state().ApplyFrame();
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    EXPECT_TRUE(Input::GetKey(KeyCode::LeftControl));
    // x is 100 * 2 = 200; y is 20 * 2 = 40 pixels from the top, so 1400 from the bottom.
    EXPECT_EQ(Input::mousePosition(), (engine::Vector2{200, 1440 - 40}));
}

TEST_F(SdlInputTest, FingersGetSmallIdsAndTouchMiceAreIgnored) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 987654321;
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.75f;
    FeedSdlEvent(e, viewport);
    // The raw ids are neither small nor in order; the expected ids 0 and 1 follow the order of
    // arrival.
    e.tfinger.fingerId = 55;
    FeedSdlEvent(e, viewport);
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.which = SDL_TOUCH_MOUSEID;
    m.button.button = SDL_BUTTON_LEFT;
    EXPECT_FALSE(FeedSdlEvent(m, viewport));
    Input::state().ApplyFrame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    // Finger coordinates are fractions: 0.25 * 2560 = 640 and (1 - 0.75) * 1440 = 360.
    EXPECT_EQ(Input::GetTouch(0).position, (engine::Vector2{640, 360}));
    EXPECT_FALSE(Input::GetMouseButton(kMouseLeft));
}

TEST_F(SdlInputTest, GamepadSticksPointUp) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    e.caxis.value = -32768;  // pushed away from the player
    FeedSdlEvent(e, viewport);
    Input::state().ApplyFrame();
    // SDL's vertical axis grows downwards, so the sign flips, and the lowest raw value must give
    // exactly 1.
    EXPECT_FLOAT_EQ(Input::state().GetGamepadAxis(GamepadAxis::LeftY), 1.0f);
}

}  // namespace
