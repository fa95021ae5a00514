#include "export.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "export_progress.h"
#include "frame_capture.h"
#include "frame_queue.h"
#include "offscreen_context.h"
#include "ogg_reader.h"
#include "scene_set.h"
#include "scene_table.h"
#include "show_clock.h"
#include "show_files.h"
#include "video_file.h"

namespace {

// The show's clear colour, as the frame loop gives it.
constexpr float clearLevel = 0.01f;
// Frames waiting for the writer: enough to ride out an uneven frame, few enough to keep memory small (a
// 1080p frame is 8 MB).
constexpr std::size_t queuedFrames = 4;

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void requestStop(int signal) {
    stopSignal = signal;
}

// SIGINT and SIGTERM ask the frame loop to stop, for as long as this lives; the handlers before are put back.
class StopSignals {
  public:
    StopSignals() {
        stopSignal = 0;
        struct sigaction action {};
        action.sa_handler = requestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previousInterrupt);
        sigaction(SIGTERM, &action, &previousTerminate);
    }
    ~StopSignals() {
        sigaction(SIGINT, &previousInterrupt, nullptr);
        sigaction(SIGTERM, &previousTerminate, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    struct sigaction previousInterrupt {};
    struct sigaction previousTerminate {};
};

std::string seconds(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

[[noreturn]] void cannotWrite(const std::string& path) {
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

// Where the pictures go, as the GL reads them (bottom row first); used on the writer thread only, after
// construction. The writer turns them the right way up as it needs, off the drawing thread.
class FrameWriter {
  public:
    virtual ~FrameWriter() = default;
    virtual void write(const capture::BottomUpImage& image, long long index) = 0;
    // The frames written so far become the finished output.
    virtual void finish() = 0;
};

class VideoWriter : public FrameWriter {
  public:
    VideoWriter(const ExportSettings& settings, const DecodedAudio& music)
        : file(settings.path, videoSettings(settings), soundFrom(music, settings.from)) {}
    void write(const capture::BottomUpImage& image, long long) override {
        file.addFrame(image.rgba.data(), video::RowOrder::BottomFirst);
    }
    void finish() override { file.finish(); }

  private:
    static video::VideoSettings videoSettings(const ExportSettings& settings) {
        video::VideoSettings video;
        video.width = settings.width;
        video.height = settings.height;
        video.fps = settings.fps;
        return video;
    }
    // The music from `from` on; sample-exact, so the sound is aligned with the pictures well within a frame.
    static video::Sound soundFrom(const DecodedAudio& music, double from) {
        video::Sound sound;
        sound.channels = music.channels;
        sound.sampleRate = music.sampleRate;
        const std::size_t skipped =
            std::min(music.frames(), static_cast<std::size_t>(std::llround(from * music.sampleRate)));
        sound.interleaved = music.interleaved.data() + skipped * static_cast<std::size_t>(music.channels);
        sound.frames = music.frames() - skipped;
        return sound;
    }
    video::VideoFile file;
};

class PngWriter : public FrameWriter {
  public:
    explicit PngWriter(std::string folder) : folder(std::move(folder)) {
        std::error_code error;
        std::filesystem::create_directories(this->folder, error);
        if (error || ::access(this->folder.c_str(), W_OK) != 0) {
            errno = error ? error.value() : errno;
            cannotWrite(this->folder);
        }
    }
    void write(const capture::BottomUpImage& image, long long index) override {
        char name[32];
        std::snprintf(name, sizeof name, "/%06lld.png", index);
        picture = capture::imageFromBottomUp(image.width, image.height, image.rgba, std::move(picture));
        capture::writePng(picture, folder + name);
    }
    void finish() override {}

  private:
    std::string folder;
    capture::Image picture;  // the frame top row first, kept to spare an allocation a frame
};

// The show's timing, without pictures: the "scene" track of the sync device and, when it is needed, the
// music's length.
class ShowTimes {
  public:
    explicit ShowTimes(const ShowFiles& show)
        : sync(show.sync), musicPath(show.layout.music()), track(sync.getTrack("scene")) {}

    float codeAt(double time) const { return sync.getValue(track, timeToRow(time)); }

    // How many frames of settings.fps from `from` on are shown before the end code, `to` or `limit` frames.
    long long framesFrom(double from, const ExportSettings& settings, long long limit) {
        long long frames = 0;
        for (; frames < limit; ++frames) {
            const double time = from + static_cast<double>(frames) / settings.fps;
            if ((settings.to && time >= *settings.to) || codeAt(time) == endSceneCode) {
                break;
            }
            // Past the last key the code stays as it is: a track that has not ended by then never does.
            if (time > lastKeyTime() && time >= musicSeconds()) {
                break;
            }
        }
        return frames;
    }

    const DecodedAudio& music() {
        if (!decoded) {
            decoded = readOggVorbis(musicPath);
        }
        return *decoded;
    }

  private:
    double lastKeyTime() const {
        const sync_track* keys = track.get();
        return keys->num_keys > 0 ? showclock::rowToTime(keys->keys[keys->num_keys - 1].row) : 0.0;
    }
    double musicSeconds() {
        return music().sampleRate > 0 ? static_cast<double>(music().frames()) / music().sampleRate : 0.0;
    }

    const orvo::SyncDevice& sync;
    std::string musicPath;
    orvo::SyncTrack track;
    std::optional<DecodedAudio> decoded;
};

// The scenes built for drawing off screen at one size, on the renderer of an offscreen context.
struct OffscreenShow {
    OffscreenShow(rendo::Renderer& renderer, const ShowFiles& files, std::pair<int, int> size)
        : scenes(sceneTable(), {renderer, files.pack, files.sync, size}) {}

    SceneSet scenes;
};

struct DrawResult {
    long long written = 0;
    bool stopped = false;
};

// Draws `frames` frames from settings.from on and writes them with writer on a thread of its own; stops
// early when a stop signal arrives. The first exception of either thread is rethrown here once both are done.
DrawResult drawFrames(rendo::Renderer& renderer, OffscreenShow& show, const orvo::SyncDevice& sync,
                      ShowTimes& times, const ExportSettings& settings, long long frames, FrameWriter& writer,
                      ExportProgress* progress) {
    capture::FrameCapture frameCapture(renderer, {settings.width, settings.height});
    FrameQueue<capture::BottomUpImage> queue(queuedFrames);
    // Pictures written, back to the drawing side to be filled again: a 1080p frame is 8 MB that would
    // otherwise be allocated, zeroed and freed for every frame.
    FrameQueue<capture::BottomUpImage> spare(queuedFrames + capture::FrameCapture::maximumInFlight);
    std::atomic<long long> written{0};
    std::exception_ptr writeFailure;
    std::thread writing([&] {
        try {
            while (std::optional<capture::BottomUpImage> image = queue.pop()) {
                writer.write(*image, written);
                ++written;
                spare.push(std::move(*image));
            }
        } catch (...) {
            writeFailure = std::current_exception();
            // The drawing side sees the queue refuse and stops.
            queue.close();
        }
    });

    DrawResult result;
    long long handedOver = 0;
    std::exception_ptr drawFailure;
    try {
        // Hands the oldest frame in flight to the writer; false once the writer has failed.
        const auto handOver = [&] {
            if (!queue.push(
                    frameCapture.finishCaptureBottomUp(spare.tryPop().value_or(capture::BottomUpImage{})))) {
                return false;
            }
            ++handedOver;
            if (progress != nullptr) {
                progress->frameDone(handedOver);
            }
            return true;
        };
        bool accepting = true;
        for (long long frame = 0; frame < frames && accepting; ++frame) {
            if (stopSignal != 0) {
                result.stopped = true;
                break;
            }
            const double time = settings.from + static_cast<double>(frame) / settings.fps;
            capture::SnapshotSettings draw;
            draw.time = time;
            draw.clearColor = {clearLevel, clearLevel, clearLevel};
            frameCapture.startCapture(show.scenes.update(times.codeAt(time), renderer, time, sync), draw);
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
    writing.join();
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
        throw std::runtime_error("--from " + seconds(settings.from) + " is at or past the end of the show (" +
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

int shoot(const ExportSettings& settings, const ShowFiles& files, ShowTimes& times) {
    const orvo::SyncDevice& sync = files.sync;
    // Fails here, before the scenes are built, when the folder cannot take the file.
    const std::string probe = settings.path + ".partial";
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    if (file == nullptr) {
        cannotWrite(settings.path);
    }
    std::fclose(file);
    std::remove(probe.c_str());

    orvo::OffscreenContext context;
    rendo::Renderer& renderer = context.getRenderer();
    OffscreenShow show(renderer, files, {settings.width, settings.height});
    capture::FrameCapture frameCapture(renderer, {settings.width, settings.height});
    capture::SnapshotSettings draw;
    draw.time = settings.from;
    draw.clearColor = {clearLevel, clearLevel, clearLevel};
    frameCapture.startCapture(show.scenes.update(times.codeAt(settings.from), renderer, settings.from, sync),
                              draw);
    capture::writePng(frameCapture.finishCapture(), settings.path);
    return 0;
}

}  // namespace

int runExport(const ExportSettings& settings) {
    const ShowFiles files;
    const orvo::SyncDevice& sync = files.sync;
    ShowTimes times(files);
    const long long frames = plannedFrames(times, settings);
    if (settings.output == ExportSettings::Output::Shot) {
        return shoot(settings, files, times);
    }
    // Made first, so that a path that cannot be written fails before the long build of the scenes.
    std::unique_ptr<FrameWriter> writer = makeWriter(settings, times);
    const StopSignals signals;
    orvo::OffscreenContext context;
    rendo::Renderer& renderer = context.getRenderer();
    OffscreenShow show(renderer, files, {settings.width, settings.height});

    ProgressSettings shown;
    shown.frames = frames;
    shown.fps = settings.fps;
    shown.width = settings.width;
    shown.height = settings.height;
    shown.terminal = isTerminal(stderr);
    ExportProgress progress(shown);
    const DrawResult result = drawFrames(renderer, show, sync, times, settings, frames, *writer, &progress);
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
    const ShowFiles files;
    const orvo::SyncDevice& sync = files.sync;
    ShowTimes times(files);
    ExportRates rates;
    rates.frames = std::min(frames, plannedFrames(times, settings));
    // The window at the frames' size, so that the render-only frames draw as the show draws them.
    orvo::OffscreenContext context({settings.width, settings.height});
    rendo::Renderer& renderer = context.getRenderer();
    OffscreenShow show(renderer, files, {settings.width, settings.height});

    using Clock = std::chrono::steady_clock;
    const auto renderOnly = [&](long long count) {
        for (long long frame = 0; frame < count; ++frame) {
            const double time = settings.from + static_cast<double>(frame) / settings.fps;
            renderer.clear(clearLevel, clearLevel, clearLevel);
            show.scenes.frame(times.codeAt(time), renderer, time, sync);
            renderer.finish();
        }
    };
    // The GL compiles its shader variants on first use, for each kind of target: neither rate should pay for
    // that.
    const long long warmUp = std::min(rates.frames, 10LL);
    renderOnly(warmUp);
    {
        std::unique_ptr<FrameWriter> writer = makeWriter(settings, times);
        drawFrames(renderer, show, sync, times, settings, warmUp, *writer, nullptr);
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
        drawFrames(renderer, show, sync, times, settings, rates.frames, *writer, nullptr);
        writer->finish();
        rendering += captureStart - renderStart;
        capturing += Clock::now() - captureStart;
    }
    rates.renderOnly = rounds * rates.frames / std::chrono::duration<double>(rendering).count();
    rates.captured = rounds * rates.frames / std::chrono::duration<double>(capturing).count();
    return rates;
}
