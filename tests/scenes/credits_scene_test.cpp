/*
 * Checks the title picture of the credits scene against the image in the pack, decoded on the CPU,
 * then checks that time and updates leave the frame alone. The fixture picks the working folder
 * before a test opens the pack by its relative path. The colour test samples a sparse grid and
 * lets uniformAround drop the points where filtering would mix colours.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "credits_scene.h"
#include "dxt1_image.h"
#include "scene_test_support.h"
#include "snapshot.h"

namespace {

using testsupport::GLContext;

class CreditsSceneTest : public ::testing::Test {
  protected:
    void SetUp() override { scenetest::enterAssetsFolder(); }
};

// The colour of the title image around texel (u, v) when the texels within two of it agree, so that filtering
// cannot blur the expectation; false near edges of the pattern.
bool uniformAround(const testsupport::Image& image, int u, int v, testsupport::Pixel& colour) {
    // Written before the check, so the caller's colour is changed even when the result is false.
    colour = image.at(u, v);
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            // At the image's border the window folds back onto the edge texels instead of reading
            // outside.
            const int x = std::clamp(u + dx, 0, image.width - 1);
            const int y = std::clamp(v + dy, 0, image.height - 1);
            const auto other = image.at(x, y);
            if (!testsupport::near(other, colour, 2)) {
                return false;
            }
        }
    }
    return true;
}

TEST_F(CreditsSceneTest, TitleFillsTheDrawableUprightWithItsOwnColours) {
    auto& renderer = GLContext::get().renderer();
    pack::Packfile pack("assets/assets.pack");
    const auto title = testsupport::decodeDxt1(pack.getFile("title.dds", true), 3840, 2160);

    // 16:9 shows the image at a twelfth of its size; 4:3 squeezes it, still filling the whole area.
    for (const auto& size : {std::pair{320, 180}, std::pair{240, 180}}) {
        CreditsScene credits(renderer, pack, size);
        testsupport::SnapshotSettings settings;
        settings.time = 1.0;
        settings.pngPath =
            "credits-" + std::to_string(size.first) + "x" + std::to_string(size.second) + ".png";
        const auto picture = testsupport::snapshot(renderer, credits.scene, settings);
        int compared = 0;
        for (int y = 2; y < size.second; y += 7) {
            for (int x = 2; x < size.first; x += 7) {
                // Pixel centre to texel: x = 2 gives 2.5 * 12 = 30 at width 320, and 2.5 * 16 = 40
                // at width 240.
                const int u = static_cast<int>((x + 0.5) * 3840 / size.first);
                const int v = static_cast<int>((y + 0.5) * 2160 / size.second);
                testsupport::Pixel expected{};
                if (!uniformAround(title, u, v, expected)) {
                    continue;
                }
                const auto shown = picture.at(x, y);
                // A mismatch ends the whole test, so a wrong picture reports one point rather than
                // hundreds, and the second size is not tried.
                ASSERT_NEAR(shown.r, expected.r, 4)
                    << size.first << "x" << size.second << " at " << x << "," << y;
                ASSERT_NEAR(shown.g, expected.g, 4)
                    << size.first << "x" << size.second << " at " << x << "," << y;
                ASSERT_NEAR(shown.b, expected.b, 4)
                    << size.first << "x" << size.second << " at " << x << "," << y;
                ++compared;
            }
        }
        // Without this a title with no even areas would pass with nothing compared. The grid has
        // 46 * 26 = 1196 points at 320x180 and 34 * 26 = 884 at 240x180.
        EXPECT_GT(compared, 200) << "too few samples away from the pattern's edges";
    }
}

TEST_F(CreditsSceneTest, EveryFrameIsTheSameAndUpdateChangesNothing) {
    auto& renderer = GLContext::get().renderer();
    pack::Packfile pack("assets/assets.pack");
    CreditsScene credits(renderer, pack, {160, 90});
    // Taken before the first update, so the scene must already be drawable as constructed.
    const auto first = testsupport::snapshot(renderer, credits.scene);
    scenetest::OwnTracks tracks({});
    credits.update(renderer, 37.5, tracks.device());
    testsupport::SnapshotSettings later;
    later.time = 37.5;
    // Compared byte for byte, with no tolerance, as both frames come from the same renderer and
    // scene.
    EXPECT_EQ(first.rgba, testsupport::snapshot(renderer, credits.scene, later).rgba);
}

}  // namespace
