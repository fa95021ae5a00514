/*
 * Encodes a signal to an Ogg Vorbis file in one pass, holding only a buffer of samples at a time.
 * Frames go into libvorbis's analysis buffer, come out as blocks, become packets through the
 * bitrate manager, and gather into Ogg pages that are written as soon as they are ready. The
 * encoder is set up before the output is opened, so refused settings create no file. The writing
 * runs inside bytes::replaceFile, so an exception at any step there discards the temporary file.
 */
#include "ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "file_bytes.h"
#include "stop_request.h"

namespace {

// The libvorbis and libogg records, cleared in reverse order of set-up whatever path leaves the writer.
struct Encoder {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // True once dsp, block and stream are initialised. Until then the destructor must leave them
    // alone, as when the encoder refuses the settings.
    bool analysing = false;

    Encoder() {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }
    ~Encoder() {
        // The block was set up on dsp, and dsp points to info, so each goes before what it relies
        // on.
        if (analysing) {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
        }
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
};

// Closes the file when an exception unwinds and ignores the result. The normal path releases the
// pointer first and checks fclose itself, so the file is not closed twice.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The page points into the stream's own memory, so it must be written before the stream is used
// again. The message takes the final path, not the temporary one.
void writePage(std::FILE* file, const ogg_page& page, const std::string& path) {
    if (std::fwrite(page.header, 1, page.header_len, file) != static_cast<std::size_t>(page.header_len) ||
        std::fwrite(page.body, 1, page.body_len, file) != static_cast<std::size_t>(page.body_len)) {
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    }
}

// Parts joined into one file (`cat a.ogg b.ogg`) must differ in their stream's serial number for a reader to
// tell them apart; a number from the file's name and settings keeps the bytes the same from run to run.
int serialNumber(const std::string& path, double seconds, const OggSettings& settings) {
    // FNV-1a in 32 bits; the unsigned multiplication wraps by definition.
    std::uint32_t hash = 2166136261u;
    const auto mix = [&](const void* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            hash = (hash ^ static_cast<const unsigned char*>(data)[i]) * 16777619u;
        }
    };
    // Only the last path component counts: "out/a.ogg" and "a.ogg" give the same number for the
    // same settings.
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    mix(name.data(), name.size());
    mix(&seconds, sizeof seconds);
    mix(&settings.sampleRate, sizeof settings.sampleRate);
    mix(&settings.channels, sizeof settings.channels);
    mix(&settings.quality, sizeof settings.quality);
    // Clearing the top bit keeps the result non-negative as an int.
    return static_cast<int>(hash & 0x7fffffffu);
}

}  // namespace

void writeOggVorbis(const std::string& path, double seconds, const OggSettings& settings) {
    // The negated comparison refuses NaN as well as negative lengths. Zero passes and gives a
    // stream without audio frames.
    if (!(seconds >= 0.0) || settings.sampleRate <= 0 || settings.channels <= 0) {
        throw std::runtime_error("cannot write " + path + ": bad Ogg settings");
    }
    const auto signal = settings.signal ? settings.signal : [](double time, int) {
        return 0.25f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 440.0 * time));
    };

    Encoder encoder;
    // This fills info, which vorbis_analysis_init reads, so it has to come first.
    if (vorbis_encode_init_vbr(&encoder.info, settings.channels, settings.sampleRate, settings.quality) !=
        0) {
        throw std::runtime_error("cannot write " + path + ": the Vorbis encoder refused the settings");
    }
    vorbis_comment_add_tag(&encoder.comment, "ENCODER", "quillfen");
    vorbis_analysis_init(&encoder.dsp, &encoder.info);
    vorbis_block_init(&encoder.dsp, &encoder.block);
    ogg_stream_init(&encoder.stream, serialNumber(path, seconds, settings));
    encoder.analysing = true;

    bytes::replaceFile(path, [&](const std::string& temporary) {
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(temporary.c_str(), "wb"));
        if (!file) {
            throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
        }
        ogg_packet identification;
        ogg_packet commentPacket;
        ogg_packet codebooks;
        vorbis_analysis_headerout(&encoder.dsp, &encoder.comment, &identification, &commentPacket,
                                  &codebooks);
        ogg_stream_packetin(&encoder.stream, &identification);
        ogg_stream_packetin(&encoder.stream, &commentPacket);
        ogg_stream_packetin(&encoder.stream, &codebooks);
        ogg_page page;
        // The headers must end a page of their own so that audio starts on a fresh page.
        while (ogg_stream_flush(&encoder.stream, &page) != 0) {
            writePage(file.get(), page, path);
        }

        // Rounded to the nearest frame: 0.5 s at 44100 Hz is 22050 frames, written as 21 buffers
        // of 1024 and one of 546, followed by a pass with zero frames.
        const auto totalFrames = static_cast<long>(std::llround(seconds * settings.sampleRate));
        constexpr long framesPerBuffer = 1024;
        long written = 0;
        bool finished = false;
        while (!finished) {
            bytes::stopIfRequested(settings.stop);
            const long frames = std::min(framesPerBuffer, totalFrames - written);
            if (frames > 0) {
                float** buffer = vorbis_analysis_buffer(&encoder.dsp, static_cast<int>(frames));
                if (settings.blocks) {
                    settings.blocks(buffer, static_cast<int>(frames));
                } else {
                    for (long i = 0; i < frames; ++i) {
                        // Computed from the frame index rather than by adding steps, so rounding
                        // errors do not build up over a long file.
                        const double time = static_cast<double>(written + i) / settings.sampleRate;
                        for (int channel = 0; channel < settings.channels; ++channel) {
                            buffer[channel][i] = signal(time, channel);
                        }
                    }
                }
                written += frames;
                vorbis_analysis_wrote(&encoder.dsp, static_cast<int>(frames));
            } else {
                // Zero frames tell the encoder that the stream ends.
                vorbis_analysis_wrote(&encoder.dsp, 0);
                finished = true;
            }
            // The encoder holds samples back until a block is complete, so one pass may yield no
            // block or several. The pass that ends the stream must drain here too, or the last
            // packets would be lost.
            while (vorbis_analysis_blockout(&encoder.dsp, &encoder.block) == 1) {
                // No packet is taken here because the bitrate manager hands them out below.
                vorbis_analysis(&encoder.block, nullptr);
                vorbis_bitrate_addblock(&encoder.block);
                ogg_packet packet;
                while (vorbis_bitrate_flushpacket(&encoder.dsp, &packet) == 1) {
                    ogg_stream_packetin(&encoder.stream, &packet);
                    while (ogg_stream_pageout(&encoder.stream, &page) != 0) {
                        writePage(file.get(), page, path);
                    }
                }
            }
        }
        // ogg_stream_pageout waits for enough data to fill a page; flushing takes whatever is
        // still held.
        while (ogg_stream_flush(&encoder.stream, &page) != 0) {
            writePage(file.get(), page, path);
        }
        // Closing flushes stdio's buffer, so a full disk may show only here.
        if (std::fclose(file.release()) != 0) {
            throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
        }
    });
}
