#include "joined_video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "codec_handles.h"
#include "output_container.h"
#include "sound_stream.h"

namespace video {

namespace {

struct InputClose {
    void operator()(AVFormatContext* input) const { avformat_close_input(&input); }
};

std::vector<std::uint8_t> extradataOf(const AVCodecParameters& parameters) {
    return {parameters.extradata, parameters.extradata + parameters.extradata_size};
}

}  // namespace

struct JoinedVideoFile::Joiner {
    VideoSettings settings;
    OutputContainer container;
    AVStream* pictureStream = nullptr;
    SoundStream sound;
    Packet packet;
    // The first segment's stream header (H.264's parameter sets): every later one must have the same.
    std::vector<std::uint8_t> header;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    long long frames = 0;
    bool started = false;

    Joiner(const std::string& path, const VideoSettings& settings, const Sound& given)
        : settings(settings),
          container(path),
          // Made before the sound's, so that the streams stand as in a VideoFile: pictures, then sound.
          pictureStream(avformat_new_stream(container.get(), nullptr)),
          sound(container, given, settings.soundBitRate),
          packet(av_packet_alloc()) {
        if (pictureStream == nullptr || !packet) {
            throw std::runtime_error("video: out of memory");
        }
    }

    // The first segment's stream becomes the file's; the header can be written then.
    void start(const AVCodecParameters& parameters) {
        check(avcodec_parameters_copy(pictureStream->codecpar, &parameters), "picture stream");
        // The segment's container named the codec its own way; the file's container names it again.
        pictureStream->codecpar->codec_tag = 0;
        pictureStream->time_base = AVRational{1, settings.fps};
        pictureStream->avg_frame_rate = AVRational{settings.fps, 1};
        header = extradataOf(parameters);
        codec = parameters.codec_id;
        width = parameters.width;
        height = parameters.height;
        container.writeHeader(true);
        started = true;
    }
};

JoinedVideoFile::JoinedVideoFile(const std::string& path, const VideoSettings& settings, const Sound& sound)
    : joiner(std::make_unique<Joiner>(path, settings, sound)) {}

JoinedVideoFile::~JoinedVideoFile() = default;

namespace {

using Input = std::unique_ptr<AVFormatContext, InputClose>;

Input openSegment(const std::string& path) {
    AVFormatContext* opened = nullptr;
    const int code = avformat_open_input(&opened, path.c_str(), nullptr, nullptr);
    if (code < 0) {
        throw std::runtime_error("video: cannot read " + path + ": " + errorText(code));
    }
    Input input(opened);
    if (input->nb_streams != 1 || input->streams[0]->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
        throw std::runtime_error("video: " + path + " is not a segment of pictures only");
    }
    return input;
}

}  // namespace

SegmentContents readSegment(const std::string& path) {
    SegmentContents contents;
    {
        // The tags first: a file that is no segment at all may still say what it is.
        AVFormatContext* opened = nullptr;
        const int code = avformat_open_input(&opened, path.c_str(), nullptr, nullptr);
        if (code < 0) {
            throw std::runtime_error("video: cannot read " + path + ": " + errorText(code));
        }
        const Input tagged(opened);
        const AVDictionaryEntry* tag = nullptr;
        while ((tag = av_dict_get(tagged->metadata, "", tag, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
            contents.tags[tag->key] = tag->value;
        }
        contents.picturesOnly =
            tagged->nb_streams == 1 && tagged->streams[0]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        if (!contents.picturesOnly) {
            return contents;
        }
    }
    const Input input = openSegment(path);
    const Packet packet(av_packet_alloc());
    if (!packet) {
        throw std::runtime_error("video: out of memory");
    }
    for (;;) {
        const int read = av_read_frame(input.get(), packet.get());
        if (read == AVERROR_EOF) {
            break;
        }
        if (read < 0) {
            throw std::runtime_error("video: cannot read " + path + ": " + errorText(read));
        }
        av_packet_unref(packet.get());
        ++contents.pictures;
    }
    return contents;
}

long long JoinedVideoFile::join(const std::vector<std::string>& segmentPaths) {
    Joiner& j = *joiner;
    if (j.started) {
        throw std::logic_error("video: a joined file is joined once");
    }
    // All opened first (their headers only): the decoding times below need the deepest reordering of all.
    std::vector<Input> inputs;
    long long reorderDepth = 0;
    for (const std::string& path : segmentPaths) {
        inputs.push_back(openSegment(path));
        const AVCodecParameters& parameters = *inputs.back()->streams[0]->codecpar;
        if (inputs.size() == 1) {
            j.start(parameters);
        } else if (parameters.codec_id != j.codec || parameters.width != j.width ||
                   parameters.height != j.height || extradataOf(parameters) != j.header) {
            throw std::runtime_error("video: " + path + " was not encoded as the segments before it");
        }
        // The container's estimate from its pictures' times: a short segment shows less than a long one.
        reorderDepth = std::max<long long>(reorderDepth, parameters.video_delay);
    }

    // Times counted in frames, where a segment's frame 0 is the file's frame `first`: exact, since the
    // containers keep time bases that the frame rate divides.
    const AVRational frame{1, j.settings.fps};
    for (std::size_t segment = 0; segment < inputs.size(); ++segment) {
        AVFormatContext* input = inputs[segment].get();
        const std::string& path = segmentPaths[segment];
        const long long first = j.frames;
        for (long long count = 0;; ++count) {
            const int read = av_read_frame(input, j.packet.get());
            if (read == AVERROR_EOF) {
                break;
            }
            if (read < 0) {
                throw std::runtime_error("video: cannot read " + path + ": " + errorText(read));
            }
            av_packet_rescale_ts(j.packet.get(), input->streams[0]->time_base, frame);
            if (j.packet->pts == AV_NOPTS_VALUE) {
                throw std::runtime_error("video: " + path + " has a picture without a time");
            }
            j.packet->pts += first;
            // Decoding times written afresh, a frame apart and the deepest reordering before the first
            // picture, so that they rise from one segment to the next however each container started its own.
            j.packet->dts = first + count - reorderDepth;
            if (j.packet->dts > j.packet->pts) {
                throw std::runtime_error("video: " + path + " reorders its pictures deeper than it says");
            }
            j.packet->pos = -1;
            j.container.write(j.packet.get(), frame, j.pictureStream);
            // One packet a picture.
            j.frames = first + count + 1;
            j.sound.encodeUntil(j.sound.framesFor(j.frames, j.settings.fps));
        }
    }
    return j.frames;
}

void JoinedVideoFile::finish() {
    Joiner& j = *joiner;
    if (!j.started) {
        throw std::runtime_error("video: no segment to join into " + j.container.path());
    }
    j.sound.finish(j.sound.framesFor(j.frames, j.settings.fps));
    j.container.finish();
}

long long JoinedVideoFile::framesAdded() const {
    return joiner->frames;
}

}  // namespace video
