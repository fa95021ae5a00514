// Reads a whole Ogg Vorbis file into memory as float samples, the reader beside ogg_writer.h: for the tools
// and tests that look at the music as it ships (its loudness, its picture) and for the export's sound.
//
// One call decodes everything and keeps nothing. The result has one channel count and one rate for the whole
// file, because everything that reads it (the export's audio stream, the music picture) has one: a chained
// file (parts one after another, `cat a.ogg b.ogg`) is read whole when every part has the first part's
// channels and rate, and refused before any decoding when one differs.
//
// A recoverable hole in the data (a damaged or missing page, which the decoder skips) does not end the
// music: the reader goes on after it and, where the stream's own positions say how much was lost, puts that
// much silence in its place, so what follows stays on time. `holes` counts them for the caller to report.
//
// Errors, all std::runtime_error naming the file:
//   "cannot read PATH: REASON"                     missing, a folder, unreadable
//   "not an Ogg Vorbis file: PATH"                 (": the Vorbis headers are damaged" and the like after it)
//   "PATH: part N of the chained Ogg has ..."      a later part with other channels or another rate, thrown
//                                                  as MusicLayoutChanges: a file that players which resample
//                                                  as they go (SDL_mixer) play, and only this reader refuses
//   "PATH: damaged Ogg Vorbis data after S s: ..."  damage the decoder cannot step over
//   "PATH: more than 2 hours of music"            longer than maxOggSeconds (a damaged length, or not music)
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct DecodedAudio {
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> interleaved;  // channels samples a frame, in -1..1
    int holes = 0;                   // recoverable holes stepped over (0 for an undamaged file)

    std::size_t frames() const { return channels > 0 ? interleaved.size() / std::size_t(channels) : 0; }
    double seconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

// A chained file whose parts do not all have the first part's channels and rate: what() is "PATH: " +
// change(), the change said without the path.
class MusicLayoutChanges : public std::runtime_error {
  public:
    MusicLayoutChanges(const std::string& path, std::string change)
        : std::runtime_error(path + ": " + change), changeText(std::move(change)) {}
    const std::string& change() const { return changeText; }

  private:
    std::string changeText;
};

// Twice a long show (an hour or so), low enough that a damaged length cannot take the machine's memory
// (two hours of stereo at 44.1 kHz are 2.5 GB of floats).
inline constexpr double maxOggSeconds = 2.0 * 3600.0;

DecodedAudio readOggVorbis(const std::string& path);
