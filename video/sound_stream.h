// The sound stream of a video file, for VideoFile and JoinedVideoFile (neither header shows it): the whole
// Sound encoded into a stream of an OutputContainer, AAC in an MP4 and FLAC in a Matroska file, in the
// encoder's own block size, sample 0 at time 0 and silence past the sound's end. The caller says how far
// the sound goes (the pictures' length in sound frames), so the same calls give the same stream whoever
// makes them.
//
// Call order: construct before the container's header is written (it adds its stream), encodeUntil as the
// pictures grow, finish once at the end, before the container's finish. One thread at a time.
//
// The sound may have any number of channels the encoder takes: AAC takes the layouts it knows (up to 8
// channels, and 16), FLAC up to 8. Both are asked before anything is written (refusal), so that an export
// can refuse music before it draws.
//
// Errors: std::runtime_error beginning "video: ": a missing encoder or one that refuses the sound (the
// refusal's text), a failed conversion or write.
#pragma once

#include <memory>
#include <string>

#include "output_container.h"
#include "video_file.h"

namespace video {

class SoundStream {
  public:
    SoundStream(OutputContainer& container, const Sound& sound, int bitRate);
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Why a stream in a video at `path` (".mp4" or ".mkv") cannot hold sound of `channels` at `sampleRate`:
    // "the AAC encoder of a .mp4 video cannot take 9 channels at 44100 Hz: " + FFmpeg's reason; empty
    // when it can. The encoder is opened as the stream opens it, and closed again.
    static std::string refusal(const std::string& path, int channels, int sampleRate);

    // The sound frames that go with `pictures` frames at fps frames a second.
    long long framesFor(long long pictures, int fps) const;
    // Encodes whole blocks up to sound frame `until` of the file's timeline.
    void encodeUntil(long long until);
    // Encodes up to `until` with a short last block, then what the encoder still holds.
    void finish(long long until);

  private:
    struct Encoder;
    std::unique_ptr<Encoder> encoder;
};

}  // namespace video
