// The off-screen GL context: which video driver it takes, the size of its hidden drawable, and SDL shut down
// after it, whether it was made or failed half-way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "exception.h"
#include "offscreen_context.h"

namespace {

TEST(OffscreenContext, TakesSdlsOffscreenDriverAndADrawableOfTheAskedSize) {
    unsetenv("SDL_VIDEODRIVER");
    {
        orvo::OffscreenContext context({.width = 40, .height = 24});
        EXPECT_EQ(std::string(SDL_GetCurrentVideoDriver()), "offscreen");
        EXPECT_EQ(context.getResolution(), std::make_pair(40, 24));
        context.getRenderer().clear(0.01f, 0.01f, 0.01f);
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(OffscreenContext, VideoDriverOfTheEnvironmentWinsAndItsFailureShutsSdlDown) {
    // SDL's dummy driver has no OpenGL, so the window cannot be made.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    try {
        orvo::OffscreenContext context;
        ADD_FAILURE() << "a GL window was made on the dummy driver";
    } catch (const orvo::Exception& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind("Failed to create window: ", 0), 0u) << message;
        EXPECT_GT(message.size(), std::string("Failed to create window: ").size()) << "SDL's text";
    }
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace
