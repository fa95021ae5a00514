// The table of scenes and the frame step that picks from it, without a window: the table's rows, which code
// shows which scene, and the set of built scenes on a recording renderer with stand-in scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "pack_writer.h"
#include "recording_renderer.h"
#include "scene_set.h"
#include "temporary_folder.h"

namespace {

TEST(SceneTable, ListsEachSceneOnceInTheOrderOfBuilding) {
    std::vector<std::string> names;
    std::set<float> codes;
    for (const SceneRow& row : sceneTable()) {
        names.emplace_back(row.name);
        EXPECT_TRUE(codes.insert(row.code).second) << "code " << row.code << " twice";
        EXPECT_EQ(row.code, std::floor(row.code)) << row.name;
        EXPECT_NE(row.code, endSceneCode) << row.name;
    }
    // The show's own six in their order of building; a scene added later may stand anywhere.
    const std::vector<std::string> show = {"room", "bottle", "burger", "people", "toilet", "credits"};
    std::vector<std::string> found;
    std::copy_if(names.begin(), names.end(), std::back_inserter(found), [&](const std::string& name) {
        return std::find(show.begin(), show.end(), name) != show.end();
    });
    EXPECT_EQ(found, show);
}

TEST(SceneTable, ExactCodesNameTheirScenesAndEveryOtherValueNone) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float code;
        const char* scene;  // null: no scene
    } cases[] = {
        {4.0f, "room"},   {5.0f, "credits"}, {6.0f, "bottle"}, {7.0f, "burger"},
        {8.0f, "toilet"}, {9.0f, "people"},  {4.5f, nullptr},  {0.0f, nullptr},
        {-1.0f, nullptr}, {nan, nullptr},    {9.5f, nullptr},  {std::nextafter(4.0f, 5.0f), nullptr},
        {-4.0f, nullptr},
    };
    for (const auto& c : cases) {
        const SceneRow* row = findScene(sceneTable(), c.code);
        if (c.scene == nullptr) {
            EXPECT_EQ(row, nullptr) << c.code << " shows " << row->name;
        } else {
            ASSERT_NE(row, nullptr) << c.code;
            EXPECT_EQ(row->name, c.scene) << c.code;
        }
    }
}

TEST(SceneTable, TheShowReadsEachThingOnceAndTheSceneTrack) {
    const SceneContent show = showContent(sceneTable());
    EXPECT_EQ(show.tracks.front(), "scene");
    std::set<std::string> models(show.models.begin(), show.models.end());
    std::set<std::string> images;
    std::set<std::string> tracks(show.tracks.begin(), show.tracks.end());
    for (const PackImage& image : show.images) {
        images.insert(image.name);
    }
    EXPECT_EQ(models.size(), show.models.size());
    EXPECT_EQ(images.size(), show.images.size());
    EXPECT_EQ(tracks.size(), show.tracks.size());
    // What two scenes share is listed once: the sofa of the Room and of the People scene.
    EXPECT_EQ(models.count("sofa.glb"), 1u);
}

TEST(SceneTable, OneEntryDeclaredAtTwoSizesIsRefused) {
    const SceneRow rows[] = {
        {4.0f, "one",
         [] {
             return SceneContent{{}, {{"shared.dds", 2048, 2048, ImageRole::Colour}}, {}, {}};
         },
         nullptr},
        {5.0f, "two",
         [] {
             return SceneContent{{}, {{"shared.dds", 1024, 1024, ImageRole::Colour}}, {}, {}};
         },
         nullptr},
    };
    try {
        showContent(rows);
        FAIL() << "no error";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(
            error.what(),
            "pack entry shared.dds is read as 2048x2048 colour and by the two scene as 1024x1024 colour");
    }
}

// Stand-in scenes that log what happens to them.
std::vector<std::string> events;

template <int id>
class LoggingScene final : public OstrelScene {
  public:
    LoggingScene(rendo::Renderer& renderer, pack::Packfile const&, orvo::SyncDevice const&,
                 std::pair<int, int> resolution) {
        scene.init(renderer, resolution);
        events.push_back("build " + std::to_string(id));
    }
    ~LoggingScene() { events.push_back("destroy " + std::to_string(id)); }
    void update(rendo::Renderer&, double time, orvo::SyncDevice const&) override {
        events.push_back("update " + std::to_string(id) + " at " + std::to_string(time));
    }
    void deleteExtraGpuObjects(rendo::Renderer&) override {
        events.push_back("delete " + std::to_string(id));
    }
    static SceneContent content() { return {}; }

    sceno::Scene scene;
};

template <int id>
BuiltScene buildLogging(SceneInputs const& in) {
    return BuiltScene(std::make_unique<LoggingScene<id>>(in.renderer, in.pack, in.sync, in.resolution));
}

