// The display on SDL's offscreen (EGL) driver: every test makes and destroys its own SDL state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "display.h"
#include "exception.h"

namespace {

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
};

TEST_F(DisplayTest, WindowedDisplayReportsItsSizeAndShutsSdlDown) {
    {
        orvo::Display display({1280, 720}, false, true, true);
        EXPECT_EQ(display.getResolution(), std::make_pair(1280, 720));
        ASSERT_NE(display.getContext(), nullptr);
        display.getContext()->clear(0.01f, 0.01f, 0.01f);
        display.Swap();
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(DisplayTest, FullscreenDisplayTakesTheDesktopSize) {
    orvo::Display display(orvo::showWindowSize, true, true, true);
    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
    EXPECT_EQ(display.getResolution(), std::make_pair(desktop.w, desktop.h));
}

TEST_F(DisplayTest, FailedWindowCreationShutsSdlDown) {
    // A GL library that cannot be loaded makes SDL refuse to create any OpenGL window.
    setenv("SDL_OPENGL_LIBRARY", "/nonexistent/libGL.so", 1);
    setenv("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so", 1);
    try {
        orvo::Display display({1280, 720}, false, true, true);
        ADD_FAILURE() << "a display was made without a GL library";
    } catch (const orvo::Exception& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("Failed to create window: ", 0), 0u) << message;
        EXPECT_GT(message.size(), std::string("Failed to create window: ").size()) << "SDL's text";
    }
    unsetenv("SDL_OPENGL_LIBRARY");
    unsetenv("SDL_VIDEO_EGL_DRIVER");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace
