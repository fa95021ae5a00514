// The render scale: at 1 every scene's frame is the picture the show drew before render scales, targets
// freed and warm-up draws existed, to the byte (checked against checksums of those pictures, kept in
// frame_checksums.txt beside this file), drawn in full and drawing only what is seen alike; at 0.5 the
// half-size picture still covers the whole window; at 1.5 and 2 (set QUILLFEN_TEST_PICTURES to a folder to
// keep the frames), averaged down, the picture is the full-size one but for its edges.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gl_context.h"
#include "packfile.h"
#include "scene_table.h"
#include "scene_test_support.h"
#include "snapshot.h"

namespace {

constexpr std::pair<int, int> windowSize{320, 180};

// FNV-1a over the picture's bytes, as 16 hex digits.
std::string checksum(const testsupport::Image& image) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const std::uint8_t byte : image.rgba) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    std::ostringstream text;
    text << std::hex << hash;
    return text.str();
}

// "name checksum" lines.
std::map<std::string, std::string> storedChecksums() {
    std::map<std::string, std::string> stored;
    std::ifstream file(FRAME_CHECKSUMS);
    std::string name;
    std::string sum;
    while (file >> name >> sum) {
        stored[name] = sum;
    }
    return stored;
}

// One frame of the scene of `row` in the middle of its first span of the fixture show, at `scale` times a
// window of windowSize, drawn in `style`.
testsupport::Image frameOf(const SceneRow& row, double scale,
                           sceno::FrameStyle style = sceno::FrameStyle::SeenPixels) {
    auto& renderer = testsupport::GLContext::get().renderer();
    const pack::Packfile pack("assets/assets.pack");
    const orvo::SyncDevice sync("assets/sync");
    BuiltScene built = row.build({renderer, pack, sync, sceno::scaledResolution(windowSize, scale), style});
    const std::vector<SceneSpan> spans = findSceneSpans(sync, sync.getTrack("scene"), row.code);
    EXPECT_FALSE(spans.empty());
    const double seconds = spans.empty() ? 0.0 : (spans[0].start + spans[0].end) / 2.0;
    // As the show's runtime does: a no-op at 1 and below, a downsample to the window above.
    built.scene().setOutputResolution(renderer, windowSize);
    built.update(renderer, seconds, sync);
    testsupport::FrameCapture capture(renderer, windowSize, scale);
    testsupport::SnapshotSettings settings;
    settings.time = seconds;
    if (const char* folder = std::getenv("QUILLFEN_TEST_PICTURES")) {
        settings.pngPath =
            std::string(folder) + "/" + std::string(row.name) + "-" + std::to_string(scale) + ".png";
    }
    return capture.capture(built.scene(), settings);
}

TEST(RenderScale, AtOneEverySceneDrawsThePictureItDrewBefore) {
    scenetest::enterAssetsFolder();
    const std::map<std::string, std::string> stored = storedChecksums();
    for (const SceneRow& row : sceneTable()) {
        const std::string name(row.name);
        const auto found = stored.find(name);
        for (const auto& [style, styleName] : {std::pair{sceno::FrameStyle::Complete, "complete"},
                                               std::pair{sceno::FrameStyle::SeenPixels, "seen pixels"}}) {
            const std::string actual = checksum(frameOf(row, 1.0, style));
            if (found == stored.end()) {
                ADD_FAILURE() << "no checksum for " << name << " (this frame's: " << actual << ")";
                continue;
            }
            EXPECT_EQ(actual, found->second) << name << ", " << styleName;
        }
    }
}

// The mean of each colour channel over a block of the picture.
std::array<double, 3> blockMean(const testsupport::Image& image, int x0, int y0, int size) {
    std::array<double, 3> sum{};
    for (int y = y0; y < y0 + size; ++y) {
        for (int x = x0; x < x0 + size; ++x) {
            const testsupport::Pixel pixel = image.at(x, y);
            sum[0] += pixel.r;
            sum[1] += pixel.g;
            sum[2] += pixel.b;
        }
    }
    for (double& channel : sum) {
        channel /= size * size;
    }
    return sum;
}

TEST(RenderScale, AtHalfScaleThePictureFillsTheWindow) {
    scenetest::enterAssetsFolder();
    constexpr int block = 20;
    for (const SceneRow& row : sceneTable()) {
        SCOPED_TRACE(std::string(row.name));
        const testsupport::Image full = frameOf(row, 1.0);
        const testsupport::Image half = frameOf(row, 0.5);
        ASSERT_EQ(half.width, windowSize.first);
        ASSERT_EQ(half.height, windowSize.second);
        // Block by block, the half-size picture stretched over the window looks like the full-size one: a
        // picture left in a corner, or bars at other rows, would differ by far more than the detail lost to
        // the lower resolution (fine text shifts a block's mean by up to some 16 levels).
        int differing = 0;
        std::string first;
        for (int y = 0; y + block <= windowSize.second; y += block) {
            for (int x = 0; x + block <= windowSize.first; x += block) {
                const auto expected = blockMean(full, x, y, block);
                const auto actual = blockMean(half, x, y, block);
                for (int channel = 0; channel < 3; ++channel) {
                    if (std::abs(actual[channel] - expected[channel]) > 32.0) {
                        if (differing++ == 0) {
                            first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
                        }
                        break;
                    }
                }
            }
        }
        EXPECT_EQ(differing, 0) << "blocks unlike the full-size picture, the first at " << first;
    }
}

TEST(RenderScale, AboveOneEveryScenesPictureIsTheFullSizeOneWithSofterEdges) {
    scenetest::enterAssetsFolder();
    constexpr int block = 20;
    for (const SceneRow& row : sceneTable()) {
        const testsupport::Image full = frameOf(row, 1.0);
        for (const double scale : {1.5, 2.0}) {
            SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(scale));
            const testsupport::Image large = frameOf(row, scale);
            ASSERT_EQ(large.width, windowSize.first);
            ASSERT_EQ(large.height, windowSize.second);
            // Averaged down, the picture is the one drawn at the window's size but for its edges and fine
            // detail: no block's mean moves far (a picture in a corner, or its bars at other rows, would).
            // Detail at the pixel's own size moves most: the People's checkered sofa, which a pixel of the
            // window's size samples at one point, comes out some 20 levels brighter, averaged in linear
            // light, as the eye would see it.
            int differing = 0;
            for (int y = 0; y + block <= windowSize.second; y += block) {
                for (int x = 0; x + block <= windowSize.first; x += block) {
                    const auto expected = blockMean(full, x, y, block);
                    const auto actual = blockMean(large, x, y, block);
                    for (int channel = 0; channel < 3; ++channel) {
                        if (std::abs(actual[channel] - expected[channel]) > 32.0) {
                            ++differing;
                            ADD_FAILURE() << "block at " << x << "," << y << " channel " << channel << ": "
                                          << actual[channel] << " against " << expected[channel];
                            break;
                        }
                    }
                }
            }
            EXPECT_EQ(differing, 0) << "blocks unlike the picture drawn at the window's size";
            EXPECT_NE(large.rgba, full.rgba) << "the edges are drawn again, finer";
        }
    }
}

}  // namespace
