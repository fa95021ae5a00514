/*
 * Tests the sync device: how a track name becomes a file path, how keys are laid out and read
 * back, and what missing, damaged or unusual files give. The path and encoding tests call the
 * functions directly. Those on the SyncDeviceReading fixture run in a scratch folder, where they
 * write track files with the writer or as raw bytes and then ask a device for the tracks by name.
 * A device keeps a track once it is read, so a file must be written before the first request for
 * its name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "device.h"
#include "fifo_wait.h"
#include "read_limits.h"
#include "temporary_folder.h"
#include "track_writer.h"

// Keys are equal when they hold the same bits: -0.0 and 0.0 differ, as they would in the file.
static bool operator==(const sync_key& a, const sync_key& b) {
    // The operator stands at global scope, like sync_key, so that argument-dependent lookup finds
    // it when std::vector and gtest compare keys.
    return a.row == b.row && std::memcmp(&a.value, &b.value, sizeof a.value) == 0 && a.type == b.type;
}

namespace {

// An escape is '-' and the byte as two uppercase hex digits, so a space (0x20) becomes "-20". '-'
// is escaped too, which keeps a name that contains "-20" apart from one that contains a space.
TEST(PathEncode, KeepsLettersDigitsDotUnderscoreSlashAndEscapesEverythingElse) {
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"cam pos:x", "cam-20pos-3Ax"},
        {"a-b", "a-2Db"},
        {"assets/sync", "assets/sync"},
        {"\xC3\xA9", "-C3-A9"},  // é in UTF-8
        {"", ""},
        {"AZaz09._/", "AZaz09._/"},
        {"\x01~\x7F\xFF", "-01-7E-7F-FF"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(path_encode(c.input), c.expected) << "input " << c.input;
    }
}

// An escape takes three characters and is written whole or not at all. 2000 spaces fill the limit
// exactly, as 3 * 1365 = 4095; with "a" in front, 1 + 3 * 1364 = 4093 is as far as whole escapes
// go.
TEST(PathEncode, StopsAt4095CharactersWithoutCuttingAnEscape) {
    const struct {
        std::string input;
        std::size_t expectedLength;
    } cases[] = {
        {std::string(5000, 'a'), 4095},        {std::string(4095, 'a'), 4095},
        {std::string(2000, ' '), 4095},         // 1365 whole escapes
        {"a" + std::string(2000, ' '), 4093},   // one more escape would need 4096
        {"ab" + std::string(2000, ' '), 4094},  // likewise
        {std::string(4094, 'a') + " ", 4094},   // the escape does not fit, so nothing of it is written
    };
    for (const auto& c : cases) {
        const std::string encoded = path_encode(c.input.c_str());
        EXPECT_EQ(encoded.size(), c.expectedLength) << "input length " << c.input.size();
        // A '-' in the output can only begin an escape. The inputs with spaces end in them, so the
        // last '-' must have just its two digits after it.
        const std::size_t dash = encoded.rfind('-');
        if (dash != std::string::npos) {
            EXPECT_EQ(encoded.size() - dash, 3u) << "an escape was cut, input length " << c.input.size();
        }
    }
}

// The limit holds for the joined path, and what goes beyond it is cut. A base of 4090 characters
// leaves 5, which "_xyz." uses up, so "track" is lost; a base of 4095 leaves no room even for the
// underscore.
TEST(SyncTrackPath, JoinsBaseUnderscoreEncodedNameAndExtensionWithin4095Characters) {
    const struct {
        std::string base;
        std::string name;
        std::string expected;
    } cases[] = {
        {"assets/sync", "scene", "assets/sync_scene.track"},
        {"assets/sync", "camera_pos_x", "assets/sync_camera_pos_x.track"},
        {"assets/sync", "cam pos:x", "assets/sync_cam-20pos-3Ax.track"},
        {"", "scene", "_scene.track"},
        {"a b", "c", "a b_c.track"},  // the base is copied as given
        {std::string(4095, 'b'), "scene", std::string(4095, 'b')},
        {std::string(4090, 'b'), "xyz", std::string(4090, 'b') + "_xyz."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(sync_track_path(c.base.c_str(), c.name.c_str())), c.expected)
            << "base length " << c.base.size() << ", name " << c.name;
    }
}

TEST(SyncCreateDevice, RequiresARelativeBaseAndKeepsItEncoded) {
    // A null base and one that starts with '/' give a null device, so there is nothing to destroy
    // here.
    EXPECT_EQ(sync_create_device(nullptr), nullptr);
    EXPECT_EQ(sync_create_device("/abs/path"), nullptr);
    EXPECT_EQ(sync_create_device("/"), nullptr);

    const struct {
        const char* base;
        const char* stored;
    } cases[] = {{"assets/sync", "assets/sync"}, {"", ""}, {"my dir/sync", "my-20dir/sync"}, {"./x", "./x"}};
    for (const auto& c : cases) {
        sync_device* device = sync_create_device(c.base);
        ASSERT_NE(device, nullptr) << "base " << c.base;
        // The base is encoded when the device is created, which fits sync_track_path copying its
        // base unchanged.
        EXPECT_STREQ(device->base, c.stored);
        EXPECT_EQ(device->num_tracks, 0u);
        sync_destroy_device(device);
    }
}

TEST(SyncEncodeTrack, LaysOutTheCountThenNineBytesPerKeyLittleEndian) {
    // The second key has a negative row and type to pin down two's complement: -2 fills four bytes
    // as FE FF FF FF, and -1 is the single byte FF. The whole is 4 + 2 * 9 = 22 bytes.
    const sync_key keys[] = {{1, 1.0f, KEY_SMOOTH}, {-2, -2.0f, -1}};
    const std::vector<unsigned char> expected = {
        0x02, 0x00, 0x00, 0x00,                                // two keys
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x02,  // row 1, 1.0f, smooth
        0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0xC0, 0xFF,  // row -2, -2.0f, type -1
    };
    EXPECT_EQ(sync_encode_track(keys), expected);
}

class SyncDeviceReading : public testsupport::ScratchDirectoryTest {
  protected:
    // The scratch folder has to be the working directory before the tests use the device, because
    // the device's base is relative.
    void SetUp() override {
        ScratchDirectoryTest::SetUp();
        device = sync_create_device("assets/sync");
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override {
        sync_destroy_device(device);
        ScratchDirectoryTest::TearDown();
    }

    static std::vector<sync_key> keysOf(const sync_track* track) {
        // Copies the keys, so a result taken earlier does not change with the track. A count of 0
        // gives an empty vector, even if keys is null.
        return {track->keys, track->keys + track->num_keys};
    }

    sync_device* device = nullptr;
};

TEST_F(SyncDeviceReading, ReadsBackWhatTheWriterWrote) {
    // These values would show a loss on the way: negative zero, a fraction with no exact binary
    // form, the largest float and the smallest positive one. The rows go from a negative one to
    // the largest that 32 bits hold.
    const std::vector<sync_key> keys = {{-100, -0.0f, KEY_STEP},
                                        {0, 0.1f, KEY_LINEAR},
                                        {7, std::numeric_limits<float>::max(), KEY_SMOOTH},
                                        {64, std::numeric_limits<float>::denorm_min(), KEY_RAMP},
                                        {std::numeric_limits<std::int32_t>::max(), 1e-30f, KEY_STEP}};
    std::filesystem::create_directories("assets");
    // The file is written under the encoded name and asked for under the plain one, so the
    // device's own mapping from name to path is tested too.
    sync_write_track("assets/sync_cam-20pos-3Ax.track", keys);
    const sync_track* track = sync_get_track(device, "cam pos:x");
    ASSERT_NE(track, nullptr);
    EXPECT_STREQ(track->name, "cam pos:x");
    EXPECT_EQ(keysOf(track), keys);
}

// An editor swaps recompiled keys in: the track keeps its address, so handles taken before read the new keys;
// keys out of row order are dropped as a file's would be; no keys at all read 0.
TEST_F(SyncDeviceReading, SetKeysReplacesATracksKeysInPlace) {
    std::filesystem::create_directories("assets");
    const std::vector<sync_key> built = {{0, 4.0f, KEY_STEP}};
    sync_write_track("assets/sync_scene.track", built);
    const sync_track* track = sync_get_track(device, "scene");
    ASSERT_NE(track, nullptr);
    // Row 32 follows row 64, so of the three keys passed in only the first two are kept.
    const std::vector<sync_key> edited = {{0, 5.0f, KEY_STEP}, {64, 6.0f, KEY_LINEAR}, {32, 9.0f, KEY_STEP}};
    ASSERT_EQ(sync_set_keys(device, "scene", edited.data(), 3), 1);
    EXPECT_EQ(sync_get_track(device, "scene"), track);
    EXPECT_EQ(keysOf(track), (std::vector<sync_key>{{0, 5.0f, KEY_STEP}, {64, 6.0f, KEY_LINEAR}}));
    ASSERT_EQ(sync_set_keys(device, "scene", nullptr, 0), 1);
    EXPECT_EQ(track->num_keys, 0);
    EXPECT_DOUBLE_EQ(sync_get_val(track, 12.0), 0.0);
    // A name not held yet is asked for first (its file, here missing), then given the keys.
    ASSERT_EQ(sync_set_keys(device, "camera_pos_x", edited.data(), 1), 1);
    // Row 100 lies past the only key, at row 0, so the lookup holds that key's value.
    EXPECT_DOUBLE_EQ(sync_get_val(sync_get_track(device, "camera_pos_x"), 100.0), 5.0);
}

TEST_F(SyncDeviceReading, AMissingFileGivesATrackWithoutKeysThatReadsZero) {
    // A missing file does not show as a null track, so a caller can look up values in it without a
    // special case.
    const sync_track* track = sync_get_track(device, "scene");
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->num_keys, 0);
    EXPECT_DOUBLE_EQ(sync_get_val(track, 12.0), 0.0);
}

// The drawing thread asks for tracks: a track file that is a FIFO must not hold it until something writes
// to the FIFO, nor a link to a device feed it for ever, nor a file beyond any track's size be read; each
// reads as a missing file does, at once.
TEST_F(SyncDeviceReading, ATrackFileThatIsNoRegularFileOrTooLargeReadsAsMissing) {
    std::filesystem::create_directories("assets");
    testsupport::makeFifo("assets/sync_fifo.track");
    std::filesystem::create_symlink("/dev/zero", "assets/sync_zero.track");
    std::filesystem::create_symlink("/dev/urandom", "assets/sync_noise.track");
    const std::vector<sync_key> oneKey = {{0, 1.0f, KEY_STEP}};
    sync_write_track("assets/sync_long.track", oneKey);
    // The start of the file still holds a valid key, so only its length, one byte over the limit,
    // can make it read as missing.
    std::filesystem::resize_file("assets/sync_long.track", bytes::trackFileLimit.bytes + 1);
    // This ordinary track is asked for last, to show that the device still reads files after
    // turning the others down.
    sync_write_track("assets/sync_kept.track", oneKey);
    const struct {
        const char* name;
        int keys;
    } cases[] = {{"fifo", 0}, {"zero", 0}, {"noise", 0}, {"long", 0}, {"kept", 1}};
    for (const auto& c : cases) {
        const sync_track* track = nullptr;
        // The outcome tells only about the timing; the track itself comes out through the captured
        // variable.
        const testsupport::FifoCallOutcome outcome = testsupport::callBesideFifo(
            "assets/sync_fifo.track", [&] { track = sync_get_track(device, c.name); });
        EXPECT_TRUE(outcome.returnedInTime) << c.name << ": the read waited";
        ASSERT_NE(track, nullptr) << c.name;
        EXPECT_EQ(track->num_keys, c.keys) << c.name;
    }
}

TEST_F(SyncDeviceReading, ReadsEachNameOnceAndKeepsTracksApart) {
    const std::vector<sync_key> first = {{0, 1.0f, KEY_STEP}};
    std::filesystem::create_directories("assets");
    sync_write_track("assets/sync_scene.track", first);
    const sync_track* track = sync_get_track(device, "scene");
    ASSERT_NE(track, nullptr);

    // A changed file is not seen again: the first read is the track for the device's lifetime.
    sync_write_track("assets/sync_scene.track",
                     std::vector<sync_key>{{0, 2.0f, KEY_STEP}, {5, 3.0f, KEY_STEP}});
    EXPECT_EQ(sync_get_track(device, "scene"), track);
    EXPECT_EQ(keysOf(track), first);

    const sync_track* other = sync_get_track(device, "Scene");  // names compare by exact bytes
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, track);
    EXPECT_EQ(other->num_keys, 0);
    // Tracks stand in the order they were first asked for, and the second request for "scene"
    // added none.
    EXPECT_EQ(device->num_tracks, 2u);
    EXPECT_EQ(device->tracks[0], track);
    EXPECT_EQ(device->tracks[1], other);
}

TEST_F(SyncDeviceReading, AnEmptyBaseNamesFilesInTheWorkingDirectory) {
    // The underscore is written even after an empty base, so "scene" is looked for in
    // "_scene.track" and no folder is needed.
    sync_device* bare = sync_create_device("");
    ASSERT_NE(bare, nullptr);
    sync_write_track("_scene.track", std::vector<sync_key>{{0, 4.0f, KEY_STEP}});
    const sync_track* track = sync_get_track(bare, "scene");
    ASSERT_NE(track, nullptr);
    EXPECT_DOUBLE_EQ(sync_get_val(track, 3.0), 4.0);
    sync_destroy_device(bare);
}

// Overwrites the key count in the first four bytes, low byte first, and leaves the keys alone;
// bytes must hold at least four. The shifts work on an unsigned copy, so -1 gives four bytes of
// 0xFF.
std::vector<unsigned char> withCount(std::vector<unsigned char> bytes, std::int32_t count) {
    const auto bits = static_cast<std::uint32_t>(count);
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    return bytes;
}

// Keeps the first size bytes. The size must not exceed the length, as resize would then add zeros
// instead of cutting.
std::vector<unsigned char> cut(std::vector<unsigned char> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

TEST_F(SyncDeviceReading, KeepsOnlyCompleteKeysInIncreasingRowOrderFromDamagedFiles) {
    const std::vector<sync_key> three = {
        {0, 0.0f, KEY_LINEAR}, {10, 1.0f, KEY_LINEAR}, {20, 2.0f, KEY_LINEAR}};
    // Three keys take 4 + 3 * 9 = 31 bytes. Cutting one byte leaves two whole keys and 8 bytes of
    // the third; cutting to 4 + 9 * 2 + 2 = 24 leaves half of the third key's row.
    const std::vector<unsigned char> good = sync_encode_track(three);
    // After row 5 come 5, 3 and -7, which are dropped, and then 8, which is kept. The keys to be
    // dropped hold 9.0, so one kept by mistake would show by its value.
    const std::vector<sync_key> disordered = {{0, 0.0f, KEY_LINEAR},  {5, 1.0f, KEY_LINEAR},
                                              {5, 9.0f, KEY_LINEAR},  {3, 9.0f, KEY_LINEAR},
                                              {-7, 9.0f, KEY_LINEAR}, {8, 2.0f, KEY_LINEAR}};
    // The count in the file is an upper bound: zero or less gives no keys, and more than the file
    // holds gives the whole keys that are there.
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        std::vector<sync_key> expected;
    } cases[] = {
        {"empty file", {}, {}},
        {"count cut short", {3, 0}, {}},
        {"zero count", withCount(good, 0), {}},
        {"negative count", withCount(good, -1), {}},
        {"lowest count", withCount(good, std::numeric_limits<std::int32_t>::min()), {}},
        {"count beyond the file", withCount(good, 1000), three},
        {"count beyond memory", withCount(good, std::numeric_limits<std::int32_t>::max()), three},
        {"count below the keys present", withCount(good, 2), {three[0], three[1]}},
        {"last key cut short", cut(good, good.size() - 1), {three[0], three[1]}},
        {"file ends inside a row", cut(good, 4 + 9 * 2 + 2), {three[0], three[1]}},
        {"rows repeated or going back",
         sync_encode_track(disordered),
         {disordered[0], disordered[1], disordered[5]}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Each case needs a name of its own, since a repeated name would return the keys of the
        // case before.
        const std::string name = "case" + std::to_string(i);
        writeBytes(std::string("assets/sync_") + name + ".track", cases[i].bytes);
        const sync_track* track = sync_get_track(device, name.c_str());
        ASSERT_NE(track, nullptr) << cases[i].what;
        EXPECT_EQ(keysOf(track), cases[i].expected) << cases[i].what;
        // Whatever was dropped, lookups stay finite and inside the keys.
        for (const double row : {-1.0, 0.0, 4.5, 5.0, 9.5, 25.0}) {
            EXPECT_TRUE(std::isfinite(sync_get_val(track, row))) << cases[i].what << " row " << row;
        }
    }
}

TEST_F(SyncDeviceReading, SignExtendsTheTypeByteAndReadsUnknownTypesAsZero) {
    std::vector<unsigned char> bytes = sync_encode_track(std::vector<sync_key>{{0, 5.0f, 0}, {10, 6.0f, 0}});
    // Byte 12 is the first key's type: it follows 4 bytes of count, 4 of row and 4 of value. As a
    // signed byte, 0xFE is -2.
    bytes[12] = 0xFE;
    writeBytes("assets/sync_odd.track", bytes);
    const sync_track* track = sync_get_track(device, "odd");
    ASSERT_EQ(track->num_keys, 2);
    EXPECT_EQ(track->keys[0].type, -2);
    // Row 5 falls under the first key, whose unknown type gives 0 and not its value 5; row 10 is
    // on the second and last key, which gives its own 6.
    EXPECT_DOUBLE_EQ(sync_get_val(track, 5.0), 0.0);
    EXPECT_DOUBLE_EQ(sync_get_val(track, 10.0), 6.0);
}

TEST(SyncReadKeys, ReadsAStreamAsTheDeviceReadsAFile) {
    const std::vector<unsigned char> bytes =
        sync_encode_track(std::vector<sync_key>{{1, 1.0f, KEY_LINEAR}, {1, 2.0f, KEY_LINEAR}, {2, 3.0f, 0}});
    // fmemopen takes a non-const pointer, but a stream opened with "rb" does not write through it.
    // The vector must outlive the stream.
    std::FILE* stream = fmemopen(const_cast<unsigned char*>(bytes.data()), bytes.size(), "rb");
    ASSERT_NE(stream, nullptr);
    sync_key* keys = nullptr;
    // Starting at -1, which is no valid count, shows that the call sets it.
    std::int32_t count = -1;
    EXPECT_EQ(sync_read_keys(stream, &keys, &count), 1);
    std::fclose(stream);
    // Of the rows 1, 1 and 2 the repeated one is dropped, so the key with value 2 is missing and
    // row 2 comes second.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(keys[0].row, 1);
    EXPECT_EQ(keys[1].row, 2);
    // The array belongs to the caller and is released with free, not delete.
    std::free(keys);
}

}  // namespace
