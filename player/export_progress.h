// The progress of an export on standard error: a bar with the frames done, the percentage, the frames a
// second and the time left, redrawn in place on a terminal and written as a plain line at every 5 % when
// standard error is a file or a pipe; and the summary line at the end.
//
// Call order: construct when the first frame is about to be drawn (the clock starts then), frameDone after
// each frame written, then summary (or nothing, when the export failed). Only reports: it never stops
// anything. One thread.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

struct ProgressSettings {
    long long frames = 0;  // frames planned
    int fps = 60;          // of the export, for the seconds of the summary
    int width = 0;
    int height = 0;
    std::FILE* stream = stderr;
    // Redraw in place; by default when the stream is a terminal.
    bool terminal = false;
};

class ExportProgress {
  public:
    explicit ExportProgress(const ProgressSettings& settings);

    void frameDone(long long done);
    // "PATH: N frames, S s, WxH, encoded at F fps (X.XXx real time)" after the bar.
    void summary(const std::string& path, long long done);

    // The bar's text for `done` of the planned frames at `rate` frames a second, without line ends.
    std::string barText(long long done, double rate) const;

  private:
    double elapsedSeconds() const;

    ProgressSettings settings;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point lastDrawn;
    int lastTwentieth = 0;  // the last 5 % step written as a line
    bool drawn = false;
};

// Whether the file is a terminal (isatty), for ProgressSettings::terminal.
bool isTerminal(std::FILE* stream);
