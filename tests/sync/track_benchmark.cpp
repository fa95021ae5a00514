// Lookup speed on a long track: one binary search over 10,000 keys plus one interpolation, with rows jumping
// around the track and with rows advancing as in the demo. Prints ns per lookup and the heap allocations made
// inside the timed loop (there must be none).
#include <benchmark/benchmark.h>

#include <vector>

#include "allocation_counter.h"
#include "track.h"

namespace {

void trackLookup(benchmark::State& state) {
    std::vector<sync_key> keys;
    for (int i = 0; i < 10000; ++i) {
        keys.push_back({i * 8, static_cast<float>(i % 17), i % 4});
    }
    const sync_track track{nullptr, keys.data(), static_cast<std::int32_t>(keys.size())};
    // The row advances by the argument in hundredths of a row per lookup: a large odd stride jumps around the
    // track so the search path cannot be learned; 140 is the demo's own pace of about 1.4 rows a frame.
    const double stride = static_cast<double>(state.range(0)) / 100.0;
    double row = 0.0;
    const long before = allocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sync_get_val(&track, row));
        row += stride;
        if (row > 80000.0) {
            row -= 80000.0;
        }
    }
    state.counters["allocations"] = static_cast<double>(allocationCount() - before);
    state.counters["keys"] = static_cast<double>(keys.size());
}

}  // namespace

BENCHMARK(trackLookup)->Arg(791937)->Arg(140);
BENCHMARK_MAIN();
