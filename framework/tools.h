// The row clock: music time in seconds to fractional sync rows, at the show's fixed 128 beats per minute and
// 16 rows per beat (2048/60 rows a second). It reads no device: the rate is a constant.
#pragma once

// Rows per second of music.
inline constexpr double rowsPerSecond = 2048.0 / 60.0;

// `seconds` × 2048/60; negative times give negative rows.
double timeToRow(double seconds);
