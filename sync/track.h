// One sync track in memory and the lookup of its value at a fractional row.
//
// A track is a list of keys in strictly increasing row order; each key says how the value moves towards the
// next key (step, linear, smooth, ramp). The lookup is a binary search plus one interpolation: no allocation,
// no file access, and it never reads outside the keys. This unit neither reads nor writes files (device.h
// reads, track_writer.h writes).
//
// Tracks are made and owned by the device of device.h; callers hold read-only pointers.
#pragma once

#include <cstdint>

// Interpolation from a key towards the next one, as stored in a key's `type`.
enum sync_key_type { KEY_STEP = 0, KEY_LINEAR = 1, KEY_SMOOTH = 2, KEY_RAMP = 3 };

struct sync_key {
    std::int32_t row;
    float value;
    std::int32_t type;  // a sync_key_type; any other value makes the key's interval read as 0
};

struct sync_track {
    char* name;
    sync_key* keys;
    std::int32_t num_keys;  // keys held in `keys`; 0 when the track's file was missing
};

// The track's value at `row`: the first key's value before the first key, the last key's value from the last
// key on, and between two keys the interpolation of the earlier key. A track without keys gives 0. Rows
// outside the 32-bit range clamp to its ends; a NaN row gives the first key's value.
double sync_get_val(const sync_track* t, double row);

// The index of the last key whose row is at most `row`, or -1 when every key lies after it.
std::int32_t sync_find_key(const sync_track* t, std::int32_t row);
