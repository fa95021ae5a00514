#include "sound_stream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec_handles.h"
#include "encode_frame.h"
#include "ffmpeg_log.h"

namespace video {

namespace {

struct ResampleFree {
    void operator()(SwrContext* context) const { swr_free(&context); }
};

}  // namespace

struct SoundStream::Encoder {
    OutputContainer& container;
    Sound sound;
    CodecContext audio;
    AVStream* stream = nullptr;
    std::unique_ptr<SwrContext, ResampleFree> resample;
    Frame frame;
    Packet packet;
    long long samplesWritten = 0;  // sound frames encoded so far: the next pts

    Encoder(OutputContainer& container, const Sound& sound, int bitRate);
    void encodeUntil(long long until, bool last);
    // encodeFrame on the sound stream (null: the end).
    void encode(AVFrame* given);
};

namespace {

const char* encoderName(bool mp4) {
    return mp4 ? "AAC" : "FLAC";
}

std::string channelsAtRate(int channels, int sampleRate) {
    return std::to_string(channels) + (channels == 1 ? " channel" : " channels") + " at " +
           std::to_string(sampleRate) + " Hz";
}

// The container's sound encoder opened for `channels` at `sampleRate`, as the stream encodes with it; null
// with `refusal` said when the encoder does not take them. The one place the encoder is set up, so that
// what the export is told before it draws is what the stream finds.
CodecContext openEncoder(const std::string& path, int channels, int sampleRate, int bitRate,
                         std::string& refusal) {
    const AVOutputFormat* format = containerFormatOf(path);
    if (format == nullptr) {
        throw std::runtime_error("video: unknown extension of " + path + " (.mp4 or .mkv)");
    }
    const bool mp4 = path.ends_with(".mp4");
    const AVCodec* codec = avcodec_find_encoder(mp4 ? AV_CODEC_ID_AAC : AV_CODEC_ID_FLAC);
    if (codec == nullptr) {
        throw std::runtime_error(std::string("video: no ") + encoderName(mp4) + " encoder in this FFmpeg");
    }
    CodecContext audio(avcodec_alloc_context3(codec));
    if (!audio) {
        throw std::runtime_error(std::string("video: cannot make the ") + encoderName(mp4) + " encoder");
    }
    AVCodecContext* context = audio.get();
    context->sample_fmt = context->codec->sample_fmts[0];
    context->sample_rate = sampleRate;
    // A count without a layout of its own (above 8) gets one of unspecified order, which both encoders
    // judge by its count alone.
    av_channel_layout_default(&context->ch_layout, channels);
    context->time_base = AVRational{1, sampleRate > 0 ? sampleRate : 1};
    if (mp4) {
        context->bit_rate = bitRate;
    }
    if ((format->flags & AVFMT_GLOBALHEADER) != 0) {
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    const int opened =
        channels > 0 && sampleRate > 0 ? avcodec_open2(context, codec, nullptr) : AVERROR(EINVAL);
    const std::string said = lastFfmpegError();
    if (opened < 0) {
        refusal = std::string("the ") + encoderName(mp4) + " encoder of a " + (mp4 ? ".mp4" : ".mkv") +
                  " video cannot take " + channelsAtRate(channels, sampleRate) + ": " +
                  (said.empty() ? errorText(opened) : said);
        return nullptr;
    }
    return audio;
}

}  // namespace

std::string SoundStream::refusal(const std::string& path, int channels, int sampleRate) {
    std::string refused;
    openEncoder(path, channels, sampleRate, VideoSettings{}.soundBitRate, refused);
    return refused;
}

SoundStream::Encoder::Encoder(OutputContainer& container, const Sound& sound, int bitRate)
    : container(container), sound(sound) {
    std::string refused;
    audio = openEncoder(container.path(), sound.channels, sound.sampleRate, bitRate, refused);
    if (!audio) {
        throw std::runtime_error("video: " + refused);
    }
    AVCodecContext* context = audio.get();
    // The samples are laid out by the sound's count, the frames' planes by the layout's.
    if (context->ch_layout.nb_channels != sound.channels) {
        throw std::runtime_error("video: the " + std::string(encoderName(container.isMp4())) +
                                 " encoder made " + std::to_string(context->ch_layout.nb_channels) +
                                 " channels of " + std::to_string(sound.channels));
    }

    stream = avformat_new_stream(container.get(), nullptr);
    if (stream == nullptr) {
        throw std::runtime_error("video: out of memory");
    }
    stream->time_base = context->time_base;
    check(avcodec_parameters_from_context(stream->codecpar, context), "sound stream");

    SwrContext* made = nullptr;
    check(swr_alloc_set_opts2(&made, &context->ch_layout, context->sample_fmt, sound.sampleRate,
                              &context->ch_layout, AV_SAMPLE_FMT_FLT, sound.sampleRate, 0, nullptr),
          "sound conversion");
    resample.reset(made);
    check(swr_init(resample.get()), "sound conversion");

    frame.reset(av_frame_alloc());
    packet.reset(av_packet_alloc());
    if (!frame || !packet) {
        throw std::runtime_error("video: out of memory");
    }
    frame->format = context->sample_fmt;
    frame->sample_rate = sound.sampleRate;
    check(av_channel_layout_copy(&frame->ch_layout, &context->ch_layout), "sound frame");
    // FLAC sets its block size when opened; an encoder that takes any size gets blocks of 1024.
    frame->nb_samples = context->frame_size > 0 ? context->frame_size : 1024;
    check(av_frame_get_buffer(frame.get(), 0), "sound frame");
}

void SoundStream::Encoder::encode(AVFrame* given) {
    encodeFrame(audio.get(), given, packet.get(), container, stream);
}

void SoundStream::Encoder::encodeUntil(long long until, bool last) {
    const long long block = frame->nb_samples;
    std::vector<float> samples;
    while (until - samplesWritten >= block || (last && until > samplesWritten)) {
        const long long count = std::min(block, until - samplesWritten);
        check(av_frame_make_writable(frame.get()), "sound frame");
        // The sound's own samples first, then silence past its end.
        const long long available =
            std::clamp(static_cast<long long>(sound.frames) - samplesWritten, 0LL, count);
        samples.assign(static_cast<std::size_t>(count * sound.channels), 0.0f);
        if (available > 0) {
            std::copy_n(sound.interleaved + samplesWritten * sound.channels, available * sound.channels,
                        samples.begin());
        }
        const auto* input = reinterpret_cast<const std::uint8_t*>(samples.data());
        // A planar frame holds a plane a channel, and `data` only the first eight of them: every plane's
        // pointer is in extended_data.
        check(swr_convert(resample.get(), frame->extended_data, static_cast<int>(count), &input,
                          static_cast<int>(count)),
              "sound conversion");
        frame->nb_samples = static_cast<int>(count);
        frame->pts = samplesWritten;
        encode(frame.get());
        frame->nb_samples = static_cast<int>(block);
        samplesWritten += count;
    }
}

SoundStream::SoundStream(OutputContainer& container, const Sound& sound, int bitRate)
    : encoder(std::make_unique<Encoder>(container, sound, bitRate)) {}

SoundStream::~SoundStream() = default;

long long SoundStream::framesFor(long long pictures, int fps) const {
    return pictures * encoder->sound.sampleRate / fps;
}

void SoundStream::encodeUntil(long long until) {
    encoder->encodeUntil(until, false);
}

void SoundStream::finish(long long until) {
    encoder->encodeUntil(until, true);
    encoder->encode(nullptr);
}

}  // namespace video
