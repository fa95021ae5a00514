// Render targets lent to scenes that draw in turn (sceno::RenderTargets), on the GL: one borrower never holds
// one target twice while two borrowers share it, a target goes when its last borrower gives it back, and
// scenes built on one set draw through the same targets, swap them when their style changes and give them
// back when they go, while a scene without a set still makes and deletes its own.
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "gl_context.h"
#include "sceno.h"

namespace {

using testsupport::GLContext;

constexpr std::pair<int, int> size{64, 32};

std::vector<int> chainFrameBuffers(sceno::Scene const& scene) {
    std::vector<int> names;
    for (const auto& pass : scene.getPostPasses()) {
        names.push_back(pass.frameBuffer.get());
    }
    return names;
}

TEST(SharedRenderTargets, LendsOneBorrowerDistinctTargetsAndAnotherTheSameOnes) {
    auto& renderer = GLContext::get().renderer();
    const rendo::LiveObjects before = renderer.getLiveObjects();
    sceno::RenderTargets targets;
    const auto rgb16f = rendo::TextureFormat::RGB16F;

    const sceno::RenderTarget first = targets.lend(renderer, size, rgb16f, true, {});
    const sceno::RenderTarget second = targets.lend(renderer, size, rgb16f, true, {first.frameBuffer});
    EXPECT_NE(first.frameBuffer.get(), second.frameBuffer.get());
    EXPECT_TRUE(first.depth.isValid());
    // Another borrower, holding nothing yet, is lent the first one; asking for a second, the second.
    EXPECT_EQ(targets.lend(renderer, size, rgb16f, true, {}).frameBuffer.get(), first.frameBuffer.get());
    EXPECT_EQ(targets.lend(renderer, size, rgb16f, true, {first.frameBuffer}).frameBuffer.get(),
              second.frameBuffer.get());
    EXPECT_EQ(targets.size(), 2u);

    // Another size, format or depth is another target.
    const struct {
        std::pair<int, int> size;
        rendo::TextureFormat format;
        bool depth;
    } others[] = {{{32, 32}, rgb16f, true}, {size, rendo::TextureFormat::RGB8, true}, {size, rgb16f, false}};
    for (const auto& other : others) {
        const sceno::RenderTarget lent = targets.lend(renderer, other.size, other.format, other.depth, {});
        EXPECT_NE(lent.frameBuffer.get(), first.frameBuffer.get());
        EXPECT_NE(lent.frameBuffer.get(), second.frameBuffer.get());
        EXPECT_EQ(lent.depth.isValid(), other.depth);
        targets.giveBack(renderer, lent.frameBuffer);
    }
    EXPECT_EQ(targets.size(), 2u) << "a target lent once goes when given back once";

    // Each of the first two was lent twice: the first giving back leaves it, the second deletes it.
    targets.giveBack(renderer, first.frameBuffer);
    EXPECT_EQ(targets.size(), 2u);
    targets.giveBack(renderer, first.frameBuffer);
    EXPECT_EQ(targets.size(), 1u);
    targets.giveBack(renderer, second.frameBuffer);
    targets.giveBack(renderer, second.frameBuffer);
    targets.giveBack(renderer, second.frameBuffer);  // not lent any more: ignored
    EXPECT_EQ(targets.size(), 0u);
    EXPECT_EQ(renderer.getLiveObjects(), before);
}

TEST(SharedRenderTargets, ScenesOnOneSetShareTheirChainsTargetsAndGiveThemBack) {
    auto& renderer = GLContext::get().renderer();
    const rendo::LiveObjects before = renderer.getLiveObjects();
    const auto targets = std::make_shared<sceno::RenderTargets>();
    sceno::SceneSettings settings;
    settings.targets = targets;
    {
        sceno::Scene one;
        sceno::Scene two;
        one.setSettings(renderer, settings);
        two.setSettings(renderer, settings);
        one.init(renderer, size);
        two.init(renderer, size);
        ASSERT_EQ(one.getPostPasses().size(), 2u);
        EXPECT_EQ(chainFrameBuffers(one), chainFrameBuffers(two));
        EXPECT_NE(chainFrameBuffers(one)[0], chainFrameBuffers(one)[1]);
        EXPECT_EQ(targets->size(), 2u);

        // Drawing only what is seen, the second pass's target has no depth buffer: that scene is lent one
        // without, and the other keeps its own with depth.
        one.setFrameStyle(renderer, sceno::FrameStyle::SeenPixels);
        EXPECT_FALSE(one.getPostPasses()[1].renderBuffer.isValid());
        EXPECT_TRUE(two.getPostPasses()[1].renderBuffer.isValid());
        EXPECT_NE(chainFrameBuffers(one)[1], chainFrameBuffers(two)[1]);
        EXPECT_EQ(targets->size(), 3u);

        // The downsample's target is one more, never one of the scene's chain.
        one.setOutputResolution(renderer, {size.first / 2, size.second / 2});
        const std::vector<int> chain = chainFrameBuffers(one);
        const int downsampleTarget = one.drawPostprocess().at(1).frameBuffer.get();
        EXPECT_NE(downsampleTarget, chain[0]);
        EXPECT_NE(downsampleTarget, chain[1]);

        EXPECT_THROW(one.setSettings(renderer, sceno::SceneSettings()), std::logic_error)
            << "a scene holding lent targets cannot trade them for its own";

        one.deleteGpuObjects(renderer);
        EXPECT_EQ(targets->size(), 2u) << "the other scene's targets stay";
        two.deleteGpuObjects(renderer);
        EXPECT_EQ(targets->size(), 0u);
    }
    EXPECT_EQ(renderer.getLiveObjects(), before);

    // Without a set the scene makes its chain's targets and deletes them itself.
    {
        sceno::Scene own;
        own.init(renderer, size);
        EXPECT_EQ(renderer.getLiveObjects().frameBuffers - before.frameBuffers, 2u);
        own.deleteGpuObjects(renderer);
    }
    EXPECT_EQ(renderer.getLiveObjects(), before);
}

}  // namespace
