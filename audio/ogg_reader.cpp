#include "ogg_reader.h"

#include <vorbis/vorbisfile.h>

#include <stdexcept>

DecodedAudio readOggVorbis(const std::string& path) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        throw std::runtime_error("not an Ogg Vorbis file: " + path);
    }
    const vorbis_info* info = ov_info(&file, -1);
    DecodedAudio audio{info->channels, int(info->rate), {}};
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long got = ov_read_float(&file, &pcm, 4096, &section);
        if (got <= 0) {
            break;
        }
        for (long i = 0; i < got; ++i) {
            for (int c = 0; c < audio.channels; ++c) {
                audio.interleaved.push_back(pcm[c][i]);
            }
        }
    }
    ov_clear(&file);
    return audio;
}
