// The show's scenes built, drawn, given back and built again many times, as the player does when the window
// changes size or the show's content changes: every cycle ends with the renderer holding exactly the objects
// it held before the first, and the last build draws the first build's pictures to the byte. The figures
// (live objects, and the resident memory after the first and the last cycle) are printed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <fstream>
#include <iostream>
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
constexpr int cycles = 50;

// The resident set size in bytes: the second field of /proc/self/statm, in pages.
std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0;
    std::size_t resident = 0;
    statm >> size >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

double mebibytes(std::size_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Each scene's frame in the middle of its first span of the fixture show, in table order.
std::vector<testsupport::Image> picturesOf(SceneSet& set, rendo::Renderer& renderer, orvo::SyncDevice& sync,
                                           testsupport::FrameCapture& capture) {
    std::vector<testsupport::Image> pictures;
    for (const SceneRow& row : sceneTable()) {
        const std::vector<SceneSpan> spans = findSceneSpans(sync, sync.getTrack("scene"), row.code);
        EXPECT_FALSE(spans.empty()) << row.name;
        testsupport::SnapshotSettings settings;
        settings.time = spans.empty() ? 0.0 : (spans[0].start + spans[0].end) / 2.0;
        sceno::Scene* scene = set.update(row.code, renderer, settings.time, sync);
        pictures.push_back(capture.capture(*scene, settings));
    }
    return pictures;
}

TEST(SceneRebuild, EachCycleGivesBackEveryGlObjectAndTheLastDrawsTheFirstPictures) {
    scenetest::enterAssetsFolder();
    auto& renderer = testsupport::GLContext::get().renderer();
    const pack::Packfile pack("assets/assets.pack");
    orvo::SyncDevice sync("assets/sync");
    const orvo::SyncTrack sceneTrack = sync.getTrack("scene");
    // Made before the count starts: its targets live through every cycle.
    testsupport::FrameCapture capture(renderer, windowSize);
    const rendo::LiveObjects before = renderer.getLiveObjects();

    rendo::LiveObjects firstBuilt;
    std::vector<testsupport::Image> firstPictures;
    std::size_t firstResident = 0;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle + 1));
        {
            SceneSet set(sceneTable(), {renderer, pack, sync, windowSize});
            set.drawEachOnce(renderer, sync, sceneTrack, capture.getFrameBuffer());
            const rendo::LiveObjects built = renderer.getLiveObjects();
            if (cycle == 0) {
                firstBuilt = built;
                firstPictures = picturesOf(set, renderer, sync, capture);
            } else {
                EXPECT_EQ(built, firstBuilt)
                    << built.total() << " live objects, " << firstBuilt.total() << " in the first build";
            }
            if (cycle == cycles - 1) {
                const std::vector<testsupport::Image> pictures = picturesOf(set, renderer, sync, capture);
                ASSERT_EQ(pictures.size(), firstPictures.size());
                for (std::size_t i = 0; i < pictures.size(); ++i) {
                    EXPECT_EQ(pictures[i].rgba, firstPictures[i].rgba) << sceneTable()[i].name;
                }
            }
            set.deleteGpuObjects(renderer);
        }
        renderer.finish();
        const rendo::LiveObjects after = renderer.getLiveObjects();
        ASSERT_EQ(after, before) << after.total() << " live objects after the cycle, " << before.total()
                                 << " before the first";
        if (cycle == 0) {
            firstResident = residentBytes();
        }
    }
    const std::size_t lastResident = residentBytes();

    std::cout << "[ figures  ] " << cycles << " cycles of the show's " << sceneTable().size()
              << " scenes: " << firstBuilt.total() << " live GL objects while built (" << firstBuilt.programs
              << " programs, " << firstBuilt.vertexArrays << " vertex arrays with " << firstBuilt.buffers
              << " buffers, " << firstBuilt.textures << " textures, " << firstBuilt.frameBuffers
              << " frame buffers), " << before.total() << " before and after every cycle\n"
              << "[ figures  ] resident memory after the first cycle " << mebibytes(firstResident)
              << " MiB, after the last " << mebibytes(lastResident) << " MiB\n";
    RecordProperty("resident_after_first_cycle_bytes", std::to_string(firstResident));
    // The memory is a figure, not a verdict: an instrumented build's allocator keeps freed blocks aside on
    // purpose. What the cycles must give back is held above, object by object.
    RecordProperty("resident_after_last_cycle_bytes", std::to_string(lastResident));
}

}  // namespace
