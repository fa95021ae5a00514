// Where the pictures end, which the music must reach: the "scene" track's end code, or its last key when it
// has none, cut short by --to.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "export_music.h"
#include "show_clock.h"

namespace {

TEST(ExportMusic, ThePicturesEndAtTheEndCodeOrTheLastKeyOrTo) {
    const struct {
        const char* what;
        std::vector<sync_key> keys;
        std::optional<double> to;
        double end;  // in rows
    } cases[] = {
        {"the end code", {{0, 4.0f, KEY_STEP}, {512, 5.0f, KEY_STEP}, {1024, -1.0f, KEY_STEP}}, {}, 1024},
        {"the first end code", {{0, 4.0f, KEY_STEP}, {256, -1.0f, KEY_STEP}, {512, 5.0f, KEY_STEP}}, {}, 256},
        {"reached by a slide", {{0, 4.0f, KEY_LINEAR}, {300, -1.0f, KEY_STEP}}, {}, 300},
        {"no end code: the last key", {{0, 4.0f, KEY_STEP}, {640, 6.0f, KEY_STEP}}, {}, 640},
        {"no keys", {}, {}, 0},
        {"--to before the end",
         {{0, 4.0f, KEY_STEP}, {1024, -1.0f, KEY_STEP}},
         showclock::rowToTime(100),
         100},
        {"--to past the end",
         {{0, 4.0f, KEY_STEP}, {1024, -1.0f, KEY_STEP}},
         showclock::rowToTime(2000),
         1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<sync_key> keys = c.keys;
        const sync_track track{nullptr, keys.data(), static_cast<std::int32_t>(keys.size())};
        EXPECT_DOUBLE_EQ(picturesEnd(c.to, showEndTime(track)), showclock::rowToTime(c.end));
    }
}

// The length rule: music as long as the pictures passes, music a little shorter does not; music every
// export takes has no problem at all.
TEST(ExportMusic, MusicMustLastUntilThePicturesEnd) {
    DecodedAudio music;
    music.channels = 1;
    music.sampleRate = 8000;
    music.interleaved.assign(12000, 0.0f);
    EXPECT_EQ(musicEndsEarly("m.ogg", music, 1.5), "");
    EXPECT_EQ(musicEndsEarly("m.ogg", music, 1.25), "");
    EXPECT_EQ(musicEndsEarly("m.ogg", music, 1.501),
              "m.ogg: the music ends at 1.5 s, before the pictures do at 1.501 s");
    EXPECT_EQ(exportMusicProblems("m.ogg", music, 1.5), std::vector<std::string>{});
}

}  // namespace
