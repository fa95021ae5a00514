// The show's clock: how music time maps onto sync rows, beats and bars, and the track that says which scene
// a row belongs to. The show runs at a fixed 128 beats a minute with 16 rows a beat and 4 beats a bar, so a
// row is 60/2048 of a second (2048/60 rows a second) and a bar is 64 rows. Everything that turns seconds,
// beats or bars into rows reads these numbers here: the player's frame, the timeline and arrangement texts,
// the synthesiser's beat grid, the fixture and the picture tools. The scene track's name and its end code
// are here too, below everything that writes the track (the arrangement, the fixture) and everything that
// reads it (the scene table, the show's runtime).
//
// Pure arithmetic on constants: nothing here reads a device or a file.
#pragma once

#include <cstdint>

namespace showclock {

inline constexpr double beatsPerMinute = 128.0;
inline constexpr int rowsPerBeat = 16;
inline constexpr int beatsPerBar = 4;
inline constexpr int rowsPerBar = rowsPerBeat * beatsPerBar;
// 60/128 s; written from the tempo so that the synthesiser's beat grid is the rows' own.
inline constexpr double secondsPerBeat = 60.0 / beatsPerMinute;
// The double nearest to 2048/60 = 34.1333...
inline constexpr double rowsPerSecond = 2048.0 / 60.0;
static_assert(rowsPerBeat * beatsPerMinute == 2048.0, "rowsPerSecond is rowsPerBeat beats a second");

// The track whose value at a row is the code of the scene shown there (scene_table.h); the end code ends
// the show.
inline constexpr char sceneTrackName[] = "scene";
inline constexpr float endSceneCode = -1.0f;

// A whole row as bar, beat within the bar and row within the beat, all counted from 0.
struct BarBeatRow {
    std::int64_t bar = 0;
    int beat = 0;
    int row = 0;
};

// `row` seconds: row / (2048/60).
inline constexpr double rowToTime(double row) {
    return row / rowsPerSecond;
}
// The whole row of BAR:BEAT:ROW; no range check (the texts that read positions check their own).
inline constexpr std::int64_t rowOf(std::int64_t bar, std::int64_t beat, std::int64_t row = 0) {
    return (bar * beatsPerBar + beat) * rowsPerBeat + row;
}
// The bar, beat and row a whole row lies in; rows before 0 count back from bar -1.
inline BarBeatRow barBeatRowOf(std::int64_t row) {
    const std::int64_t bar = row >= 0 ? row / rowsPerBar : -((-row + rowsPerBar - 1) / rowsPerBar);
    const std::int64_t inBar = row - bar * rowsPerBar;
    return {bar, int(inBar / rowsPerBeat), int(inBar % rowsPerBeat)};
}
// The beat (fractional) that `seconds` of music falls on.
inline double beatOfTime(double seconds) {
    return seconds / secondsPerBeat;
}

}  // namespace showclock

// The row clock of the frame: `seconds` × 2048/60; negative times give negative rows.
double timeToRow(double seconds);
