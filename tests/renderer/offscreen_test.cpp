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

TEST(WindowTarget, TakesTheWindowsCommandsWhileOtherTargetsAndTheWindowKeepTheirOwn) {
    auto& renderer = GLContext::get().renderer();
    const rendertest::Target own = rendertest::makeTarget(renderer, rendo::TextureFormat::RGB8);
    const rendertest::Target picture = rendertest::makeTarget(renderer, rendo::TextureFormat::RGB8, 20, 10);
    const rendo::VertexArray triangle = rendertest::makeFullScreenTriangle(renderer);
    renderer.clear(0.2f, 0.4f, 0.6f);
    renderer.render({clearOf(rendo::FrameBuffer())});

    renderer.render({clearOf(own.frameBuffer), clearOf(rendo::FrameBuffer()),
                     rendertest::makeDraw(rendertest::makePlaceProgram(renderer), triangle),
                     rendertest::makeDraw(rendertest::makeSolidProgram(renderer, 0.0f, 1.0f, 0.0f), triangle,
                                          own.frameBuffer)},
                    picture.frameBuffer);

    EXPECT_TRUE(rendertest::showsPlaceColours(picture.frameBuffer, 20, 10))
        << "the window's draw, at its size";
    EXPECT_TRUE(near(rendertest::readPixel(own.frameBuffer, 30, 30), {0, 255, 0, 255})) << "own target kept";
    EXPECT_TRUE(near(rendertest::readPixel(rendo::FrameBuffer(), 30, 30), {51, 102, 153, 255}))
        << "the window is neither cleared nor drawn";
}

struct ReadCase {
    const char* name;
    bool window;  // else a 5x3 target
    int x, y, width, height;
};

class GetPixels : public testing::TestWithParam<ReadCase> {};

TEST_P(GetPixels, GivesRgbaRowsWithoutPaddingBottomRowFirst) {
    auto& renderer = GLContext::get().renderer();
    const ReadCase read = GetParam();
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
    std::vector<std::uint8_t> data(size + 4, 7);
    renderer.getPixels(frameBuffer, read.x, read.y, read.width, read.height, data.data());
    for (int row = 0; row < read.height; ++row) {
        for (int column = 0; column < read.width; ++column) {
            const std::uint8_t* pixel = &data[(static_cast<std::size_t>(row) * read.width + column) * 4];
            const int x = read.x + column;
            const int y = read.y + row;
            EXPECT_TRUE(near({pixel[0], pixel[1], pixel[2], pixel[3]},
                             rendertest::placeColour(x, y, fullWidth, fullHeight)))
                << "pixel " << x << "," << y;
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

}  // namespace
