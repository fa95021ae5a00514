/*
 * Puts a test in the fixture's working directory and lets it swap in track files of its own. Paths
 * here are relative, so the directory has to be entered before tracks are written and stay the
 * same until they are removed.
 */
#include "scene_test_support.h"

#include <unistd.h>

#include <filesystem>

#include "device.h"
#include "track_writer.h"

namespace scenetest {

void enterAssetsFolder() {
    std::filesystem::current_path(QUILLFEN_FIXTURE_DIR);
    // ASSERT_TRUE returns from this function only: the failure is recorded, but the calling test
    // runs on.
    ASSERT_TRUE(std::filesystem::exists("assets/assets.pack"))
        << "no fixture content in " << QUILLFEN_FIXTURE_DIR << "/assets: build the fixture_assets target";
}

OwnTracks::OwnTracks(const std::map<std::string, std::vector<sync_key>>& tracks) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Only letters, digits, "_", "." and "/": the device escapes any other byte of its base path, and would
    // then look for the tracks in another folder than the one written here.
    folder = std::string("test_tracks_") + (info != nullptr ? info->name() : "none") + "_" +
             std::to_string(::getpid());
    // The name is fixed per test and process, so a second OwnTracks alive in the same test would
    // empty the first one's folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string base = folder + "/sync";
    for (const auto& [name, keys] : tracks) {
        sync_write_track(sync_track_path(base.c_str(), name.c_str()), keys);
    }
    sync = std::make_unique<orvo::SyncDevice>(base);
}

// Relies on the working directory being the one the constructor ran in.
OwnTracks::~OwnTracks() {
    sync.reset();
    std::filesystem::remove_all(folder);
}

std::vector<sync_key> constant(float value) {
    return {sync_key{0, value, 0}};
}

void expectSendsOnlyTheTime(rendo::Renderer& renderer, sceno::Material& material) {
    const sceno::DisplayObject object{};
    const sceno::DisplayListItem item("scroller", glm::vec3(0.0f), glm::quat(0.0f, 0.0f, 0.0f, 0.0f),
                                      glm::vec3(1.0f));
    const auto commands = material.getUniformCommands(glm::mat4(1.0f), object, item, {}, 2.5);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_TRUE(commands[0].first.isValid());
    EXPECT_EQ(commands[0].first.get(), renderer.getUniform(material.program, "time").get());
    // 2.5 is exact in float, so plain equality holds; std::get throws if the command carries
    // another type, such as the double passed in.
    EXPECT_EQ(std::get<float>(commands[0].second), 2.5f);
    EXPECT_TRUE(material.getUniformArrayCommands(object, item, {}, 2.5).empty());
}

}  // namespace scenetest
