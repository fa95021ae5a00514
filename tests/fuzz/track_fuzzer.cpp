// libFuzzer target: arbitrary bytes as a track file, read as the player reads one, then looked up at rows
// around and between its keys; the same bytes as a track name for the path helpers. AddressSanitizer
// catches any read outside the keys; the checks below catch a broken invariant.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "device.h"
#include "track.h"

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "track fuzzer: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input gets an empty temporary file because fmemopen may refuse a size of 0. Casting
    // const away is sound as mode "rb" only reads.
    std::FILE* stream = size == 0 ? std::tmpfile() : fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    check(stream != nullptr, "cannot open the input as a stream");
    sync_track track{nullptr, nullptr, 0};
    const int read = sync_read_keys(stream, &track.keys, &track.num_keys);
    std::fclose(stream);
    // Damaged bytes must give 1 as well: any other result aborts the run.
    check(read == 1, "out of memory");
    check(track.num_keys >= 0, "negative key count");
    // Four bytes go before the keys and nine to each key, so 22 bytes allow (22 - 4) / 9 = 2 keys.
    // Sizes below 4 are split off because the unsigned subtraction would wrap.
    check(static_cast<std::size_t>(track.num_keys) <= (size < 4 ? 0 : (size - 4) / 9),
          "more keys than bytes");
    for (std::int32_t i = 1; i < track.num_keys; ++i) {
        check(track.keys[i - 1].row < track.keys[i].row, "rows not strictly increasing");
    }
    for (std::int32_t i = 0; i < track.num_keys; ++i) {
        const sync_key& key = track.keys[i];
        // Two finite values can still differ by more than a float holds, as 3e38 and -3e38 do, so
        // the difference is tested too. The last key has no span after it.
        const bool finiteSpan = i + 1 < track.num_keys && std::isfinite(key.value) &&
                                std::isfinite(track.keys[i + 1].value - key.value);
        // Rows are whole and strictly increasing, so row + 0.999 still lies before the next key.
        for (const double probe :
             {key.row - 0.5, static_cast<double>(key.row), key.row + 0.25, key.row + 0.999}) {
            const double value = sync_get_val(&track, probe);
            if (finiteSpan && probe >= key.row) {
                check(std::isfinite(value), "a non-finite value between finite keys");
            }
        }
    }
    // These lie at or beyond the edges of 32-bit rows, and run even for a track without keys. The
    // results are not compared with anything.
    for (const double probe : {-1e300, -2147483649.0, 0.0, 2147483648.0, 1e300, std::nan(""), HUGE_VAL}) {
        sync_get_val(&track, probe);
    }
    std::free(track.keys);

    // The input may hold zero bytes; through c_str() the helpers see the name up to the first one.
    const std::string name(reinterpret_cast<const char*>(data), size);
    const char* encoded = path_encode(name.c_str());
    const std::size_t length = std::strlen(encoded);
    check(length <= 4095, "encoded name too long");
    for (std::size_t i = 0; i < length; ++i) {
        const char c = encoded[i];
        check(c == '-' || c == '.' || c == '_' || c == '/' || (c >= '0' && c <= '9') ||
                  (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'),
              "an unencoded byte in an encoded name");
        // An escape is the dash and two more characters, which the loop then steps over.
        if (c == '-') {
            check(i + 2 < length, "an escape cut in half");
            i += 2;
        }
    }
    check(std::strlen(sync_track_path("assets/sync", name.c_str())) <= 4095, "track path too long");
    return 0;
}
