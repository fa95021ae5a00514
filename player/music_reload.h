// The show's music made again from a saved score, away from the drawing: a thread of its own, at a lower
// priority than the drawing thread, compiles the score on the arrangement and renders, masters and encodes
// it as the build does (show_music.h) into a private temporary folder; the edit mode then swaps the new file
// in at the playhead. The old music plays on until then, and for good when the score does not compile.
//
// Call order, all from the drawing thread: start after a save; poll once a frame, which hands over each
// finished run once (the file, or the error's one line). A start while a run is going on makes that run's
// result stale: it is dropped and the run starts again with the newest request. Destruction waits for a
// run in progress and removes the folder with its files. A file handed over stays until the run after the
// next one replaces it, so the music playing from it never loses its file.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "arrangement_text.h"

class MusicReload {
  public:
    struct Result {
        std::string musicFile;       // set on success
        std::string error;           // set on failure: "FILE:LINE: message" or the reason
        double renderSeconds = 0.0;  // from the start of the run to its file complete
    };

    MusicReload();
    ~MusicReload();
    MusicReload(const MusicReload&) = delete;
    MusicReload& operator=(const MusicReload&) = delete;

    // Remakes the music of `scoreFile` on `arrangement`, `seconds` long.
    void start(const std::string& scoreFile, const Arrangement& arrangement, double seconds);
    bool busy() const { return running; }
    // A finished run's result, once.
    std::optional<Result> poll();

  private:
    struct Request {
        std::string scoreFile;
        Arrangement arrangement;
        double seconds = 0.0;
    };
    void launch(Request request);

    std::string folder;
    int runs = 0;
    std::thread worker;
    std::atomic<bool> running{false};
    std::mutex lock;
    std::optional<Result> finished;  // guarded by lock
    std::optional<Request> pending;  // a newer request while a run was going on
};