BuiltScene buildFailing(SceneInputs const&) {
    throw std::runtime_error("no such model");
}

class SceneSetTest : public testsupport::ScratchDirectoryTest {
  protected:
    void SetUp() override {
        ScratchDirectoryTest::SetUp();
        events.clear();
        pack::writePack("empty.pack", std::vector<pack::PackEntry>{{"unused", {0}}});
        pack = std::make_unique<pack::Packfile>("empty.pack");
        sync = std::make_unique<orvo::SyncDevice>("sync");
    }
    SceneInputs inputs() { return {renderer, *pack, *sync, {64, 36}}; }

    testsupport::RecordingRenderer renderer;
    std::unique_ptr<pack::Packfile> pack;
    std::unique_ptr<orvo::SyncDevice> sync;
};

constexpr SceneRow loggingRows[] = {
    {7.0f, "first", LoggingScene<1>::content, buildLogging<1>},
    {3.0f, "second", LoggingScene<2>::content, buildLogging<2>},
};

TEST_F(SceneSetTest, BuildsInTableOrderAndDestroysInReverse) {
    { SceneSet scenes(loggingRows, inputs()); }
    EXPECT_EQ(events, (std::vector<std::string>{"build 1", "build 2", "destroy 2", "destroy 1"}));
}

TEST_F(SceneSetTest, GivesBackTheGpuObjectsOfEverySceneInReverseOnlyWhenAsked) {
    {
        SceneSet scenes(loggingRows, inputs());
        scenes.deleteGpuObjects(renderer);
        for (std::size_t i = 0; i < std::size(loggingRows); ++i) {
            EXPECT_TRUE(scenes.scene(i).scene().getPostPasses().empty()) << "the scene graph's objects too";
        }
    }
    EXPECT_EQ(events, (std::vector<std::string>{"build 1", "build 2", "delete 2", "delete 1", "destroy 2",
                                                "destroy 1"}));
    // The end of the show: the set goes without giving anything back.
    events.clear();
    { SceneSet scenes(loggingRows, inputs()); }
    EXPECT_EQ(events, (std::vector<std::string>{"build 1", "build 2", "destroy 2", "destroy 1"}));
}

// A set that fails to build gives back what its scenes made, so a build tried again after a bad file does
// not stack GL objects; then it destroys them, in reverse.
TEST_F(SceneSetTest, AFailedBuildDestroysTheScenesBuiltSoFar) {
    const SceneRow rows[] = {
        loggingRows[0], loggingRows[1], {5.0f, "broken", LoggingScene<3>::content, buildFailing}};
    EXPECT_THROW(SceneSet(rows, inputs()), std::runtime_error);
    EXPECT_EQ(events, (std::vector<std::string>{"build 1", "build 2", "delete 2", "delete 1", "destroy 2",
                                                "destroy 1"}));
}

TEST_F(SceneSetTest, ACodeUpdatesAndDrawsItsSceneOnlyAndTheEndCodeDrawsNothing) {
    SceneSet scenes(loggingRows, inputs());
    events.clear();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float code;
        bool goesOn;
        const char* update;  // null: no scene is updated or drawn
    } cases[] = {
        {3.0f, true, "update 2 at 1.500000"},
        {7.0f, true, "update 1 at 1.500000"},
        {4.5f, true, nullptr},
        {0.0f, true, nullptr},
        {nan, true, nullptr},
        // Only the end code itself ends the show: another negative value is no scene and the show goes on.
        {-2.0f, true, nullptr},
        {-0.5f, true, nullptr},
        {-1.0f, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        events.clear();
        renderer.frames.clear();
        EXPECT_EQ(scenes.frame(c.code, renderer, 1.5, *sync), c.goesOn);
        if (c.update == nullptr) {
            EXPECT_TRUE(events.empty());
            EXPECT_TRUE(renderer.frames.empty());
        } else {
            EXPECT_EQ(events, std::vector<std::string>{c.update});
            // The scene's whole frame, in one render call.
            ASSERT_EQ(renderer.frames.size(), 1u);
            EXPECT_FALSE(renderer.frames[0].empty());
        }
        // The update alone, for a caller that draws into a target of its own: the same scene, nothing drawn.
        events.clear();
        renderer.frames.clear();
        const sceno::Scene* updated = scenes.update(c.code, renderer, 1.5, *sync);
        EXPECT_EQ(updated != nullptr, c.update != nullptr);
        EXPECT_EQ(events,
                  c.update != nullptr ? std::vector<std::string>{c.update} : std::vector<std::string>{});
        EXPECT_TRUE(renderer.frames.empty());
    }
}

}  // namespace
