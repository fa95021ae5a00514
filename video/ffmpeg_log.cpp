#include "ffmpeg_log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <mutex>

namespace video {

namespace {

// A line may come in several calls; the part so far, and the last complete line.
thread_local std::string lineSoFar;
thread_local std::string lastLine;

void keepErrorLine(void* context, int level, const char* format, va_list arguments) {
    if (level > AV_LOG_ERROR) {
        return;
    }
    char text[1024];
    // The prefix ("[aac @ 0x...] ") names an object by its address; the text alone is what helps.
    int noPrefix = 0;
    av_log_format_line2(context, level, format, arguments, text, sizeof text, &noPrefix);
    lineSoFar += text;
    if (!lineSoFar.empty() && lineSoFar.back() == '\n') {
        lineSoFar.pop_back();
        lastLine = std::move(lineSoFar);
        lineSoFar.clear();
    }
}

}  // namespace

void keepFfmpegLogQuiet() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(keepErrorLine);
    });
}

std::string lastFfmpegError() {
    std::string line = std::move(lastLine);
    lastLine.clear();
    lineSoFar.clear();
    return line;
}

}  // namespace video
