// Writes the fuzzers' seed inputs with the project's own writers: a few valid track files and packs, so
// that the fuzzers start from the formats' real shapes. Usage: fuzz_seeds TRACK_DIR PACK_DIR.
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "pack_writer.h"
#include "track_writer.h"

namespace {

// Bytes may be any type with data() and size(), but its elements must be one byte wide, since
// size() is passed on as the byte count. The stream is a temporary, so the file is flushed and
// closed when the statement ends.
template <typename Bytes>
void writeSeed(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: fuzz_seeds TRACK_DIR PACK_DIR\n", stderr);
        return 2;
    }
    const std::string tracks = argv[1];
    const std::string packs = argv[2];

    // In order: no keys; one key; a key of each interpolation; the two extreme rows, whose
    // distance of 4294967295 does not fit a signed 32-bit integer; and rows that repeat and then
    // go back (5, 5, 3), the last with a raw type of 9.
    const std::vector<std::vector<sync_key>> trackSeeds = {
        {},
        {{0, 1.0f, KEY_STEP}},
        {{0, 0.0f, KEY_LINEAR}, {10, 1.0f, KEY_SMOOTH}, {20, -1.0f, KEY_RAMP}, {30, 2.0f, KEY_STEP}},
        {{std::numeric_limits<std::int32_t>::min(), -1e30f, KEY_LINEAR},
         {std::numeric_limits<std::int32_t>::max(), 1e30f, KEY_LINEAR}},
        {{5, 1.0f, KEY_LINEAR}, {5, 2.0f, KEY_LINEAR}, {3, 3.0f, 9}},
    };
    for (std::size_t i = 0; i < trackSeeds.size(); ++i) {
        writeSeed(tracks + "/seed" + std::to_string(i) + ".track", sync_encode_track(trackSeeds[i]));
    }

    // The second pack has an empty entry between two filled ones; the third has a name of 255
    // characters.
    const std::vector<std::vector<pack::PackEntry>> packSeeds = {
        {{"title.dds", std::vector<std::uint8_t>(140, 7)}},
        {{"a.dds", {1, 2, 3}}, {"b.dds", {}}, {"c.bin", std::vector<std::uint8_t>(130, 1)}},
        {{std::string(255, 'n'), {0}}},
    };
    for (std::size_t i = 0; i < packSeeds.size(); ++i) {
        writeSeed(packs + "/seed" + std::to_string(i) + ".pack", pack::encodePack(packSeeds[i]));
    }
    return 0;
}
