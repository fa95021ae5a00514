#include "ogg_reader.h"

#include <sys/stat.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Owns the decoder state once ov_open_callbacks has taken the stream; before that, the stream alone.
struct VorbisFile {
    OggVorbis_File file{};
    std::FILE* stream = nullptr;
    bool open = false;
    ~VorbisFile() {
        if (open) {
            ov_clear(&file);  // closes the stream too
        } else if (stream != nullptr) {
            std::fclose(stream);
        }
    }
};

std::string openReason(int result) {
    switch (result) {
        case OV_EBADHEADER:
            return ": the Vorbis headers are damaged";
        case OV_EVERSION:
            return ": an unknown Vorbis version";
        case OV_EREAD:
            return ": a read failed";
        default:
            return "";
    }
}

std::string streamReason(long result) {
    switch (result) {
        case OV_EREAD:
            return "a read failed";
        case OV_EBADLINK:
            return "a part of the stream cannot be decoded";
        default:
            return "the decoder failed (" + std::to_string(result) + ")";
    }
}

std::string channelsAtRate(const vorbis_info& info) {
    return std::to_string(info.channels) + (info.channels == 1 ? " channel" : " channels") + " at " +
           std::to_string(info.rate) + " Hz";
}

void checkSameLayout(const std::string& path, const vorbis_info& first, const vorbis_info& info, long part) {
    if (info.channels != first.channels || info.rate != first.rate) {
        throw MusicLayoutChanges(path, "part " + std::to_string(part + 1) + " of the chained Ogg has " +
                                           channelsAtRate(info) + ", the first " + channelsAtRate(first) +
                                           "; the music must keep one channel count and rate throughout");
    }
}

// The identification header of every part that begins in the file, from the pages that start a stream:
// libvorbisfile sees a part only when its serial number is new, and decodes a part that repeats one with
// the codebooks of the part before, so the reader looks for itself.
struct PartStart {
    long serial;
    int channels;
    long rate;
};

std::vector<PartStart> partStarts(std::FILE* stream) {
    std::vector<PartStart> starts;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    for (;;) {
        ogg_page page;
        const int found = ogg_sync_pageout(&sync, &page);
        if (found == 1) {
            // The identification packet: 1, "vorbis", a 32-bit version, the channels, the 32-bit rate.
            const unsigned char* body = page.body;
            if (ogg_page_bos(&page) && page.body_len >= 16 && std::memcmp(body, "\x01vorbis", 7) == 0) {
                const long rate = long(body[12]) | long(body[13]) << 8 | long(body[14]) << 16 |
                                  long(std::uint32_t(body[15]) << 24);
                starts.push_back({ogg_page_serialno(&page), body[11], rate});
            }
            continue;
        }
        if (found < 0) {
            continue;  // bytes skipped to the next page: damage the decoder deals with
        }
        char* buffer = ogg_sync_buffer(&sync, 65536);
        const std::size_t got = std::fread(buffer, 1, 65536, stream);
        if (got == 0) {
            break;
        }
        ogg_sync_wrote(&sync, static_cast<long>(got));
    }
    ogg_sync_clear(&sync);
    std::rewind(stream);
    return starts;
}

}  // namespace

DecodedAudio readOggVorbis(const std::string& path) {
    VorbisFile vorbis;
    // Opened here rather than by ov_fopen so that a missing file or a folder says so, not "not Ogg Vorbis".
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) {
        throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        throw std::runtime_error("cannot read " + path + ": " +
                                 std::strerror(S_ISDIR(status.st_mode) ? EISDIR : EINVAL));
    }
    vorbis.stream = std::fopen(path.c_str(), "rb");
    if (vorbis.stream == nullptr) {
        throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
    }
    // Scanned before the decoder opens the stream: it keeps its own account of the position it reads at.
    const std::vector<PartStart> starts = partStarts(vorbis.stream);
    const int opened = ov_open_callbacks(vorbis.stream, &vorbis.file, nullptr, 0, OV_CALLBACKS_DEFAULT);
    if (opened != 0) {
        throw std::runtime_error("not an Ogg Vorbis file: " + path + openReason(opened));
    }
    vorbis.open = true;

    const vorbis_info& first = *ov_info(&vorbis.file, 0);
    for (std::size_t part = 1; part < starts.size(); ++part) {
        vorbis_info info{};
        info.channels = starts[part].channels;
        info.rate = starts[part].rate;
        checkSameLayout(path, first, info, static_cast<long>(part));
        for (std::size_t earlier = 0; earlier < part; ++earlier) {
            if (starts[earlier].serial == starts[part].serial) {
                throw std::runtime_error(
                    path + ": part " + std::to_string(part + 1) +
                    " of the chained Ogg has the serial number of part " + std::to_string(earlier + 1) +
                    ", which makes it undecodable; join parts of different serial numbers");
            }
        }
    }
    if (first.rate <= 0) {
        throw std::runtime_error("not an Ogg Vorbis file: " + path + ": a rate of " +
                                 std::to_string(first.rate));
    }
    // libvorbisfile leaves a chained file positioned at a later part than the first after opening it.
    if (ov_streams(&vorbis.file) > 1 && ov_raw_seek(&vorbis.file, 0) != 0) {
        throw std::runtime_error(path +
                                 ": damaged Ogg Vorbis data: cannot go back to the start of the chain");
    }
    const double totalFrames = static_cast<double>(ov_pcm_total(&vorbis.file, -1));
    const auto maxFrames = static_cast<std::int64_t>(maxOggSeconds * static_cast<double>(first.rate));
    if (totalFrames > static_cast<double>(maxFrames)) {
        throw std::runtime_error(path + ": more than 2 hours of music");
    }

    DecodedAudio audio{first.channels, static_cast<int>(first.rate), {}, 0};
    const auto channels = static_cast<std::size_t>(audio.channels);
    if (totalFrames > 0) {
        audio.interleaved.reserve(static_cast<std::size_t>(totalFrames) * channels);
    }
    std::int64_t produced = 0;
    for (;;) {
        float** pcm = nullptr;
        int part = 0;
        const long got = ov_read_float(&vorbis.file, &pcm, 4096, &part);
        if (got == 0) {
            break;
        }
        if (got == OV_HOLE) {
            ++audio.holes;
            continue;
        }
        if (got < 0) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(produced) / first.rate);
            throw std::runtime_error(path + ": damaged Ogg Vorbis data after " + seconds +
                                     " s: " + streamReason(got));
        }
        // Damage can hide a part from the scan at the start; its own header still tells.
        checkSameLayout(path, first, *ov_info(&vorbis.file, part), part);
        if (audio.holes > 0) {
            // The decoder's position comes from the pages' granule positions, so after a hole it jumps past
            // the samples that were lost: fill them with silence, up to the length the stream declares.
            const std::int64_t start = ov_pcm_tell(&vorbis.file) - got;
            std::int64_t gap = start - produced;
            if (totalFrames > 0) {
                gap = std::min<std::int64_t>(gap, static_cast<std::int64_t>(totalFrames) - got - produced);
            }
            if (gap > 0) {
                audio.interleaved.insert(audio.interleaved.end(), static_cast<std::size_t>(gap) * channels,
                                         0.0f);
                produced += gap;
            }
        }
        if (produced + got > maxFrames) {
            throw std::runtime_error(path + ": more than 2 hours of music");
        }
        for (long i = 0; i < got; ++i) {
            for (std::size_t c = 0; c < channels; ++c) {
                audio.interleaved.push_back(pcm[c][i]);
            }
        }
        produced += got;
    }
    return audio;
}
