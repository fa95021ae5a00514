// Every scene of the table reads exactly what it declares: built in a folder that holds only its declared
// models and pack entries, it builds (so it reads nothing undeclared), and it fetches exactly its declared
// tracks, in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixture_images.h"
#include "fixture_manifest.h"
#include "gl_context.h"
#include "pack_writer.h"
#include "scene_table.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;

// The fixture's image of a declared entry.
std::vector<std::uint8_t> fixtureImage(const PackImage& image) {
    for (const fixture::ImageEntry& entry : fixture::imageEntries()) {
        if (entry.name == image.name) {
            return fixture::makeImageFile(entry);
        }
    }
    ADD_FAILURE() << image.name << " is not in the show's content";
    return {};
}

TEST(SceneTable, EverySceneReadsExactlyWhatItDeclares) {
    auto& renderer = testsupport::GLContext::get().renderer();
    const fs::path fixtureAssets = fs::path(QUILLFEN_FIXTURE_DIR) / "assets";
    const fs::path previous = fs::current_path();
    for (const SceneRow& row : sceneTable()) {
        SCOPED_TRACE(std::string(row.name));
        const SceneContent content = row.content();
        const testsupport::TemporaryFolder declared("declared-" + std::string(row.name));
        const fs::path& folder = declared.path();
        fs::create_directories(folder / "assets");
        for (const std::string& model : content.models) {
            fs::create_symlink(fixtureAssets / model, folder / "assets" / model);
        }
        std::vector<pack::PackEntry> entries;
        for (const PackImage& image : content.images) {
            entries.push_back({image.name, fixtureImage(image)});
        }
        // A pack needs one entry; this one is never read.
        entries.push_back({"placeholder", {0}});
        pack::writePack((folder / "assets" / "assets.pack").string(), entries);

        fs::current_path(folder);
        {
            const pack::Packfile pack("assets/assets.pack");
            const orvo::SyncDevice sync("assets/sync");
            EXPECT_NO_THROW({ BuiltScene built = row.build({renderer, pack, sync, {64, 36}}); });
            EXPECT_EQ(sync.getTrackNames(), content.tracks);
        }
        fs::current_path(previous);
    }
}

}  // namespace
