/*
 * Runs one request after another on a worker thread and passes results to the polling thread
 * through fields guarded by one mutex. start launches a worker or, while one is running, leaves
 * its request in pending and asks for a stop; the worker's loop then takes that request up instead
 * of ending. make does the long work of a run without holding the mutex, so poll does not wait for
 * a render.
 */
#include "music_reload.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "file_bytes.h"
#include "score_text.h"
#include "show_music.h"
#include "stop_request.h"

MusicReload::MusicReload() {
    // mkdtemp replaces the X's in this buffer, so pattern holds the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "quillfen-music-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a folder for the music: " + std::string(std::strerror(errno)));
    }
    folder = pattern;
}

MusicReload::~MusicReload() {
    {
        const std::lock_guard<std::mutex> hold(lock);
        // Emptied together with the stop, or the worker would go on to the waiting request. The
        // join has to come after the lock is released, since the worker takes it to finish.
        pending.reset();
        stopper.request_stop();
    }
    if (worker.joinable()) {
        worker.join();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void MusicReload::start(const std::string& scoreFile, const Arrangement& arrangement, double seconds) {
    Request request{scoreFile, arrangement, seconds};
    {
        const std::lock_guard<std::mutex> hold(lock);
        // The worker clears running under this same lock, right after finding pending empty, so a
        // request left here cannot be missed by a worker about to end.
        if (running) {
            // Made from a score that has been saved again since: only the newest is worth hearing.
            pending = std::move(request);
            stopper.request_stop();
            return;
        }
        finished.reset();
    }
    launch(std::move(request));
}

bool MusicReload::make(const Request& request, const std::string& file, const std::stop_token& stop,
                       Result& result) {
    try {
        const Score score =
            parseScore(bytes::readText(request.scoreFile, bytes::scoreLimit), request.scoreFile);
        writeShowMusic(compileScore(score, request.arrangement), request.seconds, file, stop);
        bytes::stopIfRequested(stop);
        result.samples = std::make_shared<const MusicSamples>(readMusicSamples(file));
        bytes::stopIfRequested(stop);
        // Set last: a name here means the file was both written and decoded, and the worker
        // advances filesMade by it.
        result.musicFile = file;
    } catch (const bytes::WorkStopped&) {
        // A stop is not a failure: the worker counts it and publishes no result.
        return false;
    } catch (const std::exception& error) {
        result.error = error.what();
    }
    return true;
}

void MusicReload::launch(Request request) {
    // A worker that has ended is still joinable, and assigning over a joinable std::thread would
    // terminate the program.
    if (worker.joinable()) {
        worker.join();
    }
    {
        const std::lock_guard<std::mutex> hold(lock);
        // A stop source cannot be reset once it has been asked to stop, so the new run needs a
        // fresh one.
        stopper = std::stop_source();
    }
    running = true;
    worker = std::thread([this, request = std::move(request)]() mutable {
        // Linux gives each thread a nice value of its own: the drawing thread keeps its share of the cores.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
        for (;;) {
            std::stop_token stop;
            std::string file;
            {
                const std::lock_guard<std::mutex> hold(lock);
                stop = stopper.get_token();
                // Three files in turn: the one playing, the one handed over last, and the one being made.
                file = folder + "/music-" + std::to_string(filesMade % 3) + ".ogg";
            }
            const auto begun = std::chrono::steady_clock::now();
            Result result;
            const bool complete = make(request, file, stop, result);
            result.renderSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
            const std::lock_guard<std::mutex> hold(lock);
            if (!complete) {
                ++stoppedSinceResult;
            }
            if (pending) {
                // A run that ended just before its stop was asked for is as stale as a stopped one.
                request = std::move(*pending);
                pending.reset();
                stopper = std::stop_source();
                continue;
            }
            if (complete) {
                if (!result.musicFile.empty()) {
                    // Only a successful result uses up its file name: after music-0 and music-1, a
                    // failing run and the run after it both write music-2.
                    ++filesMade;
                }
                result.runsStopped = std::exchange(stoppedSinceResult, 0);
                finished = std::move(result);
            }
            running = false;
            return;
        }
    });
}

std::optional<MusicReload::Result> MusicReload::poll() {
    const std::lock_guard<std::mutex> hold(lock);
    // Moving from an optional leaves it holding an emptied value, so without the reset the next
    // poll would return a result again.
    std::optional<Result> result = std::move(finished);
    finished.reset();
    return result;
}
