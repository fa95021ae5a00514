/*
 * Turns a count of finished frames into a bar or into plain lines, and at the end into a summary.
 * Rates are averages since construction, not of the latest frames. frameDone decides whether a
 * report is due and barText formats it; what was last shown is remembered so that the next call
 * can skip, and so that summary knows whether a bar is still open on its line.
 */
#include "export_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int barWidth = 30;

std::string formatTime(double seconds) {
    // Rounded before it is split, so 59.6 s shows as 1:00 and never as 0:60.
    const long long whole = std::llround(std::max(seconds, 0.0));
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

}  // namespace

bool isTerminal(std::FILE* stream) {
    return ::isatty(::fileno(stream)) != 0;
}

// lastDrawn copies start, so start must stay declared before it in the class. It also holds back
// the first bar for 200 ms, unless the last frame comes sooner.
ExportProgress::ExportProgress(const ProgressSettings& settings)
    : settings(settings), start(std::chrono::steady_clock::now()), lastDrawn(start) {}

double ExportProgress::elapsedSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string ExportProgress::barText(long long done, double rate) const {
    const double part = settings.frames > 0 ? static_cast<double>(done) / settings.frames : 1.0;
    // Cut down, not rounded: 150 of 600 frames is 7.5 cells and fills 7 of the 30, so the bar is
    // full only when every frame is done.
    const int filled = static_cast<int>(part * barWidth);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(barWidth, '-');
    char text[160];
    const std::string left = rate > 0.0 ? formatTime((settings.frames - done) / rate) : "?";
    std::snprintf(text, sizeof text, "[%s] %lld/%lld frames %3d%% %.1f fps %s left", bar.c_str(), done,
                  settings.frames, static_cast<int>(part * 100.0), rate, left.c_str());
    return text;
}

void ExportProgress::frameDone(long long done) {
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - start).count();
    const double rate = elapsed > 0.0 ? done / elapsed : 0.0;
    if (settings.terminal) {
        // A few redraws a second are enough to read, and cheap next to a frame.
        if (done < settings.frames && now - lastDrawn < std::chrono::milliseconds(200)) {
            return;
        }
        lastDrawn = now;
        // Back to the start of the line, and what a longer bar before left there erased.
        std::fprintf(settings.stream, "\r%s\x1b[K", barText(done, rate).c_str());
        drawn = true;
    } else {
        // Whole division gives the 5 % step reached: of 300 frames, 14 give 0 and 15 give 1. Step
        // 0 writes nothing, and a short export can jump several steps in one line.
        const int twentieth = settings.frames > 0 ? static_cast<int>(done * 20 / settings.frames) : 20;
        if (twentieth <= lastTwentieth) {
            return;
        }
        lastTwentieth = twentieth;
        std::fprintf(settings.stream, "%s\n", barText(done, rate).c_str());
    }
    // The redrawn bar ends without a newline, so a buffered stream could hold it back.
    std::fflush(settings.stream);
}

void ExportProgress::summary(const std::string& path, long long done) {
    const double elapsed = elapsedSeconds();
    // Length of the exported span, not time spent: 1800 frames at 60 fps are 30 s, and made in 60
    // s they read as 0.50x.
    const double seconds = static_cast<double>(done) / settings.fps;
    const double rate = elapsed > 0.0 ? done / elapsed : 0.0;
    // Closes the bar's line so that the summary starts on its own.
    if (drawn) {
        std::fputc('\n', settings.stream);
    }
    std::fprintf(settings.stream, "%s: %lld frames, %.2f s, %dx%d, encoded at %.1f fps (%.2fx real time)\n",
                 path.c_str(), done, seconds, settings.width, settings.height, rate,
                 elapsed > 0.0 ? seconds / elapsed : 0.0);
    std::fflush(settings.stream);
}
