#include "music_reload.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "file_bytes.h"
#include "score_text.h"
#include "show_music.h"

MusicReload::MusicReload() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillfen-music-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a folder for the music: " + std::string(std::strerror(errno)));
    }
    folder = pattern;
}

MusicReload::~MusicReload() {
    if (worker.joinable()) {
        worker.join();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void MusicReload::start(const std::string& scoreFile, const Arrangement& arrangement, double seconds) {
    Request request{scoreFile, arrangement, seconds};
    if (running) {
        pending = std::move(request);
        return;
    }
    launch(std::move(request));
}

void MusicReload::launch(Request request) {
    if (worker.joinable()) {
        worker.join();
    }
    // Three files in turn: the one playing, the one handed over last, and the one being made.
    const std::string file = folder + "/music-" + std::to_string(runs++ % 3) + ".ogg";
    running = true;
    worker = std::thread([this, request = std::move(request), file] {
        // Linux gives each thread a nice value of its own: the drawing thread keeps its share of the cores.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
        const auto begun = std::chrono::steady_clock::now();
        Result result;
        try {
            const Score score = parseScore(bytes::readText(request.scoreFile), request.scoreFile);
            writeShowMusic(compileScore(score, request.arrangement), request.seconds, file);
            result.musicFile = file;
        } catch (const std::exception& error) {
            result.error = error.what();
        }
        result.renderSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
        const std::lock_guard<std::mutex> hold(lock);
        finished = std::move(result);
        running = false;
    });
}

std::optional<MusicReload::Result> MusicReload::poll() {
    std::optional<Result> result;
    {
        const std::lock_guard<std::mutex> hold(lock);
        if (running || !finished) {
            return std::nullopt;
        }
        result = std::move(finished);
        finished.reset();
    }
    if (pending) {
        // Made from a score that has been saved again since: only the newest is worth hearing.
        Request next = std::move(*pending);
        pending.reset();
        launch(std::move(next));
        return std::nullopt;
    }
    return result;
}
