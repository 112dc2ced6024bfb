// The input and the interface follow engine::Screen in a headless run.
#include <gtest/gtest.h>

#include "engine/app/ui_view.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/install.h"
#include "engine/window/screen.h"

namespace {

using namespace engine;

TEST(ScreenSyncTest, CursorLockAndScreenSizeAgreeWhicheverSideSetsThem) {
    Engine::Reset();
    ui::Install();
    app::SyncWithScreen();
    Screen::SetHeadlessSize(1000, 500);
    // The new size reaches the interface when a frame runs, so the frame has to come before the
    // checks.
    Engine::Get().Frame(1.0f / 60.0f);
    EXPECT_EQ(ui::ScreenWidth(), 1000);
    EXPECT_EQ(ui::ScreenHeight(), 500);

    Input::SetCursorLocked(true);
    // A lock set through Input shows on Screen at once; one set through Screen is checked on Input
    // after a frame.
    EXPECT_TRUE(Screen::cursorLocked());
    Engine::Get().Frame(1.0f / 60.0f);
    EXPECT_TRUE(Input::cursorLocked());
    Screen::SetCursorLocked(false);
    Engine::Get().Frame(1.0f / 60.0f);
    EXPECT_FALSE(Input::cursorLocked());
    Engine::Reset();
    // Puts the shared screen size back for the tests that follow.
    Screen::SetHeadlessSize(1280, 720);
}

}  // namespace
