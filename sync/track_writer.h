// Writes sync track files, the format that device.h reads: a little-endian signed 32-bit key count, then
// 9 bytes per key (row, value, interpolation type as a signed byte).
//
// Keys are written as given, without checks, so that tests can also make files the reader must correct.
// For a file that reads back key for key, give strictly increasing rows and types 0 to 3 (the timeline
// compiler of tracktool checks that). A key's type is stored in one byte: values outside -128..127 wrap.
// Nothing is kept between calls.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "track.h"

// The bytes of a track file holding `keys`. Throws std::length_error for more keys than a 32-bit count holds.
std::vector<unsigned char> sync_encode_track(std::span<const sync_key> keys);

// What keeps `content`, a whole track file, from being one this writer makes (4 + 9 N bytes for a key count
// N of 0 or more), or "" when nothing does: "3 bytes, fewer than its 4-byte key count", "negative key count
// -1" or "40 bytes where 5 keys take 49". The player reads such a file leniently (device.h); a tool that
// inspects one says it is damaged instead.
std::string sync_track_file_problem(std::span<const std::uint8_t> content);

// Writes the track file at `path`, replacing any file there. Throws std::runtime_error naming the path and
// the system's reason when it cannot be written.
void sync_write_track(const std::string& path, std::span<const sync_key> keys);
