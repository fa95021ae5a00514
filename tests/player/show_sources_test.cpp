// The sources as the edit mode keeps them: a row's section, the file and line of the key in force (a
// repeated key named by the line it copies and the repeat that copied it), the keys over a span that two
// sections of one file write, and the key nearest a row.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "show_sources.h"
#include "temporary_folder.h"

namespace {

TEST(ShowSources, NamesTheKeyInForceAndTheKeysOfEverySectionOfAFile) {
    testsupport::TemporaryFolder folder("show-sources");
    const std::string arrangementFile = folder.file("arrangement.txt");
    const std::string arrangementText = "intro 2 4 room.timeline\ntitle 1 5 -\nagain 2 4 room.timeline\n";
    std::ofstream(arrangementFile) << arrangementText;
    std::ofstream(folder.file("room.timeline")) << "track camera_pos_x\n"   // 1
                                                   "0:0:0 1 step\n"         // 2
                                                   "0:2:0 2 linear\n"       // 3
                                                   "repeat 1:0:0 2:0:0\n";  // 4: copies at rows 64 and 96
    ShowSources sources;
    sources.keep(parseArrangement(arrangementText, arrangementFile), arrangementFile);

    EXPECT_EQ(sources.sectionAt(-1), nullptr);
    EXPECT_EQ(sources.sectionAt(127)->name, "intro");
    EXPECT_EQ(sources.sectionAt(128)->name, "title");
    EXPECT_EQ(sources.sectionAt(192)->name, "again");
    EXPECT_EQ(sources.sectionAt(320), nullptr);
    EXPECT_EQ(sources.pathOf(*sources.sectionAt(0)), folder.file("room.timeline"));
    EXPECT_EQ(sources.pathOf(*sources.sectionAt(128)), "");

    struct Case {
        std::string track;
        std::int64_t row;
        std::string says;
    };
    const Case cases[] = {
        {"camera_pos_x", 0, "room.timeline:2"},
        {"camera_pos_x", 40, "room.timeline:3"},
        {"camera_pos_x", 70, "room.timeline:2 repeated by line 4"},
        {"camera_pos_x", 192 + 100, "room.timeline:3 repeated by line 4"},
        {"camera_pos_x", 130, "title has no timeline"},
        {"camera_tgt_x", 10, "room.timeline does not key it"},
        {"camera_pos_x", 400, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sources.keyInForce(c.track, c.row), c.says) << c.track << " at " << c.row;
    }

    // The end of intro and the start of again, across the title between them.
    const std::vector<sync_key> keys = sources.keysBetween("camera_pos_x", 90.0, 230.0);
    std::vector<int> rows;
    for (const sync_key& key : keys) {
        rows.push_back(key.row);
    }
    EXPECT_EQ(rows, (std::vector<int>{0, 32, 64, 96, 192, 224, 256, 288}));

    const ArrangementSection& intro = *sources.sectionAt(0);
    EXPECT_EQ(sources.keyNear(intro, "camera_pos_x", 37, 8)->row, 32);
    EXPECT_EQ(sources.keyNear(intro, "camera_pos_x", 60, 8)->row, 64);
    EXPECT_FALSE(sources.keyNear(intro, "camera_pos_x", 48, 8));
    EXPECT_FALSE(sources.keyNear(intro, "camera_tgt_x", 0, 8));
}

}  // namespace
