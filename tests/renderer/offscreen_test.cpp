// Frames drawn off screen: the window's commands sent to a target of another size, and pixels read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gl_context.h"
#include "render_helpers.h"

namespace {

using rendertest::clearOf;
using rendertest::near;
using testsupport::GLContext;

// Follows three surfaces through one call: commands for the window must land in the picture,
// commands for a named target must stay there, and the real window must keep its old contents.
TEST(WindowTarget, TakesTheWindowsCommandsWhileOtherTargetsAndTheWindowKeepTheirOwn) {
    auto& renderer = GLContext::get().renderer();
    const rendertest::Target own = rendertest::makeTarget(renderer, rendo::TextureFormat::RGB8);
    const rendertest::Target picture = rendertest::makeTarget(renderer, rendo::TextureFormat::RGB8, 20, 10);
    const rendo::VertexArray triangle = rendertest::makeFullScreenTriangle(renderer);
    // These fractions of 255 are 51, 102 and 153, the colour the window is expected to show at the
    // end.
    renderer.clear(0.2f, 0.4f, 0.6f);
    renderer.render({clearOf(rendo::FrameBuffer())});

    // An empty frame buffer handle stands for the window, and the last argument says where such
    // commands go instead. The draw into the named target comes after the window's draw, so the
    // destination has to be settled command by command.
    renderer.render({clearOf(own.frameBuffer), clearOf(rendo::FrameBuffer()),
                     rendertest::makeDraw(rendertest::makePlaceProgram(renderer), triangle),
                     rendertest::makeDraw(rendertest::makeSolidProgram(renderer, 0.0f, 1.0f, 0.0f), triangle,
                                          own.frameBuffer)},
                    picture.frameBuffer);

    // The expected colours are worked out for 20 by 10, so a draw that kept the window's size
    // would not match.
    EXPECT_TRUE(rendertest::showsPlaceColours(picture.frameBuffer, 20, 10))
        << "the window's draw, at its size";
    EXPECT_TRUE(near(rendertest::readPixel(own.frameBuffer, 30, 30), {0, 255, 0, 255})) << "own target kept";
    EXPECT_TRUE(near(rendertest::readPixel(rendo::FrameBuffer(), 30, 30), {51, 102, 153, 255}))
        << "the window is neither cleared nor drawn";
}

// The rectangle is in pixels, counted from the bottom left corner. The name becomes part of the
// test's name, so it may hold only letters, digits and underscores.
struct ReadCase {
    const char* name;
    bool window;  // else a 5x3 target
    int x, y, width, height;
};

class GetPixels : public testing::TestWithParam<ReadCase> {};

// The picture gives pixels colours by their place, so each pixel read back tells whether it came
// from the right column and row.
TEST_P(GetPixels, GivesRgbaRowsWithoutPaddingBottomRowFirst) {
    auto& renderer = GLContext::get().renderer();
    const ReadCase read = GetParam();
    // The expected colours depend on the size of the whole surface, not on that of the rectangle
    // read.
    const int fullWidth = read.window ? GLContext::width : 5;
    const int fullHeight = read.window ? GLContext::height : 3;
    const rendo::FrameBuffer frameBuffer =
        read.window
            ? rendo::FrameBuffer()
            : rendertest::makeTarget(renderer, rendo::TextureFormat::RGB8, fullWidth, fullHeight).frameBuffer;
    renderer.render({clearOf(frameBuffer),
                     rendertest::makeDraw(rendertest::makePlaceProgram(renderer),
                                          rendertest::makeFullScreenTriangle(renderer), frameBuffer)});

    // One spare pixel after the rectangle shows that nothing is written past it.
    const std::size_t size = static_cast<std::size_t>(read.width) * read.height * 4;
    // For the 3 by 2 rectangle size is 24 and the vector holds 28 bytes; the last four must still
    // be 7 afterwards.
    std::vector<std::uint8_t> data(size + 4, 7);
    renderer.getPixels(frameBuffer, read.x, read.y, read.width, read.height, data.data());
    for (int row = 0; row < read.height; ++row) {
        for (int column = 0; column < read.width; ++column) {
            // Rows follow each other without a gap: at width 3, row 1 and column 2 give pixel 5,
            // which starts at byte 20. Row 0 is the lowest row of the rectangle.
            const std::uint8_t* pixel = &data[(static_cast<std::size_t>(row) * read.width + column) * 4];
            const int x = read.x + column;
            const int y = read.y + row;
            EXPECT_TRUE(near({pixel[0], pixel[1], pixel[2], pixel[3]},
                             rendertest::placeColour(x, y, fullWidth, fullHeight)))
                << "pixel " << x << "," << y;
            // An RGB8 target stores no alpha, and GL supplies full alpha when it is read as RGBA.
            EXPECT_EQ(pixel[3], 255) << "alpha of pixel " << x << "," << y;
        }
    }
    EXPECT_EQ(std::vector<std::uint8_t>(data.begin() + size, data.end()), std::vector<std::uint8_t>(4, 7));
}

// An odd width, so that three-byte rows would need padding where four-byte ones do not.
INSTANTIATE_TEST_SUITE_P(Rectangles, GetPixels,
                         testing::Values(ReadCase{"whole_target", false, 0, 0, 5, 3},
                                         ReadCase{"part_of_a_target", false, 1, 1, 3, 2},
                                         ReadCase{"part_of_the_window", true, 40, 10, 7, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two reads in flight from one target, as a capture keeps them: each buffer holds the target as it was when
// its read was given, in getPixels' layout, although the target was drawn over before either was taken out.
TEST(PixelBuffers, HoldTheTargetAsItWasWhenEachReadWasGiven) {
    auto& renderer = GLContext::get().renderer();
    constexpr int width = 7;
    constexpr int height = 5;
    // Four bytes per pixel give 7 * 5 * 4 = 140 bytes, the size of both pixel buffers and of the
    // vectors they are copied into.
    const std::size_t size = static_cast<std::size_t>(width) * height * 4;
    const rendertest::Target target =
        rendertest::makeTarget(renderer, rendo::TextureFormat::RGB8, width, height);
    const rendo::VertexArray triangle = rendertest::makeFullScreenTriangle(renderer);
    rendo::PixelBuffer first = renderer.createPixelBuffer(size);
    rendo::PixelBuffer second = renderer.createPixelBuffer(size);

    // Each draw after a clear: a new depth buffer holds anything, and the depth test must not keep an old
    // picture.
    renderer.render({clearOf(target.frameBuffer), rendertest::makeDraw(rendertest::makePlaceProgram(renderer),
                                                                       triangle, target.frameBuffer)});
    // This direct read is the reference for the first buffer, so it has to happen before the
    // target is drawn over.
    std::vector<std::uint8_t> direct(size);
    renderer.getPixels(target.frameBuffer, 0, 0, width, height, direct.data());
    // Given while the place picture is still in the target; the bytes are fetched into memory only
    // after two more draws.
    renderer.readPixels(target.frameBuffer, 0, 0, width, height, first);
    renderer.render({clearOf(target.frameBuffer),
                     rendertest::makeDraw(rendertest::makeSolidProgram(renderer, 0.0f, 0.0f, 1.0f), triangle,
                                          target.frameBuffer)});
    renderer.readPixels(target.frameBuffer, 0, 0, width, height, second);
    // Red is what a read carried out too late would return, so neither buffer may contain it.
    renderer.render({clearOf(target.frameBuffer),
                     rendertest::makeDraw(rendertest::makeSolidProgram(renderer, 1.0f, 0.0f, 0.0f), triangle,
                                          target.frameBuffer)});

    std::vector<std::uint8_t> placed(size);
    // This overload copies from a pixel buffer instead of a frame buffer, so the target's present
    // contents play no part.
    renderer.getPixels(first, size, placed.data());
    EXPECT_EQ(placed, direct) << "the same bytes as a direct read";
    // Pixel 6 is the last of the bottom row, at bytes 24 to 27.
    EXPECT_TRUE(near({placed[4 * 6], placed[4 * 6 + 1], placed[4 * 6 + 2], 255},
                     rendertest::placeColour(6, 0, width, height)))
        << "the place picture, bottom row first";
    std::vector<std::uint8_t> blue(size);
    renderer.getPixels(second, size, blue.data());
    // Each pixel is checked, so a buffer that mixes blue with the earlier or later picture fails
    // too.
    for (std::size_t pixel = 0; pixel < size; pixel += 4) {
        EXPECT_TRUE(near({blue[pixel], blue[pixel + 1], blue[pixel + 2], blue[pixel + 3]}, {0, 0, 255, 255}))
            << "pixel " << pixel / 4;
    }
    renderer.deletePixelBuffer(first);
    renderer.deletePixelBuffer(second);
    EXPECT_FALSE(first.isValid());
}

}  // namespace
