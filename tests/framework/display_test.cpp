// The display on SDL's offscreen (EGL) driver: every test makes and destroys its own SDL state.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "display.h"
#include "exception.h"
#include "gl-wrapper.h"

namespace {

class DisplayTest : public ::testing::Test {
  protected:
    // The last argument 0 keeps a driver already named in the environment, so a run can choose
    // another one from outside.
    void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
    // Every display here borrows this wrapper by reference; as a fixture member it outlives the
    // displays, which are locals of the test bodies.
    rendo::GLWrapper gl;
};

TEST_F(DisplayTest, WindowedDisplayReportsItsSizeThroughTheInterfaceAndShutsSdlDown) {
    const struct {
        const char* label;
        std::function<std::unique_ptr<orvo::Display>(rendo::GLInterface&)> make;
        std::pair<int, int> size;
    } cases[] = {
        {"named",
         [](rendo::GLInterface& gl) {
             return std::make_unique<orvo::Display>(gl, "720p", false, true, true);
         },
         {1280, 720}},
        {"sized",
         [](rendo::GLInterface& gl) {
             return std::make_unique<orvo::Display>(gl, std::pair{640, 360}, false, true, true);
         },
         {640, 360}},
    };
    for (const auto& c : cases) {
        {
            // The inner block ends the display's life before the check after it, which needs SDL's
            // video already shut down.
            const std::unique_ptr<orvo::Display> made = c.make(gl);
            orvo::DisplayInterface& display = *made;
            EXPECT_EQ(display.getResolution(), c.size) << c.label;
            // An ASSERT, since the next line dereferences the context; returning early still
            // destroys the display through its unique_ptr.
            ASSERT_NE(made->getContext(), nullptr) << c.label;
            made->getContext()->clear(0.01f, 0.01f, 0.01f);
            display.Swap();
            EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << c.label;
        }
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << c.label;
    }
}

TEST_F(DisplayTest, UnknownResolutionThrowsBeforeSdlIsTouched) {
    try {
        // The name differs from a known one only in the case of its last letter, so this also pins
        // that names are matched case-sensitively.
        orvo::Display display(gl, "1080P", true, true, true);
        ADD_FAILURE() << "a display was made for an unknown resolution";
    } catch (const orvo::Exception& error) {
        EXPECT_STREQ(error.what(), "Unknown resolution string: 1080P");
    }
    // A zero argument asks for the mask of all initialised subsystems, so this covers more than
    // video alone.
    EXPECT_EQ(SDL_WasInit(0), 0u);
}

TEST_F(DisplayTest, VideoThatCannotStartThrowsSdlsReasonRightAfterTheFixedText) {
    // The 1 is needed to overwrite the value SetUp has already put there.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    try {
        orvo::Display display(gl, "720p", false, true, true);
        ADD_FAILURE() << "a display was made on a video driver that does not exist";
    } catch (const orvo::Exception& error) {
        // Read only after the constructor has thrown, so SDL's error text must survive the
        // display's own clean-up. The comparison below also fixes that no separator stands between
        // the two texts.
        const std::string reason = SDL_GetError();
        EXPECT_FALSE(reason.empty());
        EXPECT_EQ(std::string(error.what()), "SDL_Init failed" + reason);
    }
    // The environment belongs to the whole process and SetUp does not overwrite, so a bad name
    // left here would break the tests that run after this one.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_F(DisplayTest, FullscreenDisplayTakesTheDesktopSize) {
    orvo::Display display(gl, "1080p", true, true, true);
    SDL_DisplayMode desktop;
    // SDL answers this only while video is initialised, so the display must still be alive here.
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0) << SDL_GetError();
    EXPECT_EQ(display.getResolution(), std::make_pair(desktop.w, desktop.h));
}

TEST_F(DisplayTest, FailedWindowCreationShutsSdlDown) {
    // A GL library that cannot be loaded makes SDL refuse to create any OpenGL window.
    setenv("SDL_OPENGL_LIBRARY", "/nonexistent/libGL.so", 1);
    setenv("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so", 1);
    try {
        orvo::Display display(gl, "720p", false, true, true);
        ADD_FAILURE() << "a display was made without a GL library";
    } catch (const orvo::Exception& error) {
        const std::string message = error.what();
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. SDL's own wording varies, so the next check asks only that some text
        // follows.
        EXPECT_EQ(message.rfind("Failed to create window: ", 0), 0u) << message;
        EXPECT_GT(message.size(), std::string("Failed to create window: ").size()) << "SDL's text";
    }
    // Removed again so that later tests in the same process can load the real GL libraries.
    unsetenv("SDL_OPENGL_LIBRARY");
    unsetenv("SDL_VIDEO_EGL_DRIVER");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

}  // namespace
