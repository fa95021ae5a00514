// One video file with sound, written frame by frame: H.264 pictures (yuv420p, BT.709) and the sound, AAC in
// an MP4 file, FLAC in a Matroska (.mkv) one, through FFmpeg's libraries (no child process).
//
// It only encodes and writes: the frames come from elsewhere (the frame capture), as RGBA rows, either way
// up. The sound is given whole at the start and is cut to the pictures: a file of n frames at fps frames a
// second holds n / fps seconds of it, sample 0 with frame 0, and silence past the sound's end. A file made
// without sound holds the pictures only: a segment of a longer video, to be joined to the others by
// JoinedVideoFile (joined_video_file.h), which encodes the sound once for the whole.
//
// The file is written under a temporary name of its own in the same folder (bytes::temporaryNameBeside) and
// only renamed to its path by finish, so a file at the path is always complete; a VideoFile destroyed before
// finish removes the temporary file. A file finished after fewer frames than planned (a stopped capture) is
// a complete, playable file of those frames.
//
// FFmpeg's own log is kept off standard error from the first construction on (ffmpeg_log.h): its reasons
// come back inside the messages thrown.
//
// Call order: construct (opens the file and writes its header), addFrame for each frame in order, finish;
// then destroy. Not thread-safe: one thread at a time, which need not be the one that made it.
//
// Errors: std::runtime_error with a message beginning "video: ": an extension other than ".mp4" or ".mkv"
// ("video: unknown extension of PATH (.mp4 or .mkv)"), a file that cannot be written ("video: cannot
// write PATH: " + FFmpeg's text), an encoder that is missing or refuses the settings, a failed write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace video {

struct Sound {
    int channels = 2;
    int sampleRate = 44100;
    const float* interleaved = nullptr;  // frames * channels samples in -1..1; borrowed until finish
    std::size_t frames = 0;
};

struct VideoSettings {
    // The frame size, which every caller sets: both even, as yuv420p halves the colour planes.
    int width = 0;
    int height = 0;
    int fps = 60;
    // x264's constant rate factor: 18 keeps the show's gradients and thin lines clean at 1080p.
    int quality = 18;
    // x264's speed preset: "veryfast" keeps the encoder well ahead of the software renderer. The quality
    // factor, not the preset, sets how clean the picture is; slower presets mostly make the file smaller.
    std::string preset = "veryfast";
    // x264's threads. Its own choice (one and a half a core) spends a quarter more time in all for the same
    // pictures, time taken from the renderer's threads when both share the machine; 6 still encodes 1080p
    // well ahead of the renderer.
    int encoderThreads = 6;
    int soundBitRate = 192000;  // AAC, bits a second; FLAC is lossless
    // Written as the container's own tags (an MP4's as named keys, Matroska's as simple tags, which
    // FFmpeg reads back in capitals: look them up without regard to case), for a reader that needs to
    // know what the file is, such as the join of an export's parts.
    std::map<std::string, std::string> tags;
};

// The order of the rows of a frame given to addFrame: top row first (a picture), or bottom row first (as the
// GL reads a target back, taken so without a flip).
enum class RowOrder { TopFirst, BottomFirst };

// Whether path names a container this writer knows (by its extension, ".mp4" or ".mkv").
bool isVideoPath(const std::string& path);
// Why a video at `path` (".mp4" or ".mkv") cannot take sound of `channels` at `sampleRate`, as its sound
// encoder says when asked (AAC in an MP4: the rates up to 96 kHz and the layouts it knows; FLAC in Matroska:
// up to 8 channels): "the AAC encoder of a .mp4 video cannot take 2 channels at 192000 Hz: Unsupported
// sample rate 192000". Empty when it can. Nothing is written, and nothing printed.
std::string soundRefusal(const std::string& path, int channels, int sampleRate);

class VideoFile {
  public:
    VideoFile(const std::string& path, const VideoSettings& settings, const Sound& sound);
    // Pictures only (settings.soundBitRate unused).
    VideoFile(const std::string& path, const VideoSettings& settings);
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // Encodes one frame: width * height * 4 bytes, R, G, B, A a pixel, rows in the order given, no padding;
    // and the sound up to its end.
    void addFrame(const std::uint8_t* rgba, RowOrder rows = RowOrder::TopFirst);
    // Encodes what the encoders still hold, writes the end of the file and renames it to its path.
    void finish();
    long long framesAdded() const;

  private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder;
};

}  // namespace video
