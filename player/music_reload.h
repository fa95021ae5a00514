// The show's music made again from a saved score, away from the drawing: a thread of its own, at a lower
// priority than the drawing thread, compiles the score on the arrangement and renders, masters and encodes
// it as the build does (show_music.h) into a private temporary folder, then decodes the file into memory
// (music_samples.h) for the edit mode to swap in at the frame the music has reached. The old music plays on
// until then, and for good when the score does not compile.
//
// Call order, all from the drawing thread: start after a save; poll once a frame, which hands over each
// finished run once (the file with its samples, or the error's one line). A start while a run is going on
// stops that run part way (the render, the mastering and the encoding look at a stop token every few
// milliseconds of work, the decoding of the finished file only before and after, about half a second)
// and, on the same thread, the newest request starts at once; a request that came and went while the run
// was stopping is never made. A finished result not yet taken is dropped by a newer start. Destruction
// stops a run in progress, waits for it and removes the folder with its files. A file handed over stays
// until the run after the next one replaces it.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "arrangement_text.h"
#include "music_samples.h"

class MusicReload {
  public:
    struct Result {
        std::string musicFile;                        // set on success
        std::shared_ptr<const MusicSamples> samples;  // set on success: the file, decoded
        std::string error;                            // set on failure: "FILE:LINE: message" or the reason
        double renderSeconds = 0.0;                   // from the start of the run to its samples decoded
        int runsStopped = 0;  // runs stopped part way for a newer request since the last result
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
    // One run into `file`; false when it was stopped.
    static bool make(const Request& request, const std::string& file, const std::stop_token& stop,
                     Result& result);

    std::string folder;
    std::thread worker;
    std::atomic<bool> running{false};
    std::mutex lock;
    std::stop_source stopper;        // guarded by lock: the run going on, asked to stop by a newer start
    std::optional<Result> finished;  // guarded by lock
    std::optional<Request> pending;  // guarded by lock: the newest request while a run was going on
    int filesMade = 0;               // guarded by lock: names the next run's file
    int stoppedSinceResult = 0;      // guarded by lock
};
