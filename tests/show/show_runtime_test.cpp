// The show's runtime on the GL: a frame is read once from the clock (its row the show clock's row of its
// time, its code the scene track's value at that row), and drawing it draws the scene of that code, nothing
// for a value between codes, and nothing but the end of the show for the end code. On the fixture show of the
// build folder, and on a show of its own whose scene track slides between two codes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "device.h"
#include "rgba_image.h"
#include "scene_test_support.h"
#include "show_clock.h"
#include "show_runtime.h"
#include "snapshot.h"
#include "track_writer.h"

namespace {

constexpr std::pair<int, int> sceneSize{64, 36};

// The picture in the capture's target after the frame's clear and `draw`.
capture::Image drawnAfterClear(testsupport::FrameCapture& target, rendo::Renderer& renderer,
                               const std::function<void()>& draw) {
    target.draw({}, showClearColor);
    draw();
    return capture::getImage(renderer, target.getFrameBuffer(), 0, 0, sceneSize.first, sceneSize.second);
}

// Every scene of the fixture show at the middle of its first span: the frame holds that time, its row and
// the scene's code, as a second device reading the same track files gives it, and draws that scene's own
// frame, to the byte.
TEST(ShowRuntime, AFrameOfTheFixtureShowReadsItsSceneAndDrawsIt) {
    scenetest::enterAssetsFolder();
    auto& renderer = testsupport::GLContext::get().renderer();
    ShowRuntime show;
    const orvo::SyncDevice sync("assets/sync");
    const orvo::SyncTrack track = sync.getTrack(showclock::sceneTrackName);
    show.buildScenes(renderer, sceneSize);
    testsupport::FrameCapture target(renderer, sceneSize);
    const capture::Image cleared = drawnAfterClear(target, renderer, [] {});
    const auto table = sceneTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(std::string(table[i].name));
        const std::vector<SceneSpan> spans = findSceneSpans(sync, track, table[i].code);
        ASSERT_FALSE(spans.empty());
        const double seconds = (spans[0].start + spans[0].end) / 2.0;
        const ShowFrame frame = show.frameAt(seconds);
        EXPECT_EQ(frame.seconds, seconds);
        EXPECT_EQ(frame.row, timeToRow(seconds));
        EXPECT_EQ(frame.code, table[i].code);
        EXPECT_EQ(frame.code, sync.getValue(track, timeToRow(seconds)));
        EXPECT_FALSE(frame.ends());

        bool goesOn = false;
        const capture::Image drawn = drawnAfterClear(
            target, renderer, [&] { goesOn = show.draw(frame, renderer, target.getFrameBuffer()); });
        EXPECT_TRUE(goesOn);
        EXPECT_NE(drawn.rgba, cleared.rgba) << "nothing drawn";
        const capture::Image own = drawnAfterClear(target, renderer, [&] {
            show.sceneSet().scene(i).show(renderer, seconds, show.files().sync, target.getFrameBuffer());
        });
        EXPECT_EQ(drawn.rgba, own.rgba) << "another scene's picture";
    }
    // The row where the track takes the end code: the frame there ends the show.
    int endRow = 0;
    while (endRow < sceneRowsSearched && sync.getValue(track, endRow) != endSceneCode) {
        ++endRow;
    }
    ASSERT_LT(endRow, sceneRowsSearched) << "no end code";
    const ShowFrame last = show.frameAt(showclock::rowToTime(endRow - 0.5));
    const ShowFrame end = show.frameAt(showclock::rowToTime(endRow + 0.5));
    EXPECT_FALSE(last.ends());
    EXPECT_NE(findScene(table, last.code), nullptr);
    EXPECT_TRUE(end.ends());
    EXPECT_EQ(end.code, endSceneCode);
    show.deleteScenes(renderer);
}

// A show whose scene track slides from the room's code (4) to the credits' (5) over two bars, holds 5 for a
// bar and ends: only exact codes draw, every value between them draws nothing and goes on, and the end code
// draws nothing and ends. The picture of nothing is the clear colour alone.
TEST(ShowRuntime, OnlyExactCodesDrawAndTheEndCodeEndsTheShow) {
    scenetest::enterAssetsFolder();
    auto& renderer = testsupport::GLContext::get().renderer();
    // Relative, as the sync device takes its base; only letters, digits and "_" so the device does not
    // escape it.
    const std::string folder = "show_runtime_test_" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(std::filesystem::absolute("assets/assets.pack"), folder + "/assets.pack");
    ShowLayout layout;
    layout.assets = folder;
    const std::vector<sync_key> keys = {{0, 4.0f, KEY_LINEAR}, {128, 5.0f, KEY_STEP}, {192, -1.0f, KEY_STEP}};
    sync_write_track(sync_track_path(layout.trackBase().c_str(), showclock::sceneTrackName), keys);
    {
        ShowRuntime show(layout);
        show.buildScenes(renderer, sceneSize);
        testsupport::FrameCapture target(renderer, sceneSize);
        const capture::Image cleared = drawnAfterClear(target, renderer, [] {});
        // The picture of nothing: every pixel the show's clear level, 0.01 of full scale rounded to 3.
        const auto level = static_cast<std::uint8_t>(sceno::clearLevel * 255.0f + 0.5f);
        ASSERT_EQ(level, 3);
        for (std::size_t i = 0; i < cleared.rgba.size(); i += 4) {
            ASSERT_EQ(cleared.rgba[i], level) << i / 4;
            ASSERT_EQ(cleared.rgba[i + 1], level) << i / 4;
            ASSERT_EQ(cleared.rgba[i + 2], level) << i / 4;
        }
        const struct {
            double row;
            float code;
            bool draws;
            bool goesOn;
        } cases[] = {
            {0.0, 4.0f, true, true},      {32.0, 4.25f, false, true},
            {64.0, 4.5f, false, true},    {127.0, 4.0f + 127.0f / 128.0f, false, true},
            {160.0, 5.0f, true, true},    {191.5, 5.0f, true, true},
            {192.5, -1.0f, false, false}, {300.0, -1.0f, false, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE("row " + std::to_string(c.row));
            // Rows of whole sixty-fourths of a bar are exact in seconds (60/2048 s a row), so the frame's row
            // is the row asked for.
            const double seconds = c.row * 60.0 / 2048.0;
            const ShowFrame frame = show.frameAt(seconds);
            EXPECT_EQ(frame.seconds, seconds);
            EXPECT_EQ(frame.row, timeToRow(seconds));
            EXPECT_NEAR(frame.row, c.row, 1e-9);
            EXPECT_FLOAT_EQ(frame.code, c.code);
            EXPECT_EQ(frame.ends(), !c.goesOn);
            bool goesOn = !c.goesOn;
            const capture::Image drawn = drawnAfterClear(
                target, renderer, [&] { goesOn = show.draw(frame, renderer, target.getFrameBuffer()); });
            EXPECT_EQ(goesOn, c.goesOn);
            EXPECT_EQ(drawn.rgba != cleared.rgba, c.draws);
            EXPECT_EQ(show.update(frame, renderer) != nullptr, c.draws);
        }
        show.deleteScenes(renderer);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
