#include "video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace video {

namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// FFmpeg's calls report failure as a negative code.
int check(int code, const std::string& what) {
    if (code < 0) {
        throw std::runtime_error("video: " + what + ": " + errorText(code));
    }
    return code;
}

struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct ResampleFree {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct DictionaryFree {
    void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
};

using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;

AVCodecContext* allocate(const AVCodec* codec, const char* name) {
    if (codec == nullptr) {
        throw std::runtime_error(std::string("video: no ") + name + " encoder in this FFmpeg");
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (context == nullptr) {
        throw std::runtime_error(std::string("video: cannot make the ") + name + " encoder");
    }
    return context;
}

Frame allocateFrame() {
    AVFrame* frame = av_frame_alloc();
    if (frame == nullptr) {
        throw std::runtime_error("video: out of memory");
    }
    return Frame(frame);
}

}  // namespace

bool isVideoPath(const std::string& path) {
    return endsWith(path, ".mp4") || endsWith(path, ".mkv");
}

struct VideoFile::Encoder {
    std::string path;
    std::string temporaryPath;
    VideoSettings settings;
    Sound sound;

    AVFormatContext* format = nullptr;
    CodecContext picture;
    CodecContext audio;
    AVStream* pictureStream = nullptr;
    AVStream* audioStream = nullptr;
    std::unique_ptr<SwsContext, ScaleFree> scale;
    std::unique_ptr<SwrContext, ResampleFree> resample;
    Frame pictureFrame;
    Frame audioFrame;
    std::unique_ptr<AVPacket, PacketFree> packet;
    long long frames = 0;
    long long samplesWritten = 0;  // sound frames encoded so far: the next audio pts
    bool finished = false;

    Encoder(const std::string& path, const VideoSettings& settings, const Sound& sound);
    ~Encoder();
    void openPicture();
    void openAudio();
    // Sends frame (null: the end) to context's encoder and writes every packet it gives back.
    void encode(AVCodecContext* context, AVStream* stream, AVFrame* frame);
    // Encodes the sound up to sound frame `until` (of the file's timeline), in the encoder's frame size.
    void encodeSoundUntil(long long until, bool last);
    long long soundFramesFor(long long pictures) const { return pictures * sound.sampleRate / settings.fps; }
};

VideoFile::Encoder::Encoder(const std::string& path, const VideoSettings& settings, const Sound& sound)
    : path(path), temporaryPath(path + ".partial"), settings(settings), sound(sound) {
    // The encoders' statistics and notes are not ours to print; failures come back as codes and are thrown.
    av_log_set_level(AV_LOG_ERROR);
    const bool mp4 = endsWith(path, ".mp4");
    if (!mp4 && !endsWith(path, ".mkv")) {
        throw std::runtime_error("video: unknown extension of " + path + " (.mp4 or .mkv)");
    }
    // The container by name: the temporary name's extension says nothing.
    check(avformat_alloc_output_context2(&format, nullptr, mp4 ? "mp4" : "matroska", temporaryPath.c_str()),
          "cannot make the container");
    try {
        openPicture();
        openAudio();
        packet.reset(av_packet_alloc());
        if (!packet) {
            throw std::runtime_error("video: out of memory");
        }
        const int opened = avio_open(&format->pb, temporaryPath.c_str(), AVIO_FLAG_WRITE);
        if (opened < 0) {
            throw std::runtime_error("video: cannot write " + path + ": " + errorText(opened));
        }
        AVDictionary* options = nullptr;
        if (mp4) {
            // The index up front, so that a player can start before the whole file has arrived.
            av_dict_set(&options, "movflags", "+faststart", 0);
        }
        std::unique_ptr<AVDictionary, DictionaryFree> keep(options);
        AVDictionary* given = keep.release();
        const int written = avformat_write_header(format, &given);
        keep.reset(given);
        check(written, "cannot write the header of " + path);
    } catch (...) {
        if (format->pb != nullptr) {
            avio_closep(&format->pb);
            std::remove(temporaryPath.c_str());
        }
        avformat_free_context(format);
        throw;
    }
}

VideoFile::Encoder::~Encoder() {
    if (format->pb != nullptr) {
        avio_closep(&format->pb);
    }
    if (!finished) {
        std::remove(temporaryPath.c_str());
    }
    avformat_free_context(format);
}

void VideoFile::Encoder::openPicture() {
    picture.reset(allocate(avcodec_find_encoder_by_name("libx264"), "H.264 (libx264)"));
    AVCodecContext* context = picture.get();
    context->width = settings.width;
    context->height = settings.height;
    context->time_base = AVRational{1, settings.fps};
    context->framerate = AVRational{settings.fps, 1};
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    // HD pictures are BT.709; said in the stream, so that players do not guess BT.601.
    context->colorspace = AVCOL_SPC_BT709;
    context->color_primaries = AVCOL_PRI_BT709;
    context->color_trc = AVCOL_TRC_BT709;
    context->color_range = AVCOL_RANGE_MPEG;
    if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", settings.preset.c_str(), 0);
    av_dict_set(&options, "crf", std::to_string(settings.quality).c_str(), 0);
    av_dict_set(&options, "threads", std::to_string(settings.encoderThreads).c_str(), 0);
    const int opened = avcodec_open2(context, context->codec, &options);
    av_dict_free(&options);
    check(opened, "the H.264 encoder refuses " + std::to_string(settings.width) + "x" +
                      std::to_string(settings.height) + " at " + std::to_string(settings.fps) + " fps");

    pictureStream = avformat_new_stream(format, nullptr);
    if (pictureStream == nullptr) {
        throw std::runtime_error("video: out of memory");
    }
    pictureStream->time_base = context->time_base;
    pictureStream->avg_frame_rate = context->framerate;
    check(avcodec_parameters_from_context(pictureStream->codecpar, context), "picture stream");

    pictureFrame = allocateFrame();
    pictureFrame->format = context->pix_fmt;
    pictureFrame->width = context->width;
    pictureFrame->height = context->height;
    check(av_frame_get_buffer(pictureFrame.get(), 0), "picture frame");

    scale.reset(sws_getContext(settings.width, settings.height, AV_PIX_FMT_RGBA, settings.width,
                               settings.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scale) {
        throw std::runtime_error("video: no RGBA to yuv420p conversion");
    }
    // Full-range RGB in, limited-range BT.709 out, as the stream says.
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(scale.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
}

void VideoFile::Encoder::openAudio() {
    const bool mp4 = endsWith(path, ".mp4");
    audio.reset(
        allocate(avcodec_find_encoder(mp4 ? AV_CODEC_ID_AAC : AV_CODEC_ID_FLAC), mp4 ? "AAC" : "FLAC"));
    AVCodecContext* context = audio.get();
    context->sample_fmt = context->codec->sample_fmts[0];
    context->sample_rate = sound.sampleRate;
    av_channel_layout_default(&context->ch_layout, sound.channels);
    context->time_base = AVRational{1, sound.sampleRate};
    if (mp4) {
        context->bit_rate = settings.soundBitRate;
    }
    if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    check(avcodec_open2(context, context->codec, nullptr), "the sound encoder refuses the sound");

    audioStream = avformat_new_stream(format, nullptr);
    if (audioStream == nullptr) {
        throw std::runtime_error("video: out of memory");
    }
    audioStream->time_base = context->time_base;
    check(avcodec_parameters_from_context(audioStream->codecpar, context), "sound stream");

    SwrContext* made = nullptr;
    check(swr_alloc_set_opts2(&made, &context->ch_layout, context->sample_fmt, sound.sampleRate,
                              &context->ch_layout, AV_SAMPLE_FMT_FLT, sound.sampleRate, 0, nullptr),
          "sound conversion");
    resample.reset(made);
    check(swr_init(resample.get()), "sound conversion");

    audioFrame = allocateFrame();
    audioFrame->format = context->sample_fmt;
    audioFrame->sample_rate = sound.sampleRate;
    check(av_channel_layout_copy(&audioFrame->ch_layout, &context->ch_layout), "sound frame");
    // FLAC sets its block size when opened; an encoder that takes any size gets blocks of 1024.
    audioFrame->nb_samples = context->frame_size > 0 ? context->frame_size : 1024;
    check(av_frame_get_buffer(audioFrame.get(), 0), "sound frame");
}

void VideoFile::Encoder::encode(AVCodecContext* context, AVStream* stream, AVFrame* frame) {
    check(avcodec_send_frame(context, frame), "encoding failed");
    for (;;) {
        const int received = avcodec_receive_packet(context, packet.get());
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return;
        }
        check(received, "encoding failed");
        av_packet_rescale_ts(packet.get(), context->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // Takes the packet's data and leaves it empty for the next.
        check(av_interleaved_write_frame(format, packet.get()), "cannot write " + path);
    }
}

void VideoFile::Encoder::encodeSoundUntil(long long until, bool last) {
    const long long block = audioFrame->nb_samples;
    std::vector<float> silence;
    while (until - samplesWritten >= block || (last && until > samplesWritten)) {
        const long long count = std::min(block, until - samplesWritten);
        check(av_frame_make_writable(audioFrame.get()), "sound frame");
        // The sound's own samples first, then silence past its end.
        const long long available =
            std::clamp(static_cast<long long>(sound.frames) - samplesWritten, 0LL, count);
        silence.assign(static_cast<std::size_t>(count * sound.channels), 0.0f);
        if (available > 0) {
            std::copy_n(sound.interleaved + samplesWritten * sound.channels, available * sound.channels,
                        silence.begin());
        }
        const auto* input = reinterpret_cast<const std::uint8_t*>(silence.data());
        check(swr_convert(resample.get(), audioFrame->data, static_cast<int>(count), &input,
                          static_cast<int>(count)),
              "sound conversion");
        audioFrame->nb_samples = static_cast<int>(count);
        audioFrame->pts = samplesWritten;
        encode(audio.get(), audioStream, audioFrame.get());
        audioFrame->nb_samples = static_cast<int>(block);
        samplesWritten += count;
    }
}

VideoFile::VideoFile(const std::string& path, const VideoSettings& settings, const Sound& sound)
    : encoder(std::make_unique<Encoder>(path, settings, sound)) {}

VideoFile::~VideoFile() = default;

void VideoFile::addFrame(const std::uint8_t* rgba, RowOrder rows) {
    Encoder& e = *encoder;
    check(av_frame_make_writable(e.pictureFrame.get()), "picture frame");
    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(e.settings.width) * 4;
    // Bottom row first: the conversion walks the rows from the last one up, a negative stride.
    const bool bottomFirst = rows == RowOrder::BottomFirst;
    const std::uint8_t* planes[1] = {bottomFirst ? rgba + (e.settings.height - 1) * rowBytes : rgba};
    const int strides[1] = {static_cast<int>(bottomFirst ? -rowBytes : rowBytes)};
    sws_scale(e.scale.get(), planes, strides, 0, e.settings.height, e.pictureFrame->data,
              e.pictureFrame->linesize);
    e.pictureFrame->pts = e.frames;
    e.encode(e.picture.get(), e.pictureStream, e.pictureFrame.get());
    ++e.frames;
    e.encodeSoundUntil(e.soundFramesFor(e.frames), false);
}

void VideoFile::finish() {
    Encoder& e = *encoder;
    e.encodeSoundUntil(e.soundFramesFor(e.frames), true);
    e.encode(e.picture.get(), e.pictureStream, nullptr);
    e.encode(e.audio.get(), e.audioStream, nullptr);
    check(av_write_trailer(e.format), "cannot finish " + e.path);
    check(avio_closep(&e.format->pb), "cannot finish " + e.path);
    if (std::rename(e.temporaryPath.c_str(), e.path.c_str()) != 0) {
        throw std::runtime_error("video: cannot rename " + e.temporaryPath + " to " + e.path);
    }
    e.finished = true;
}

long long VideoFile::framesAdded() const {
    return encoder->frames;
}

}  // namespace video
