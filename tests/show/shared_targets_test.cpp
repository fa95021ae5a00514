// The show's scenes drawing through one set of render targets and sharing their pack textures, as the
// show's runtime builds them: each scene's picture is the one it draws on its own, whichever scenes drew
// through the targets before it, at render scale 1 and at 2 (with the downsample); the set holds one scene's
// worth of targets and each pack picture once; a replacement set borrows the same targets; and everything
// goes back when the sets are given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gl_context.h"
#include "packfile.h"
#include "scene_set.h"
#include "scene_table.h"
#include "scene_test_support.h"
#include "snapshot.h"

namespace {

constexpr std::pair<int, int> windowSize{320, 180};

// The middle of the first span of the row's scene on the fixture show's scene track.
double middleOfFirstSpan(orvo::SyncDevice& sync, SceneRow const& row) {
    const std::vector<SceneSpan> spans = findSceneSpans(sync, sync.getTrack("scene"), row.code);
    EXPECT_FALSE(spans.empty()) << row.name;
    return spans.empty() ? 0.0 : (spans[0].start + spans[0].end) / 2.0;
}

testsupport::Image frameOf(BuiltScene& built, rendo::Renderer& renderer, orvo::SyncDevice& sync,
                           testsupport::FrameCapture& capture, double seconds) {
    built.update(renderer, seconds, sync);
    testsupport::SnapshotSettings settings;
    settings.time = seconds;
    return capture.capture(built.scene(), settings);
}

// Empty when the two pictures are the same; else how many pixels differ and the rows and columns they span.
std::string difference(testsupport::Image const& a, testsupport::Image const& b) {
    if (a.width != b.width || a.height != b.height) {
        return "another size";
    }
    int count = 0;
    int left = a.width, right = -1, top = a.height, bottom = -1;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const testsupport::Pixel p = a.at(x, y);
            const testsupport::Pixel q = b.at(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b || p.a != q.a) {
                ++count;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (count == 0) {
        return "";
    }
    return std::to_string(count) + " pixels differ, columns " + std::to_string(left) + " to " +
           std::to_string(right) + ", rows " + std::to_string(top) + " to " + std::to_string(bottom) +
           " from the top";
}

// The GL names of the frame buffers a scene's chain draws through, in chain order.
std::vector<int> chainTargets(sceno::Scene const& scene) {
    std::vector<int> names;
    for (const auto& pass : scene.getPostPasses()) {
        names.push_back(pass.frameBuffer.get());
    }
    return names;
}

// In the fixture's folder before anything opens its files.
struct InAssetsFolder {
    InAssetsFolder() { scenetest::enterAssetsFolder(); }
};

// The fixture show's files.
struct FixtureShow : InAssetsFolder {
    const pack::Packfile pack{"assets/assets.pack"};
    orvo::SyncDevice sync{"assets/sync"};
};

class SharedTargets : public ::testing::Test {
  protected:
    FixtureShow show;
    rendo::RendererImpl& renderer = testsupport::GLContext::get().renderer();
    const pack::Packfile& pack = show.pack;
    orvo::SyncDevice& sync = show.sync;
};

TEST_F(SharedTargets, EverySceneDrawsThePictureItDrawsAloneWhicheverScenesDrewBefore) {
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE("render scale " + std::to_string(scale));
        const std::pair<int, int> resolution = sceno::scaledResolution(windowSize, scale);
        testsupport::FrameCapture capture(renderer, windowSize, scale);

        std::vector<testsupport::Image> alone;
        for (const SceneRow& row : sceneTable()) {
            BuiltScene built = row.build({renderer, pack, sync, resolution, playerFrameStyle});
            built.scene().setOutputResolution(renderer, windowSize);
            alone.push_back(frameOf(built, renderer, sync, capture, middleOfFirstSpan(sync, row)));
            built.deleteGpuObjects(renderer);
        }

        // Two sets on one set of targets, as while the edit mode rebuilds its scenes: the first only leaves
        // its pictures in the targets, and each scene of the second is drawn once, as the one alone was (a
        // scene drawn again at the same time need not draw the same picture: its nodes are set from their
        // last transforms).
        const auto targets = std::make_shared<sceno::RenderTargets>();
        SceneSet before(sceneTable(), {renderer, pack, sync, resolution, playerFrameStyle, targets});
        SceneSet set(sceneTable(), {renderer, pack, sync, resolution, playerFrameStyle, targets});
        for (SceneSet* each : {&before, &set}) {
            for (std::size_t i = 0; i < sceneTable().size(); ++i) {
                each->scene(i).scene().setOutputResolution(renderer, windowSize);
            }
        }
        for (std::size_t i = 0; i < sceneTable().size(); ++i) {
            // Every scene leaves its picture in the targets first, each at its own time.
            for (std::size_t other = 0; other < sceneTable().size(); ++other) {
                frameOf(before.scene(other), renderer, sync, capture,
                        middleOfFirstSpan(sync, sceneTable()[other]));
            }
            const testsupport::Image shared =
                frameOf(set.scene(i), renderer, sync, capture, middleOfFirstSpan(sync, sceneTable()[i]));
            EXPECT_EQ(difference(shared, alone[i]), "") << sceneTable()[i].name;
        }
        EXPECT_EQ(targets->size(), scale > 1.0 ? 3u : 2u) << "one scene's worth of targets for both sets";
        before.deleteGpuObjects(renderer);
        set.deleteGpuObjects(renderer);
        EXPECT_EQ(targets->size(), 0u) << "every lent target given back and deleted";
    }
}

TEST_F(SharedTargets, TheSetHoldsOneScenesTargetsAndEachPackPictureOnce) {
    const rendo::LiveObjects before = renderer.getLiveObjects();
    // Each scene on its own: its own targets and its own upload of every picture it shows.
    std::size_t ownTextures = 0;
    std::size_t longestChain = 0;
    std::size_t chainTargetsOfAll = 0;
    std::size_t picturesOfAll = 0;
    for (const SceneRow& row : sceneTable()) {
        const rendo::LiveObjects start = renderer.getLiveObjects();
        BuiltScene built = row.build({renderer, pack, sync, windowSize, playerFrameStyle});
        ownTextures += renderer.getLiveObjects().textures - start.textures;
        longestChain = std::max(longestChain, built.scene().getPostPasses().size());
        chainTargetsOfAll += built.scene().getPostPasses().size();
        picturesOfAll += row.content().images.size();
        built.deleteGpuObjects(renderer);
    }
    const std::size_t distinctPictures = showContent(sceneTable()).images.size();
    ASSERT_LT(distinctPictures, picturesOfAll) << "the show has pictures that two scenes show";

    const auto targets = std::make_shared<sceno::RenderTargets>();
    {
        SceneSet set(sceneTable(), {renderer, pack, sync, windowSize, playerFrameStyle, targets});
        const rendo::LiveObjects built = renderer.getLiveObjects();
        EXPECT_EQ(set.sharedTextures().size(), distinctPictures);
        EXPECT_EQ(targets->size(), longestChain);
        EXPECT_EQ(built.frameBuffers - before.frameBuffers, longestChain);
        // What sharing saves: the second uploads of shared pictures and every scene's targets but one set.
        EXPECT_EQ(ownTextures - (built.textures - before.textures),
                  (picturesOfAll - distinctPictures) + (chainTargetsOfAll - longestChain));

        std::set<int> lent;
        for (std::size_t i = 0; i < sceneTable().size(); ++i) {
            const std::vector<int> chain = chainTargets(set.scene(i).scene());
            EXPECT_EQ(std::set<int>(chain.begin(), chain.end()).size(), chain.size())
                << sceneTable()[i].name << ": no two of its passes draw through one target";
            lent.insert(chain.begin(), chain.end());
        }
        EXPECT_EQ(lent.size(), longestChain);

        // The edit mode's rebuild: the new set is built while the old one stands, through the same targets.
        {
            SceneSet replacement(sceneTable(), {renderer, pack, sync, windowSize, playerFrameStyle, targets});
            EXPECT_EQ(targets->size(), longestChain);
            for (std::size_t i = 0; i < sceneTable().size(); ++i) {
                EXPECT_EQ(chainTargets(replacement.scene(i).scene()), chainTargets(set.scene(i).scene()))
                    << sceneTable()[i].name;
            }
            set.deleteGpuObjects(renderer);
            EXPECT_EQ(targets->size(), longestChain) << "the replacement still draws through them";
            replacement.deleteGpuObjects(renderer);
        }
    }
    renderer.finish();
    EXPECT_EQ(targets->size(), 0u);
    const rendo::LiveObjects after = renderer.getLiveObjects();
    EXPECT_EQ(after, before) << after.total() << " live objects after, " << before.total() << " before";
}

}  // namespace
