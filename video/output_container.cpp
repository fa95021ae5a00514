#include "output_container.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "ffmpeg_log.h"
#include "file_bytes.h"

namespace video {

namespace {

struct DictionaryFree {
    void operator()(AVDictionary* dictionary) const { av_dict_free(&dictionary); }
};

}  // namespace

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

int check(int code, const std::string& what) {
    // Taken on success too, so that a line FFmpeg logged for an earlier call never explains a later failure.
    const std::string said = lastFfmpegError();
    if (code < 0) {
        throw std::runtime_error("video: " + what + ": " + errorText(code) +
                                 (said.empty() ? "" : " (" + said + ")"));
    }
    return code;
}

const AVOutputFormat* containerFormatOf(const std::string& path) {
    keepFfmpegLogQuiet();
    if (path.ends_with(".mp4")) {
        return av_guess_format("mp4", nullptr, nullptr);
    }
    if (path.ends_with(".mkv")) {
        return av_guess_format("matroska", nullptr, nullptr);
    }
    return nullptr;
}

OutputContainer::OutputContainer(const std::string& path)
    : finalPath(path), temporaryPath(bytes::temporaryNameBeside(path)), mp4(path.ends_with(".mp4")) {
    // The container by the path's extension: the temporary name's says nothing.
    const AVOutputFormat* container = containerFormatOf(path);
    if (container == nullptr) {
        throw std::runtime_error("video: unknown extension of " + path + " (.mp4 or .mkv)");
    }
    check(avformat_alloc_output_context2(&format, container, nullptr, temporaryPath.c_str()),
          "cannot make the container");
    // Made exclusively first: the name is this export's alone, whatever else is being written beside it.
    const int made = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (made < 0) {
        const int error = errno;
        avformat_free_context(format);
        throw std::runtime_error("video: cannot write " + path + ": " + std::strerror(error));
    }
    ::close(made);
    const int opened = avio_open(&format->pb, temporaryPath.c_str(), AVIO_FLAG_WRITE);
    if (opened < 0) {
        avformat_free_context(format);
        std::remove(temporaryPath.c_str());
        throw std::runtime_error("video: cannot write " + path + ": " + errorText(opened));
    }
}

OutputContainer::~OutputContainer() {
    if (format->pb != nullptr) {
        avio_closep(&format->pb);
    }
    if (!finished) {
        std::remove(temporaryPath.c_str());
    }
    avformat_free_context(format);
}

void OutputContainer::writeHeader(bool indexFirst, const std::map<std::string, std::string>& tags) {
    AVDictionary* options = nullptr;
    std::string flags;
    if (mp4 && indexFirst) {
        // The index up front, so that a player can start before the whole file has arrived.
        flags += "+faststart";
    }
    if (mp4 && !tags.empty()) {
        // Without it the MP4 muxer keeps only the iTunes names it knows (title, comment, ...).
        flags += "+use_metadata_tags";
    }
    if (!flags.empty()) {
        av_dict_set(&options, "movflags", flags.c_str(), 0);
    }
    for (const auto& [key, value] : tags) {
        av_dict_set(&format->metadata, key.c_str(), value.c_str(), 0);
    }
    std::unique_ptr<AVDictionary, DictionaryFree> keep(options);
    AVDictionary* given = keep.release();
    const int written = avformat_write_header(format, &given);
    keep.reset(given);
    check(written, "cannot write the header of " + finalPath);
}

void OutputContainer::write(AVPacket* packet, AVRational from, AVStream* stream) {
    av_packet_rescale_ts(packet, from, stream->time_base);
    packet->stream_index = stream->index;
    check(av_interleaved_write_frame(format, packet), "cannot write " + finalPath);
}

void OutputContainer::finish() {
    check(av_write_trailer(format), "cannot finish " + finalPath);
    check(avio_closep(&format->pb), "cannot finish " + finalPath);
    if (std::rename(temporaryPath.c_str(), finalPath.c_str()) != 0) {
        throw std::runtime_error("video: cannot rename " + temporaryPath + " to " + finalPath);
    }
    finished = true;
}

}  // namespace video
