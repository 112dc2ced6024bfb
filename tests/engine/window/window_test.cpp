// The SDL window under a real display (Xvfb in CI).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/window/screen.h"
#include "engine/window/window.h"

namespace {

using namespace engine;

// Opens a real 320 x 200 window for a test and checks the link between Window, Screen, the engine
// and SDL's event queue. Events are pushed into SDL's queue and take effect once PumpEvents hands
// them on. Window and Engine keep process-wide state, so SetUp resets the engine before opening,
// and TearDown closes the window before resetting the engine again. The last test stands outside
// the fixture because it needs an environment where no window can open.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::Reset();
        WindowOptions o;
        o.width = 320;
        o.height = 200;
        o.targetFrameRate = 0;
        std::string error;
        window = Window::Open(o, error);
        // A fatal failure here skips the test body, so the tests can use window without a null
        // check.
        ASSERT_TRUE(window) << error;
    }
    void TearDown() override {
        window.reset();
        Engine::Reset();
    }
    static void PushUser(int code) {
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        e.user.code = code;
        // SDL copies the event into its queue, so the local may go out of scope.
        SDL_PushEvent(&e);
    }
    std::unique_ptr<Window> window;
};

TEST_F(WindowTest, OpensACoreContextAndOnlyOneWindow) {
    EXPECT_EQ(Window::Current(), window.get());
    // A GLES context passes from 30 on, any other context needs 33.
    EXPECT_TRUE(window->glVersion() >= 33 || (window->isGLES() && window->glVersion() >= 30));
    EXPECT_EQ(window->drawableWidth(), 320);
    EXPECT_EQ(Screen::width(), 320);
    std::string error;
    // The first window is still held by the fixture, so this call must fail and fill in the error.
    EXPECT_FALSE(Window::Open({}, error));
    EXPECT_EQ(error, "a window is already open");
}

TEST_F(WindowTest, ListenersGetEveryEventInOrderUntilRemoved) {
    std::vector<int> seen;
    int first = window->AddEventListener([&](const SDL_Event& e) {
        if (e.type == SDL_USEREVENT) seen.push_back(e.user.code);
    });
    window->AddEventListener([&](const SDL_Event& e) {
        if (e.type == SDL_USEREVENT) seen.push_back(100 + e.user.code);
    });
    PushUser(1);
    PushUser(2);
    EXPECT_TRUE(window->PumpEvents());
    // Both listeners get event 1 before either gets event 2, in the order they were added.
    EXPECT_EQ(seen, (std::vector<int>{1, 101, 2, 102}));
    window->RemoveEventListener(first);
    seen.clear();
    PushUser(3);
    window->PumpEvents();
    EXPECT_EQ(seen, (std::vector<int>{103}));
}

TEST_F(WindowTest, QuitEventStopsThePumpAndTheEngine) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_FALSE(window->PumpEvents());
    EXPECT_TRUE(window->quitRequested());
    EXPECT_TRUE(Engine::Get().quitRequested());
}

TEST_F(WindowTest, WindowedResolutionResizesAndTheScreenFollows) {
    window->SetResolution(400, 240, false);
    // The display may apply the new size late, so the loop pumps up to 20 times with 10 ms
    // between, and ends early once the width is right.
    for (int i = 0; i < 20 && window->drawableWidth() != 400; ++i) {
        SDL_Delay(10);
        window->PumpEvents();
    }
    EXPECT_EQ(window->drawableWidth(), 400);
    EXPECT_EQ(window->drawableHeight(), 240);
    EXPECT_EQ(Screen::width(), 400);
    EXPECT_EQ(Screen::height(), 240);
}

TEST_F(WindowTest, ScreenRequestsReachTheWindow) {
    Screen::SetTargetFrameRate(45);
    EXPECT_EQ(window->targetFrameRate(), 45);
    window->StartTextInput();
    EXPECT_TRUE(window->textInputActive());
    window->StopTextInput();
    EXPECT_FALSE(window->textInputActive());
}

// Unsets an environment variable for the life of the object.
class Unset {
  public:
    explicit Unset(const char* name) : name_(name) {
        // The value is copied into a string, because the pointer from getenv need not survive
        // unsetenv.
        if (const char* v = std::getenv(name)) old_ = v;
        unsetenv(name);
    }
    ~Unset() {
        // A variable that was not set before stays unset; one that was set but empty comes back
        // empty.
        if (old_) setenv(name_, old_->c_str(), 1);
    }

  private:
    // Holds the pointer alone, so the name must outlive the object; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(WindowWithoutDisplay, SaysSoInsteadOfDrawingNowhere) {
    // All three must go, as any one of them could still lead SDL to a video driver. They come back
    // when the test ends.
    Unset display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
    std::string error;
    EXPECT_EQ(Window::Open({}, error), nullptr);
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
}

}  // namespace
