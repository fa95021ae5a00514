#include "sound_stream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "codec_handles.h"
#include "encode_frame.h"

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

SoundStream::Encoder::Encoder(OutputContainer& container, const Sound& sound, int bitRate)
    : container(container), sound(sound) {
    const bool mp4 = container.isMp4();
    const AVCodec* codec = avcodec_find_encoder(mp4 ? AV_CODEC_ID_AAC : AV_CODEC_ID_FLAC);
    if (codec == nullptr) {
        throw std::runtime_error(std::string("video: no ") + (mp4 ? "AAC" : "FLAC") +
                                 " encoder in this FFmpeg");
    }
    audio.reset(avcodec_alloc_context3(codec));
    if (!audio) {
        throw std::runtime_error(std::string("video: cannot make the ") + (mp4 ? "AAC" : "FLAC") +
                                 " encoder");
    }
    AVCodecContext* context = audio.get();
    context->sample_fmt = context->codec->sample_fmts[0];
    context->sample_rate = sound.sampleRate;
    av_channel_layout_default(&context->ch_layout, sound.channels);
    context->time_base = AVRational{1, sound.sampleRate};
    if (mp4) {
        context->bit_rate = bitRate;
    }
    if (container.wantsGlobalHeaders()) {
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    check(avcodec_open2(context, context->codec, nullptr), "the sound encoder refuses the sound");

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
        check(swr_convert(resample.get(), frame->data, static_cast<int>(count), &input,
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
