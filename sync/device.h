// The track player's device: it knows a base path, names each track's file after the base and the track's
// name, reads every track file once on first request and keeps the tracks until it is destroyed.
//
// A flat interface on plain records: failures are null or 0 results, nothing throws and nothing is printed.
// A missing track file is no failure: its track has no keys; nor is a name that is no regular file (a FIFO,
// a device, a folder) or a file larger than the track-file limit (read_limits.h), which read as missing.
// Lookups are in track.h; the writer of track files is track_writer.h.
//
// Call order: sync_create_device, then sync_get_track for each name (at set-up time: it reads files), then
// sync_get_val on the tracks (track.h), then sync_destroy_device, which frees every track it handed out.
// Not safe for concurrent use: the path helpers write static buffers and sync_get_track grows the device.
//
// Track file, little-endian: a signed 32-bit key count N, then N keys of 9 bytes each (signed 32-bit row,
// IEEE single value, signed 8-bit interpolation type). A file is read leniently: a count of zero or less
// gives no keys, a count beyond what the file holds or a file that ends inside a key gives the complete keys
// only, and a key whose row is not greater than the row of the key kept before it is dropped, so that the
// keys held always have strictly increasing rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "track.h"

struct sync_device {
    char* base;  // the base path given at creation, after path_encode
    sync_track** tracks;
    std::size_t num_tracks;
    // Set at creation and never changed: fread and fclose, and for open a function of fopen's signature that
    // opens regular files within the track-file limit only, without waiting on a FIFO.
    std::FILE* (*open)(const char* path, const char* mode);
    std::size_t (*read)(void* buffer, std::size_t size, std::size_t count, std::FILE* stream);
    int (*close)(std::FILE* stream);
};

// A new device for a relative base path; null when `base` is null or absolute, or memory runs out.
sync_device* sync_create_device(const char* base);

// Frees the device with every track it holds. Pointers from sync_get_track are invalid afterwards.
void sync_destroy_device(sync_device* d);

// The track named `name` (exact bytes), read from its file on the first request of that name; later requests
// return the same track without reading again. Null only when memory runs out. The track stays valid until
// the device is destroyed.
const sync_track* sync_get_track(sync_device* d, const char* name);

// Replaces the keys of the track named `name` (asked for first, as sync_get_track does, when it is not held
// yet) with a copy of `keys`, keeping only keys whose row is greater than the row kept before, as a file is
// read. The track's address stays the same, so pointers handed out before read the new keys from then on:
// this is how an editor swaps a recompiled timeline in between two frames. Returns 1, or 0 when memory runs
// out, with the old keys kept.
int sync_set_keys(sync_device* d, const char* name, const sync_key* keys, std::int32_t num_keys);

// The file of track `name` under `base`: base, "_", path_encode(name), ".track", cut to 4095 characters.
// The result lives in a static buffer that the next call overwrites.
const char* sync_track_path(const char* base, const char* name);

// `path` with every byte other than ASCII letters, digits, ".", "_" and "/" written as "-" and two upper-case
// hex digits; at most 4095 characters, never cutting an escape in half. The result lives in a static buffer
// that the next call overwrites.
const char* path_encode(const char* path);

// Reads the keys of one track file from `file` (left open), as the device does: on success returns 1 with
// `*keys` (malloc'd, null when there are none; the caller frees it) and `*num_keys` set; 0 when memory runs
// out, with nothing allocated. For tools that inspect a file by its own path.
int sync_read_keys(std::FILE* file, sync_key** keys, std::int32_t* num_keys);
