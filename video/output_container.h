// The container of a video file as it is written, for VideoFile and JoinedVideoFile (neither header shows
// it): FFmpeg's muxer on a file under a temporary name in the same folder (bytes::temporaryNameBeside: one of
// its own, made exclusively), renamed to its path by finish and removed when destroyed before, so a file at
// the path is always complete. An MP4 for a path ending ".mp4", a Matroska file for one ending ".mkv".
//
// Call order: construct (opens the file), add the streams to get(), writeHeader once, write the packets,
// finish; then destroy. One thread at a time.
//
// Errors: std::runtime_error beginning "video: ": "video: unknown extension of PATH (.mp4 or .mkv)", "video:
// cannot write PATH: " + FFmpeg's text, and a failed write, header or trailer.
#pragma once

#include <map>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

namespace video {

// FFmpeg's calls report failure as a negative code: thrown as "video: WHAT: " + FFmpeg's text, and the line
// FFmpeg logged for it in brackets when it logged one (ffmpeg_log.h).
int check(int code, const std::string& what);
std::string errorText(int code);

// FFmpeg's muxer for a path ending ".mp4" (MP4) or ".mkv" (Matroska); null for any other.
const AVOutputFormat* containerFormatOf(const std::string& path);

class OutputContainer {
  public:
    explicit OutputContainer(const std::string& path);
    ~OutputContainer();
    OutputContainer(const OutputContainer&) = delete;
    OutputContainer& operator=(const OutputContainer&) = delete;

    AVFormatContext* get() const { return format; }
    const std::string& path() const { return finalPath; }
    bool isMp4() const { return mp4; }
    // Whether the streams' encoders must give their headers apart (AV_CODEC_FLAG_GLOBAL_HEADER).
    bool wantsGlobalHeaders() const { return (format->oformat->flags & AVFMT_GLOBALHEADER) != 0; }
    // Writes the header once every stream is there, with the file's tags; indexFirst puts an MP4's index up
    // front (faststart).
    void writeHeader(bool indexFirst, const std::map<std::string, std::string>& tags = {});
    // Writes packet, whose times are in `from`, into stream; takes its data and leaves it empty.
    void write(AVPacket* packet, AVRational from, AVStream* stream);
    // Writes the end of the file and renames it to its path.
    void finish();

  private:
    std::string finalPath;
    std::string temporaryPath;
    bool mp4 = false;
    AVFormatContext* format = nullptr;
    bool finished = false;
};

}  // namespace video
