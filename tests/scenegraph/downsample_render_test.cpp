// A scene drawn larger than its output and averaged down to it (Scene::setOutputResolution), rendered for
// real and read back: the exact linear-light mean of each 2x2 box at twice the size, and a hard edge that
// gains the levels in between, which at the output's own size it never has.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "gl_context.h"
#include "image.h"
#include "sceno.h"
#include "snapshot.h"

namespace {

using testsupport::GLContext;
using testsupport::Image;

// The level a window pixel shows for source levels averaged in linear light, as the downsample computes it.
int linearMean(const std::array<int, 4>& levels) {
    double sum = 0.0;
    for (const int level : levels) {
        sum += std::pow(level / 255.0, 2.2);
    }
    return static_cast<int>(std::lround(255.0 * std::pow(sum / 4.0, 1.0 / 2.2)));
}

// A chain of one pass that paints the picture itself (its output is the chain's, gamma encoded as the
// show's last pass writes), drawn at `scale` times `output` and read back at `output`.
Image drawnAt(const char* paint, std::pair<int, int> output, double scale) {
    auto& renderer = GLContext::get().renderer();
    sceno::Scene scene;
    scene.init(renderer, sceno::scaledResolution(output, scale));
    scene.resetPostPasses(renderer);
    scene.addPostPass(renderer, paint, {});
    scene.setFrameStyle(renderer, sceno::FrameStyle::SeenPixels);
    scene.setOutputResolution(renderer, output);
    EXPECT_EQ(scene.getDownsampleResolution().has_value(), scale > 1.0);
    testsupport::FrameCapture capture(renderer, output, scale);
    const Image image = capture.capture(scene);
    scene.deleteGpuObjects(renderer);
    return image;
}

// Each 2x2 box of source pixels holds one level per corner, per channel: red a checker of black and white,
// green one grey throughout, blue four different levels.
constexpr const char* boxPattern = R"glsl(#version 450
uniform sampler2D fbo;
out vec4 outputColor;
const ivec3 levels[4] = ivec3[4](ivec3(0, 128, 0), ivec3(255, 128, 64), ivec3(0, 128, 128), ivec3(255, 128, 255));
void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy);
    outputColor = vec4(vec3(levels[(pixel.x & 1) + 2 * (pixel.y & 1)]) / 255.0, 1.0);
}
)glsl";

TEST(Downsample, AtTwiceTheSizeEachPixelIsTheLinearMeanOfItsTwoByTwoBox) {
    const Image image = drawnAt(boxPattern, {16, 8}, 2.0);
    const int red = linearMean({0, 255, 0, 255});        // 186: half the light, not half the code
    const int green = linearMean({128, 128, 128, 128});  // the grey itself
    const int blue = linearMean({0, 64, 128, 255});
    EXPECT_EQ(red, 186);
    EXPECT_EQ(green, 128);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const testsupport::Pixel pixel = image.at(x, y);
            ASSERT_EQ(pixel.r, red) << x << "," << y;
            ASSERT_EQ(pixel.g, green) << x << "," << y;
            ASSERT_EQ(pixel.b, blue) << x << "," << y;
        }
    }
}

// White above a line across the picture, black below, in the picture's own coordinates: the same edge at
// every scale.
constexpr const char* diagonalEdge = R"glsl(#version 450
uniform sampler2D fbo;
in vec2 texcoord;
out vec4 outputColor;
void main() {
    outputColor = vec4(vec3(texcoord.y > 0.25 + 0.5 * texcoord.x ? 1.0 : 0.0), 1.0);
}
)glsl";

TEST(Downsample, AHardDiagonalEdgeGainsTheLevelsBetweenAboveScaleOne) {
    constexpr std::pair<int, int> output{64, 36};
    double lightAtOne = 0.0;
    for (const double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const Image image = drawnAt(diagonalEdge, output, scale);
        std::set<int> between;
        double light = 0.0;
        for (int row = 0; row < output.second; ++row) {
            // The GL's rows count from the bottom; the picture's from the top.
            const double y = output.second - 1 - row + 0.5;
            for (int x = 0; x < output.first; ++x) {
                const int level = image.at(x, row).r;
                light += std::pow(level / 255.0, 2.2);
                const double edge = (0.25 + 0.5 * (x + 0.5) / output.first) * output.second;
                if (std::abs(y - edge) > 1.5) {
                    // Away from the edge every box is all white or all black.
                    ASSERT_EQ(level, y > edge ? 255 : 0) << x << "," << row;
                } else if (level != 0 && level != 255) {
                    between.insert(level);
                }
            }
        }
        if (scale == 1.0) {
            EXPECT_TRUE(between.empty()) << between.size() << " levels between black and white";
            lightAtOne = light;
        } else if (scale == 2.0) {
            // A 2x2 box over a hard edge holds one, two or three white pixels of four.
            const std::set<int> quarters = {linearMean({255, 0, 0, 0}), linearMean({255, 255, 0, 0}),
                                            linearMean({255, 255, 255, 0})};
            EXPECT_EQ(between, quarters);
            EXPECT_NEAR(light, lightAtOne, 8.0);
        } else {
            // A footprint of 1.5 pixels covers parts of up to nine, in many proportions.
            EXPECT_GE(between.size(), 6u) << "levels between black and white along the edge";
            // The same area lit, to a few pixels' worth.
            EXPECT_NEAR(light, lightAtOne, 8.0);
        }
    }
}

}  // namespace
