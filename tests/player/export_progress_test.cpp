// The export's progress when standard error is no terminal: one line at each 5 % step and the summary, with
// the figures a reader needs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "export_progress.h"

namespace {

// Reads back everything put into the stream so far and leaves it open for the caller to close. The
// rewind is also what C requires between writing a stream and reading it.
std::string written(std::FILE* file) {
    std::rewind(file);
    std::string text;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        text += static_cast<char>(c);
    }
    return text;
}

// Matches may overlap, since each search resumes one character after the last hit.
int count(const std::string& text, const std::string& part) {
    int found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++found;
    }
    return found;
}

TEST(ExportProgress, WritesALineAtEveryFivePercentAndTheSummary) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ProgressSettings settings;
    settings.frames = 130;  // not a multiple of 20: each step is still written once
    settings.fps = 30;
    settings.width = 320;
    settings.height = 180;
    settings.stream = file;
    ExportProgress progress(settings);
    for (long long done = 1; done <= settings.frames; ++done) {
        progress.frameDone(done);
    }
    progress.summary("show.mp4", settings.frames);
    // Must come before fclose, which deletes a tmpfile.
    const std::string text = written(file);
    std::fclose(file);
    // Twenty steps of 5 % and the summary make 21 lines.
    EXPECT_EQ(count(text, "\n"), 21) << text;
    EXPECT_EQ(count(text, "\r"), 0) << text;
    // The leading space keeps 15%, 25% and the like from matching.
    EXPECT_EQ(count(text, " 5%"), 1) << text;
    EXPECT_NE(text.find("[##############################] 130/130 frames 100%"), std::string::npos) << text;
    // 130 frames at 30 fps last 4.33 s; the text stops before the encoding rate, which varies by
    // run.
    EXPECT_NE(text.find("show.mp4: 130 frames, 4.33 s, 320x180, encoded at "), std::string::npos) << text;
}

TEST(ExportProgress, BarShowsFramesPercentRateAndTimeLeft) {
    ProgressSettings settings;
    settings.frames = 1800;
    const ExportProgress progress(settings);
    // 450 of 1800 is 25 %, or 7.5 of 30 cells, shown as 7; the 1350 frames left at 10 fps take 135
    // s, 2:15.
    EXPECT_EQ(progress.barText(450, 10.0),
              "[#######-----------------------] 450/1800 frames  25% 10.0 fps 2:15 left");
    // At a rate of zero no time left can be worked out, hence the question mark.
    EXPECT_EQ(progress.barText(0, 0.0), "[------------------------------] 0/1800 frames   0% 0.0 fps ? left");
}

}  // namespace
