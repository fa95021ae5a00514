// Reads a whole Ogg Vorbis file into memory as float samples, the reader beside ogg_writer.h: for the tools
// and tests that look at the music as it ships (its loudness, its picture).
//
// One call decodes everything and keeps nothing. A file that is not Ogg Vorbis throws std::runtime_error
// "not an Ogg Vorbis file: PATH".
#pragma once

#include <string>
#include <vector>

struct DecodedAudio {
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> interleaved;  // channels samples a frame, in -1..1

    std::size_t frames() const { return channels > 0 ? interleaved.size() / std::size_t(channels) : 0; }
};

DecodedAudio readOggVorbis(const std::string& path);
