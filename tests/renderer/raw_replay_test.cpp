// The raw-GL replay that the benchmark measures the engine against draws what the engine draws: for every
// scene of the fixture show, the replay of a frame's command list gives the engine's picture of that frame to
// the byte, so the two timings are of the same work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gl_context.h"
#include "packfile.h"
#include "raw_replay.h"
#include "scene_table.h"
#include "scene_test_support.h"
#include "snapshot.h"

namespace {

constexpr std::pair<int, int> windowSize{320, 180};
constexpr std::array<float, 3> clearColor{0.01f, 0.01f, 0.01f};

TEST(RawReplay, DrawsTheEnginesPictureOfEveryScene) {
    scenetest::enterAssetsFolder();
    auto& renderer = testsupport::GLContext::get().renderer();
    const pack::Packfile pack("assets/assets.pack");
    const orvo::SyncDevice sync("assets/sync");
    for (const SceneRow& row : sceneTable()) {
        SCOPED_TRACE(std::string(row.name));
        // As the benchmark draws the scenes: only what is seen.
        BuiltScene built = row.build({renderer, pack, sync, windowSize, sceno::FrameStyle::SeenPixels});
        const std::vector<SceneSpan> spans = findSceneSpans(sync, sync.getTrack("scene"), row.code);
        ASSERT_FALSE(spans.empty());
        const double seconds = (spans[0].start + spans[0].end) / 2.0;
        built.update(renderer, seconds, sync);
        testsupport::FrameCapture capture(renderer, windowSize);
        const std::vector<rendo::DrawCommand> commands = built.scene().drawFrame(seconds);

        capture.draw(commands, clearColor);
        const testsupport::Image engine =
            capture::getImage(renderer, capture.getFrameBuffer(), 0, 0, windowSize.first, windowSize.second);
        // The replay starts from a window target that holds something else, as a frame does.
        capture.draw({}, {1.0f, 0.0f, 1.0f});
        rendo::RawReplay(commands, capture.getFrameBuffer(), windowSize, clearColor).replay();
        const testsupport::Image raw =
            capture::getImage(renderer, capture.getFrameBuffer(), 0, 0, windowSize.first, windowSize.second);
        EXPECT_TRUE(raw.rgba == engine.rgba);
    }
}

}  // namespace
