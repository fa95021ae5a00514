#include "export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "export_music.h"
#include "export_parts.h"
#include "export_progress.h"
#include "export_workers.h"
#include "file_bytes.h"
#include "frame_capture.h"
#include "frame_queue.h"
#include "joined_video_file.h"
#include "offscreen_context.h"
#include "ogg_reader.h"
#include "show_clock.h"
#include "show_runtime.h"
#include "turns_in_order.h"
#include "version.h"
#include "video_file.h"

namespace {

// The longest export: two hours, as long as a show may last; a "scene" track that never ends would otherwise
// have an export count frames for as long as its last key lies ahead.
constexpr double longestExportSeconds = 2.0 * 60.0 * 60.0;
// Frames waiting for the writer: enough to ride out an uneven frame, few enough to keep memory small (a
// 1080p frame is 8 MB).
constexpr std::size_t queuedFrames = 4;

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void requestStop(int signal) {
    stopSignal = signal;
}

// SIGINT, SIGTERM and SIGHUP (the terminal closed) ask the frame loop to stop, for as long as this lives, so
// that each ends the export with a playable file of the frames done; the handlers before are put back.
class StopSignals {
  public:
    StopSignals() {
        stopSignal = 0;
        struct sigaction action {};
        action.sa_handler = requestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previousInterrupt);
        sigaction(SIGTERM, &action, &previousTerminate);
        sigaction(SIGHUP, &action, &previousHangUp);
    }
    ~StopSignals() {
        sigaction(SIGINT, &previousInterrupt, nullptr);
        sigaction(SIGTERM, &previousTerminate, nullptr);
        sigaction(SIGHUP, &previousHangUp, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    struct sigaction previousInterrupt {};
    struct sigaction previousTerminate {};
    struct sigaction previousHangUp {};
};

std::string seconds(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

[[noreturn]] void cannotWrite(const std::string& path) {
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

// Where the pictures go, as the GL reads them (bottom row first); used on the writer threads only, after
// construction. The writer turns them the right way up as it needs, off the drawing thread.
class FrameWriter {
  public:
    virtual ~FrameWriter() = default;
    // How many threads call write at once, each with frames of its own; with 1, every frame in order.
    virtual int threads() const { return 1; }
    // Writes frame `index` of the stream; false when it was not written because an earlier frame's write
    // failed (that write threw).
    virtual bool write(const capture::BottomUpImage& image, long long index) = 0;
    // The frames written so far become the finished output.
    virtual void finish() = 0;
};

video::VideoSettings videoSettings(const ExportSettings& settings) {
    video::VideoSettings video;
    video.width = settings.width;
    video.height = settings.height;
    video.fps = settings.fps;
    return video;
}

// The music from `from` on; sample-exact, so the sound is aligned with the pictures well within a frame.
video::Sound soundFrom(const DecodedAudio& music, double from) {
    video::Sound sound;
    sound.channels = music.channels;
    sound.sampleRate = music.sampleRate;
    const std::size_t skipped =
        std::min(music.frames(), static_cast<std::size_t>(std::llround(from * music.sampleRate)));
    sound.interleaved = music.interleaved.data() + skipped * static_cast<std::size_t>(music.channels);
    sound.frames = music.frames() - skipped;
    return sound;
}

class VideoWriter : public FrameWriter {
  public:
    VideoWriter(const ExportSettings& settings, const DecodedAudio& music)
        : file(settings.path, videoSettings(settings), soundFrom(music, settings.from)) {}
    // Pictures only: one segment of a parallel export.
    VideoWriter(const std::string& path, const video::VideoSettings& settings) : file(path, settings) {}
    bool write(const capture::BottomUpImage& image, long long) override {
        file.addFrame(image.rgba.data(), video::RowOrder::BottomFirst);
        return true;
    }
    void finish() override { file.finish(); }

  private:
    video::VideoFile file;
};

// One PNG file a frame. Encoding a 1080p frame takes stb's encoder about a quarter of a second, many times
// what drawing it takes, so frames are turned the right way up and encoded by a thread each, as many at once
// as there are cores; each file is then written whole beside its name and renamed into place in frame
// order, so the folder holds the first frames with no gap whenever the export stops or a write fails.
class PngWriter : public FrameWriter {
  public:
    explicit PngWriter(std::string folder)
        : folder(std::move(folder)), encoders(std::min(usableCores(), largestPngEncoders)) {
        std::error_code error;
        std::filesystem::create_directories(this->folder, error);
        if (error || ::access(this->folder.c_str(), W_OK) != 0) {
            errno = error ? error.value() : errno;
            cannotWrite(this->folder);
        }
    }
    int threads() const override { return encoders; }
    bool write(const capture::BottomUpImage& image, long long index) override {
        if (turns.abandoned()) {
            return false;
        }
        char name[32];
        std::snprintf(name, sizeof name, "/%06lld.png", index);
        const std::string path = folder + name;
        try {
            const std::vector<std::uint8_t> file =
                capture::encodePng(capture::imageFromBottomUp(image.width, image.height, image.rgba), path);
            if (!turns.wait(index)) {
                return false;
            }
            bytes::writeFile(path, file);
        } catch (...) {
            // The frames after this one are not put in place, so no gap is left before them.
            turns.abandon();
            throw;
        }
        turns.next();
        return true;
    }
    void finish() override {}

  private:
    // Each encoder holds a frame in two orders and its PNG, about 20 MB at 1080p.
    static constexpr int largestPngEncoders = 16;
    std::string folder;
    int encoders;
    TurnsInOrder turns;
};

// The show's timing, without pictures: the frames of the show's runtime and, when it is needed, the
// music's length.
class ShowTimes {
  public:
    explicit ShowTimes(const ShowRuntime& show) : show(show), musicPath(show.files().layout.music()) {}

    // How many frames of settings.fps from `from` on are shown before the end code, `to` or `limit` frames.
    long long framesFrom(double from, const ExportSettings& settings, long long limit) {
        long long frames = 0;
        for (; frames < limit; ++frames) {
            const double time = from + static_cast<double>(frames) / settings.fps;
            if (time - from >= longestExportSeconds) {
                throw std::runtime_error(
                    "the show runs on past two hours from " + seconds(from) + " s (the \"" +
                    showclock::sceneTrackName + "\" track has no end code before " +
                    seconds(from + longestExportSeconds) + " s); --to SECONDS exports a part of it");
            }
            if ((settings.to && time >= *settings.to) || show.frameAt(time).ends()) {
                break;
            }
            // Past the last key the code stays as it is: a track that has not ended by then never does.
            if (time > showEnd() && time >= music().seconds()) {
                break;
            }
        }
        return frames;
    }

    const DecodedAudio& music() {
        if (!decoded) {
            decoded = readOggVorbis(musicPath);
            if (decoded->holes > 0) {
                // The export goes on, on time, with silence where the damage is: said so, not hidden.
                std::fprintf(stderr,
                             "quillfen: %s is damaged in %d place%s: silence stands in for what is lost\n",
                             musicPath.c_str(), decoded->holes, decoded->holes == 1 ? "" : "s");
            }
        }
        return *decoded;
    }

    const std::string& musicFile() const { return musicPath; }
    // Where the show's pictures end by its "scene" track (export_music.h).
    double showEnd() const { return showEndTime(*show.sceneTrack().get()); }

  private:
    const ShowRuntime& show;
    std::string musicPath;
    std::optional<DecodedAudio> decoded;
};

// The show's scenes built for drawing off screen at one size, on the renderer of an offscreen context, for
// as long as this lives: made after the context and gone before it, their GL objects left to it.
class OffscreenShow {
  public:
    OffscreenShow(rendo::Renderer& renderer, ShowRuntime& show, std::pair<int, int> size, double renderScale)
        : show(show) {
        show.buildScenes(renderer, size, renderScale);
    }
    ~OffscreenShow() { show.releaseScenes(); }
    OffscreenShow(const OffscreenShow&) = delete;
    OffscreenShow& operator=(const OffscreenShow&) = delete;

    ShowRuntime& show;
};

struct DrawResult {
    long long written = 0;
    bool stopped = false;
};

// A frame on its way to the writer, with its index in the stream.
struct NumberedFrame {
    long long index = 0;
    capture::BottomUpImage image;
};

// Draws `frames` frames of the export from its frame `first` on and writes them with writer on threads of
// their own (writer.threads()), calling frameDone (when given) with the count handed over so far; stops
// early when a stop signal arrives, once every frame drawn is written. The first exception of any thread is
// rethrown here once all are done.
DrawResult drawFrames(rendo::Renderer& renderer, OffscreenShow& built, const ExportSettings& settings,
                      long long first, long long frames, FrameWriter& writer,
                      const std::function<void(long long)>& frameDone) {
    ShowRuntime& show = built.show;
    capture::FrameCapture frameCapture(renderer, {settings.width, settings.height}, settings.renderScale);
    const int writers = writer.threads();
    // Each writer holds the frame it works on: the queue only rides out an uneven frame for all of them.
    FrameQueue<NumberedFrame> queue(queuedFrames);
    // Pictures written, back to the drawing side to be filled again: a 1080p frame is 8 MB that would
    // otherwise be allocated, zeroed and freed for every frame. Room for every picture there is, so that
    // giving one back never waits.
    FrameQueue<capture::BottomUpImage> spare(queuedFrames + static_cast<std::size_t>(writers) +
                                             capture::FrameCapture::maximumInFlight);
    std::atomic<long long> written{0};
    std::mutex failing;
    std::exception_ptr writeFailure;
    std::vector<std::thread> writing;
    for (int thread = 0; thread < writers; ++thread) {
        writing.emplace_back([&] {
            try {
                while (std::optional<NumberedFrame> frame = queue.pop()) {
                    if (writer.write(frame->image, frame->index)) {
                        ++written;
                    }
                    spare.push(std::move(frame->image));
                }
            } catch (...) {
                const std::lock_guard lock(failing);
                if (!writeFailure) {
                    writeFailure = std::current_exception();
                }
                // The drawing side sees the queue refuse and stops.
                queue.close();
            }
        });
    }

    DrawResult result;
    long long handedOver = 0;
    std::exception_ptr drawFailure;
    try {
        // Hands the oldest frame in flight to the writer; false once the writer has failed.
        const auto handOver = [&] {
            if (!queue.push({handedOver, frameCapture.finishCaptureBottomUp(
                                             spare.tryPop().value_or(capture::BottomUpImage{}))})) {
                return false;
            }
            ++handedOver;
            if (frameDone) {
                frameDone(handedOver);
            }
            return true;
        };
        bool accepting = true;
        for (long long frame = 0; frame < frames && accepting; ++frame) {
            if (stopSignal != 0) {
                result.stopped = true;
                break;
            }
            // The same sum as for the whole export in one piece, so that each frame's time is the same to the
            // bit.
            const double time = settings.from + static_cast<double>(first + frame) / settings.fps;
            capture::SnapshotSettings draw;
            draw.time = time;
            draw.clearColor = showClearColor;
            frameCapture.startCapture(show.update(show.frameAt(time), renderer), draw);
            // Frame n - 1 is read back once frame n is drawing.
            if (frameCapture.capturesInFlight() == capture::FrameCapture::maximumInFlight) {
                accepting = handOver();
            }
        }
        while (accepting && frameCapture.capturesInFlight() > 0) {
            accepting = handOver();
        }
    } catch (...) {
        drawFailure = std::current_exception();
    }
    queue.close();
    for (std::thread& thread : writing) {
        thread.join();
    }
    if (drawFailure) {
        std::rethrow_exception(drawFailure);
    }
    if (writeFailure) {
        std::rethrow_exception(writeFailure);
    }
    result.written = written;
    return result;
}

// The frame count of an export, checked against the show's end.
long long plannedFrames(ShowTimes& times, const ExportSettings& settings) {
    // A shot is the one frame at `from`; a stream as many as the show has.
    const long long limit =
        settings.output == ExportSettings::Output::Shot ? 1 : std::numeric_limits<long long>::max();
    const long long frames = times.framesFrom(settings.from, settings, limit);
    if (frames == 0) {
        ExportSettings whole = settings;
        whole.to.reset();
        const double end =
            static_cast<double>(times.framesFrom(0.0, whole, std::numeric_limits<long long>::max())) /
            settings.fps;
        // Named by the option the user gave: a shot's time is its own argument.
        const char* option = settings.output == ExportSettings::Output::Shot ? "--shot " : "--from ";
        throw std::runtime_error(option + seconds(settings.from) + " is at or past the end of the show (" +
                                 seconds(end) + " s)");
    }
    return frames;
}

std::unique_ptr<FrameWriter> makeWriter(const ExportSettings& settings, ShowTimes& times) {
    switch (settings.output) {
        case ExportSettings::Output::Video:
            return std::make_unique<VideoWriter>(settings, times.music());
        case ExportSettings::Output::Frames:
            return std::make_unique<PngWriter>(settings.path);
        case ExportSettings::Output::Shot:
            break;
    }
    return nullptr;
}

int shoot(const ExportSettings& settings, ShowRuntime& show) {
    // Fails here, before the scenes are built, when the folder cannot take the file: a name of this shot's
    // own, made exclusively and removed, so no file beside it is touched.
    const std::string probe = bytes::temporaryNameBeside(settings.path);
    std::FILE* file = std::fopen(probe.c_str(), "wbx");
    if (file == nullptr) {
        cannotWrite(settings.path);
    }
    std::fclose(file);
    std::remove(probe.c_str());

    orvo::OffscreenContext context;
    rendo::Renderer& renderer = context.getRenderer();
    const OffscreenShow built(renderer, show, {settings.width, settings.height}, settings.renderScale);
    capture::FrameCapture frameCapture(renderer, {settings.width, settings.height}, settings.renderScale);
    capture::SnapshotSettings draw;
    draw.time = settings.from;
    draw.clearColor = showClearColor;
    frameCapture.startCapture(show.update(show.frameAt(settings.from), renderer), draw);
    capture::writePng(frameCapture.finishCapture(), settings.path);
    return 0;
}

ProgressSettings progressOf(const ExportSettings& settings, long long frames) {
    ProgressSettings shown;
    shown.frames = frames;
    shown.fps = settings.fps;
    shown.width = settings.width;
    shown.height = settings.height;
    shown.terminal = isTerminal(stderr);
    return shown;
}

// The parts of a parallel export are made in a folder of their own beside the video, under the video's
// temporary name (bytes::temporaryNameBeside: cut short to fit as that is, and this export's alone), so no
// part's name can be too long where the video's is not, and one removal takes everything a worker left,
// even under a temporary name of its own. The folder and what it holds are removed when this goes; a
// worker removes its own part when it is let go, or when this process died without doing so.
class PartFolder {
  public:
    PartFolder(const std::string& path, int parts) : folder(bytes::temporaryNameBeside(path)) {
        if (::mkdir(folder.c_str(), 0777) != 0) {
            // As the video's own file would say it, so that the message is the same whatever the workers.
            throw std::runtime_error("video: cannot write " + path + ": " + std::strerror(errno));
        }
        for (int part = 1; part <= parts; ++part) {
            paths.push_back(folder + "/part-" + std::to_string(part) + ".mp4");
        }
    }
    ~PartFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    PartFolder(const PartFolder&) = delete;
    PartFolder& operator=(const PartFolder&) = delete;

    // In a worker: its part removed, and the folder when it is the last one out.
    void leave(int part) const {
        std::remove(paths[static_cast<std::size_t>(part - 1)].c_str());
        ::rmdir(folder.c_str());
    }

    std::string folder;
    std::vector<std::string> paths;
};

// What drawing a part needs beyond the export's settings: where it goes, and the shares of the machine that
// a worker of a parallel export takes (0: as one process would).
struct PartDrawing {
    std::string path;
    int glThreads = 0;
    int encoderThreads = 0;
};

// Part settings.part of settings.parts of an export of `frames` frames, drawn into a file of pictures only
// labelled for a join; 0 when all its frames were written, 1 when a stop signal ended it early (a playable
// file of the frames done; nothing when it came before the first frame).
int drawPart(const ExportSettings& settings, ShowRuntime& show, long long frames, const PartDrawing& drawing,
             const std::function<void(long long)>& frameDone) {
    if (drawing.glThreads > 0) {
        // Read by llvmpipe once, when this process makes its first GL context below.
        ::setenv("LP_NUM_THREADS", std::to_string(drawing.glThreads).c_str(), 1);
    }
    const PartFrames span = partFrames(frames, settings.part, settings.parts);
    video::VideoSettings video = videoSettings(settings);
    if (drawing.encoderThreads > 0) {
        video.encoderThreads = drawing.encoderThreads;
    }
    video.tags = partTags(labelOf(settings, showBuildHash(show.files().layout)));
    VideoWriter writer(drawing.path, video);
    orvo::OffscreenContext context;
    rendo::Renderer& renderer = context.getRenderer();
    OffscreenShow built(renderer, show, {settings.width, settings.height}, settings.renderScale);
    const DrawResult result =
        drawFrames(renderer, built, settings, span.first, span.end - span.first, writer, frameDone);
    if (result.stopped && result.written == 0) {
        return 1;
    }
    writer.finish();
    return result.stopped ? 1 : 0;
}

// The parts' files joined into settings.path without encoding their pictures again, with the music from
// settings.from encoded once: checked first to be the parts of this export of `frames` frames of this show,
// each whole (with `stopped`, the parts from the first on, the last one as far as it went). Returns the
// frames joined.
long long joinParts(const ExportSettings& settings, ShowTimes& times, const std::string& show,
                    long long frames, const std::vector<std::string>& paths, bool stopped) {
    std::vector<PartLabel> labels;
    std::vector<long long> pictures;
    for (const std::string& path : paths) {
        const video::SegmentContents contents = video::readSegment(path);
        labels.push_back(readPartLabel(path, contents.tags));
        if (!contents.picturesOnly) {
            throw std::runtime_error(path + " is not a part of an export: it holds more than pictures");
        }
        pictures.push_back(contents.pictures);
    }
    std::vector<std::string> ordered;
    const std::vector<std::size_t> order = orderParts(paths, labels, show, !stopped);
    for (std::size_t at = 0; at < order.size(); ++at) {
        const PartLabel& label = labels[order[at]];
        const PartFrames span = partFrames(frames, label.part, label.parts);
        const long long expected = span.end - span.first;
        const long long held = pictures[order[at]];
        const bool last = at + 1 == order.size();
        if (held != expected && !(stopped && last && held < expected)) {
            throw std::runtime_error(paths[order[at]] + " holds " + std::to_string(held) + " frames; part " +
                                     std::to_string(label.part) + "/" + std::to_string(label.parts) + " of " +
                                     std::to_string(frames) + " has " + std::to_string(expected));
        }
        ordered.push_back(paths[order[at]]);
    }
    video::JoinedVideoFile joined(settings.path, videoSettings(settings),
                                  soundFrom(times.music(), settings.from));
    const long long written = joined.join(ordered);
    joined.finish();
    return written;
}

// The GL's threads to share out among the workers: as many as llvmpipe would take in one process
// (LP_NUM_THREADS when it is set, else a thread a core).
int glThreadsToShare() {
    const char* given = std::getenv("LP_NUM_THREADS");
    if (given != nullptr) {
        char* end = nullptr;
        const long threads = std::strtol(given, &end, 10);
        if (end != given && *end == '\0' && threads > 0) {
            return static_cast<int>(std::min<long>(threads, 1024));
        }
    }
    return usableCores();
}

// `total` shared out among `parts`: as even as whole numbers go, the larger shares first, at least 1 each.
int shareOf(int total, int parts, int part) {
    return std::max(1, total / parts + (part < total % parts ? 1 : 0));
}

// The export split into settings.jobs parts, each drawn and encoded by a worker process of its own as
// --part draws it, then joined in order into the video with the sound encoded once, as --join joins them.
// On a stop the video holds the frames from the first on up to the first frame not done, so that it stays in
// time with its sound.
int exportInParallel(const ExportSettings& settings, ShowRuntime& show, ShowTimes& times, long long frames) {
    const int jobs = static_cast<int>(std::min<long long>(settings.jobs, frames));
    // The music decoded before the workers exist: each would decode it again, and a damaged file is said
    // once.
    times.music();
    const std::string build = showBuildHash(show.files().layout);
    // Made first, so that a path that cannot be written fails before any worker starts.
    const PartFolder parts(settings.path, jobs);
    const int glThreads = glThreadsToShare();
    const int encoderThreads = video::VideoSettings{}.encoderThreads;

    // Before the workers exist, so that they have the handlers too.
    const StopSignals signals;
    ExportProgress progress(progressOf(settings, frames));
    int status = 0;
    runWorkers(
        jobs,
        [&](int worker, WorkerLink& link) {
            ExportSettings part = settings;
            part.part = worker + 1;
            part.parts = jobs;
            return drawPart(part, show, frames,
                            {parts.paths[static_cast<std::size_t>(worker)], shareOf(glThreads, jobs, worker),
                             shareOf(encoderThreads, jobs, worker)},
                            [&](long long) { link.frameDone(); });
        },
        [&](long long done) { progress.frameDone(done); }, stopSignal,
        [&](const std::vector<WorkerOutcome>& outcomes) {
            bool stopped = false;
            for (const WorkerOutcome& outcome : outcomes) {
                if (outcome.end == WorkerOutcome::End::Failed) {
                    throw std::runtime_error(outcome.message);
                }
                stopped = stopped || outcome.end == WorkerOutcome::End::Stopped;
            }
            // The parts in order up to the first one that was stopped, that one included when it holds
            // frames.
            std::vector<std::string> done;
            for (int part = 0; part < jobs; ++part) {
                const std::string& path = parts.paths[static_cast<std::size_t>(part)];
                if (!std::filesystem::exists(path)) {
                    break;
                }
                done.push_back(path);
                if (outcomes[static_cast<std::size_t>(part)].end != WorkerOutcome::End::Finished) {
                    break;
                }
            }
            if (done.empty()) {
                std::fprintf(stderr, "quillfen: stopped before the first frame; nothing was written\n");
                status = 1;
                return;
            }
            const long long written = joinParts(settings, times, build, frames, done, stopped);
            progress.summary(settings.path, written);
            if (stopped) {
                std::fprintf(stderr,
                             "quillfen: stopped after %lld of %lld frames; %s holds the frames done\n",
                             written, frames, settings.path.c_str());
                status = 1;
            }
        },
        [&](int worker) { parts.leave(worker + 1); });
    return status;
}

// --part K/N: one part of the export into settings.path, as a worker of a parallel export draws it.
int exportPart(const ExportSettings& settings, ShowRuntime& show, long long frames) {
    if (settings.parts > frames) {
        throw std::runtime_error("--part " + std::to_string(settings.part) + "/" +
                                 std::to_string(settings.parts) + ": the export has only " +
                                 std::to_string(frames) + " frames, fewer than its " +
                                 std::to_string(settings.parts) + " parts");
    }
    const PartFrames span = partFrames(frames, settings.part, settings.parts);
    const StopSignals signals;
    ExportProgress progress(progressOf(settings, span.end - span.first));
    long long written = 0;
    const int status = drawPart(settings, show, frames, {settings.path, 0, 0}, [&](long long done) {
        written = done;
        progress.frameDone(done);
    });
    if (status != 0 && written == 0) {
        std::fprintf(stderr, "quillfen: stopped before the first frame; nothing was written\n");
        return 1;
    }
    progress.summary(settings.path, written);
    if (status != 0) {
        std::fprintf(stderr, "quillfen: stopped after %lld of %lld frames; %s holds the frames done\n",
                     written, span.end - span.first, settings.path.c_str());
    }
    return status;
}

// --join FILE PARTS...: the export the parts' labels name, joined into settings.path with its music.
int joinExport(const ExportSettings& settings) {
    if (settings.joinedParts.empty()) {
        throw std::runtime_error("no parts to join");
    }
    const video::SegmentContents first = video::readSegment(settings.joinedParts.front());
    const ExportSettings joined =
        exportOf(readPartLabel(settings.joinedParts.front(), first.tags), settings.path);
    ShowRuntime show;
    ShowTimes times(show);
    const long long frames = plannedFrames(times, joined);
    // Started before the join, so that the summary's rate is the join's.
    ExportProgress progress(progressOf(joined, frames));
    const long long written =
        joinParts(joined, times, showBuildHash(show.files().layout), frames, settings.joinedParts, false);
    progress.summary(joined.path, written);
    return 0;
}

}  // namespace

// Refuses, before anything is built or drawn, an output its writer could only fail on at the end: a video or
// a shot whose path is a folder or whose name is longer than its folder takes (its temporary name is cut to
// fit, the rename at the end would not be), frames into a folder that holds an earlier run's.
void refuseOutputInTheWay(const ExportSettings& settings) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(settings.path, error);
    if (settings.output != ExportSettings::Output::Frames) {
        if (fs::is_directory(status)) {
            throw std::runtime_error("cannot write " + settings.path + ": it is a folder");
        }
        const fs::path path(settings.path);
        const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
        const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
        if (longest > 0 && static_cast<long>(path.filename().string().size()) > longest) {
            errno = ENAMETOOLONG;
            cannotWrite(settings.path);
        }
        return;
    }
    if (fs::exists(status) && !fs::is_directory(status)) {
        throw std::runtime_error("cannot write frames into " + settings.path +
                                 ": it is a file, not a folder");
    }
    if (fs::is_directory(status) && fs::exists(fs::path(settings.path) / "000000.png")) {
        throw std::runtime_error(settings.path +
                                 " already holds frames (000000.png, ...): name another folder, " +
                                 "or remove them, so that the frames of two runs do not mix");
    }
}

// Refuses, before anything is built or drawn, music the video's sound encoder cannot take or that ends
// before the pictures do (export_music.h): the one would fail at the start, the other hold silence.
void refuseMusic(const ExportSettings& settings, ShowTimes& times) {
    const DecodedAudio& music = times.music();
    for (const std::string& problem :
         {videoSoundProblem(times.musicFile(), music, settings.path),
          musicEndsEarly(times.musicFile(), music, picturesEnd(settings.to, times.showEnd()))}) {
        if (!problem.empty()) {
            throw std::runtime_error(problem);
        }
    }
}

int runExport(const ExportSettings& settings) {
    refuseOutputInTheWay(settings);
    if (!settings.joinedParts.empty()) {
        return joinExport(settings);
    }
    ShowRuntime show;
    ShowTimes times(show);
    const long long frames = plannedFrames(times, settings);
    if (settings.output == ExportSettings::Output::Shot) {
        return shoot(settings, show);
    }
    if (settings.output == ExportSettings::Output::Video) {
        refuseMusic(settings, times);
    }
    if (settings.parts > 0) {
        return exportPart(settings, show, frames);
    }
    if (settings.output == ExportSettings::Output::Video && std::min<long long>(settings.jobs, frames) > 1) {
        return exportInParallel(settings, show, times, frames);
    }
    // Made first, so that a path that cannot be written fails before the long build of the scenes.
    std::unique_ptr<FrameWriter> writer = makeWriter(settings, times);
    const StopSignals signals;
    orvo::OffscreenContext context;
    rendo::Renderer& renderer = context.getRenderer();
    OffscreenShow built(renderer, show, {settings.width, settings.height}, settings.renderScale);

    ExportProgress progress(progressOf(settings, frames));
    const DrawResult result = drawFrames(renderer, built, settings, 0, frames, *writer,
                                         [&](long long done) { progress.frameDone(done); });
    if (result.stopped && result.written == 0) {
        std::fprintf(stderr, "quillfen: stopped before the first frame; nothing was written\n");
        return 1;
    }
    writer->finish();
    progress.summary(settings.path, result.written);
    if (result.stopped) {
        std::fprintf(stderr, "quillfen: stopped after %lld of %lld frames; %s holds the frames done\n",
                     result.written, frames, settings.path.c_str());
        return 1;
    }
    return 0;
}

ExportRates measureExport(const ExportSettings& settings, long long frames) {
    ShowRuntime show;
    ShowTimes times(show);
    ExportRates rates;
    rates.frames = std::min(frames, plannedFrames(times, settings));
    // The window at the frames' size, so that the render-only frames draw as the show draws them.
    orvo::OffscreenContext context({settings.width, settings.height});
    rendo::Renderer& renderer = context.getRenderer();
    OffscreenShow built(renderer, show, {settings.width, settings.height}, settings.renderScale);

    using Clock = std::chrono::steady_clock;
    const auto renderOnly = [&](long long count) {
        for (long long frame = 0; frame < count; ++frame) {
            const double time = settings.from + static_cast<double>(frame) / settings.fps;
            renderer.clear(sceno::clearLevel, sceno::clearLevel, sceno::clearLevel);
            show.draw(show.frameAt(time), renderer);
            renderer.finish();
        }
    };
    // The GL compiles its shader variants on first use, for each kind of target: neither rate should pay for
    // that.
    const long long warmUp = std::min(rates.frames, 10LL);
    renderOnly(warmUp);
    {
        std::unique_ptr<FrameWriter> writer = makeWriter(settings, times);
        drawFrames(renderer, built, settings, 0, warmUp, *writer, {});
    }
    // Turn and turn about, so that a change in the machine's load (other work on it) weighs on both alike.
    constexpr int rounds = 4;
    Clock::duration rendering{};
    Clock::duration capturing{};
    for (int round = 0; round < rounds; ++round) {
        const Clock::time_point renderStart = Clock::now();
        renderOnly(rates.frames);
        // A file of its own each round, finished within the time: the encoder's last frames are part of the
        // cost, and must not run on into the next round's rendering.
        const Clock::time_point captureStart = Clock::now();
        std::unique_ptr<FrameWriter> writer = makeWriter(settings, times);
        drawFrames(renderer, built, settings, 0, rates.frames, *writer, {});
        writer->finish();
        rendering += captureStart - renderStart;
        capturing += Clock::now() - captureStart;
    }
    rates.renderOnly = rounds * rates.frames / std::chrono::duration<double>(rendering).count();
    rates.captured = rounds * rates.frames / std::chrono::duration<double>(capturing).count();
    return rates;
}
