#include "track.h"

#include <cmath>
#include <limits>

namespace {

// Rows are whole numbers in 32 bits. A row outside that range is pinned to its ends before anything else, so
// that converting its floor is defined and the interpolation parameter stays within its interval.
double clampRow(double row) {
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    return row < lowest ? lowest : (row > highest ? highest : row);
}

}  // namespace

std::int32_t sync_find_key(const sync_track* t, std::int32_t row) {
    std::int32_t lo = 0;
    std::int32_t hi = t->num_keys;
    while (lo < hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (row > t->keys[mid].row) {
            lo = mid + 1;
        } else if (row == t->keys[mid].row) {
            return mid;
        } else {
            hi = mid;
        }
    }
    return lo - 1;
}

double sync_get_val(const sync_track* t, double row) {
    if (t->num_keys <= 0) {
        return 0.0;
    }
    if (std::isnan(row)) {
        return t->keys[0].value;
    }
    row = clampRow(row);
    const std::int32_t index = sync_find_key(t, static_cast<std::int32_t>(std::floor(row)));
    if (index < 0) {
        return t->keys[0].value;
    }
    if (index >= t->num_keys - 1) {
        return t->keys[t->num_keys - 1].value;
    }
    const sync_key& k0 = t->keys[index];
    const sync_key& k1 = t->keys[index + 1];
    // Rows increase strictly, so the span is at least 1; it is taken in 64 bits because the difference of two
    // 32-bit rows can exceed 32 bits.
    const auto span = static_cast<std::int64_t>(k1.row) - static_cast<std::int64_t>(k0.row);
    const double t01 = (row - k0.row) / static_cast<double>(span);
    const double v0 = k0.value;
    // The difference is taken in single precision, as the values are stored.
    const double d = static_cast<float>(k1.value - k0.value);
    switch (k0.type) {
        case KEY_STEP:
            return v0;
        case KEY_LINEAR:
            return v0 + d * t01;
        case KEY_SMOOTH:
            return v0 + d * (t01 * t01 * (3.0 - 2.0 * t01));
        case KEY_RAMP:
            return v0 + d * t01 * t01;
        default:
            return 0.0;
    }
}
