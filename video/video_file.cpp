/*
 * Turns RGBA pictures into an H.264 stream and drives an optional sound stream beside it, both
 * feeding one container. Construction opens the picture encoder, then the sound, and writes the
 * header last, because both streams must be in the container by then. Each added picture is
 * converted into one reused frame and encoded, and the sound then catches up. The picture count is
 * the shared clock: it gives the next timestamp and how far the sound may go.
 */
#include "video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <stdexcept>

#include "codec_handles.h"
#include "encode_frame.h"
#include "output_container.h"
#include "sound_stream.h"

namespace video {

namespace {

struct ScaleFree {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

}  // namespace

// The match is case-sensitive: "a.MP4" is refused.
bool isVideoPath(const std::string& path) {
    return path.ends_with(".mp4") || path.ends_with(".mkv");
}

// The text comes back without the "video: " prefix, which the sound stream's constructor adds when
// it throws the same reason. A missing encoder is thrown, not returned.
std::string soundRefusal(const std::string& path, int channels, int sampleRate) {
    return SoundStream::refusal(path, channels, sampleRate);
}

// The sound stream keeps a reference to the container, so the container is declared first and
// destroyed after it. pictureStream is not owned here: it belongs to the container's format
// context.
struct VideoFile::Encoder {
    VideoSettings settings;
    OutputContainer container;
    CodecContext picture;
    AVStream* pictureStream = nullptr;
    std::unique_ptr<SoundStream> sound;  // none in a file of pictures only
    std::unique_ptr<SwsContext, ScaleFree> scale;
    Frame pictureFrame;
    Packet packet;
    long long frames = 0;

    Encoder(const std::string& path, const VideoSettings& settings, const Sound* sound);
    void openPicture();
    // encodeFrame on the picture stream (null: the end).
    void encode(AVFrame* frame);
};

VideoFile::Encoder::Encoder(const std::string& path, const VideoSettings& settings, const Sound* given)
    : settings(settings), container(path) {
    openPicture();
    if (given != nullptr) {
        sound = std::make_unique<SoundStream>(container, *given, settings.soundBitRate);
    }
    packet.reset(av_packet_alloc());
    if (!packet) {
        throw std::runtime_error("video: out of memory");
    }
    // A file of pictures only is read once, whole, by a join: its index may stay at the end.
    container.writeHeader(sound != nullptr, settings.tags);
}

void VideoFile::Encoder::openPicture() {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr) {
        throw std::runtime_error("video: no H.264 (libx264) encoder in this FFmpeg");
    }
    picture.reset(avcodec_alloc_context3(codec));
    if (!picture) {
        throw std::runtime_error("video: cannot make the H.264 (libx264) encoder");
    }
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
    // The flag has to be set before the encoder opens: x264 then puts its parameter sets in the
    // extradata, which is copied to the stream below.
    if (container.wantsGlobalHeaders()) {
        context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", settings.preset.c_str(), 0);
    av_dict_set(&options, "crf", std::to_string(settings.quality).c_str(), 0);
    av_dict_set(&options, "threads", std::to_string(settings.encoderThreads).c_str(), 0);
    const int opened = avcodec_open2(context, context->codec, &options);
    // Freed before the check, which may throw; opening leaves in the dictionary any options it did
    // not use.
    av_dict_free(&options);
    check(opened, "the H.264 encoder refuses " + std::to_string(settings.width) + "x" +
                      std::to_string(settings.height) + " at " + std::to_string(settings.fps) + " fps");

    pictureStream = avformat_new_stream(container.get(), nullptr);
    if (pictureStream == nullptr) {
        throw std::runtime_error("video: out of memory");
    }
    // Only a request: the muxer may choose another time base when the header is written.
    pictureStream->time_base = context->time_base;
    pictureStream->avg_frame_rate = context->framerate;
    check(avcodec_parameters_from_context(pictureStream->codecpar, context), "picture stream");

    pictureFrame.reset(av_frame_alloc());
    if (!pictureFrame) {
        throw std::runtime_error("video: out of memory");
    }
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
    // Black 0 becomes luma 16 and white 255 becomes 235. The last three values leave the picture
    // unadjusted: brightness 0, contrast and saturation 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(scale.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
}

void VideoFile::Encoder::encode(AVFrame* frame) {
    encodeFrame(picture.get(), frame, packet.get(), container, pictureStream);
}

VideoFile::VideoFile(const std::string& path, const VideoSettings& settings, const Sound& sound)
    : encoder(std::make_unique<Encoder>(path, settings, &sound)) {}

VideoFile::VideoFile(const std::string& path, const VideoSettings& settings)
    : encoder(std::make_unique<Encoder>(path, settings, nullptr)) {}

VideoFile::~VideoFile() = default;

void VideoFile::addFrame(const std::uint8_t* rgba, RowOrder rows) {
    Encoder& e = *encoder;
    // The encoder may still hold a reference to the last picture's buffer; this gives the frame a
    // new one in that case, so that a queued picture is not overwritten.
    check(av_frame_make_writable(e.pictureFrame.get()), "picture frame");
    const std::ptrdiff_t rowBytes = static_cast<std::ptrdiff_t>(e.settings.width) * 4;
    // Bottom row first: the conversion walks the rows from the last one up, a negative stride.
    const bool bottomFirst = rows == RowOrder::BottomFirst;
    // At 1920x1080 a row is 7680 bytes, so bottom-first input starts 1079 * 7680 = 8286720 bytes
    // in and steps by -7680.
    const std::uint8_t* planes[1] = {bottomFirst ? rgba + (e.settings.height - 1) * rowBytes : rgba};
    const int strides[1] = {static_cast<int>(bottomFirst ? -rowBytes : rowBytes)};
    sws_scale(e.scale.get(), planes, strides, 0, e.settings.height, e.pictureFrame->data,
              e.pictureFrame->linesize);
    e.pictureFrame->pts = e.frames;
    e.encode(e.pictureFrame.get());
    ++e.frames;
    if (e.sound) {
        // The count already includes this picture. At 44100 Hz, 60 fps and blocks of 1024, one
        // picture allows 735 sound frames and encodes none; two allow 1470 and encode one block,
        // leaving 446 for later.
        e.sound->encodeUntil(e.sound->framesFor(e.frames, e.settings.fps));
    }
}

void VideoFile::finish() {
    Encoder& e = *encoder;
    if (e.sound) {
        // Same limit as the last addFrame, but now the remainder goes out as a short block: three
        // pictures allow 2205 sound frames, two blocks of 1024 and then 157.
        e.sound->finish(e.sound->framesFor(e.frames, e.settings.fps));
    }
    // A null frame drains the pictures x264 holds back for lookahead and reordering; they must
    // reach the container before it is finished.
    e.encode(nullptr);
    e.container.finish();
}

long long VideoFile::framesAdded() const {
    return encoder->frames;
}

}  // namespace video
