// Notices when files an editor saves have changed: inotify on the folders that hold them, read without
// blocking once a frame. Editors save in several ways (written in place in several writes, or written
// beside and renamed over the old file), so a change counts once the file is complete: closed after
// writing, or moved into place. Several events for one save are one change.
//
// Call order: construct, watch each folder, then poll once a frame; the watcher closes its inotify
// descriptor when destroyed. A folder that cannot be watched (missing, no permission) throws
// std::runtime_error naming it. One thread.
#pragma once

#include <chrono>
#include <set>
#include <string>
#include <vector>

class FileWatch {
  public:
    FileWatch();
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Watches the files of `folder` whose names end in one of `endings` (".timeline", ".txt"; empty: all).
    void watch(const std::string& folder, std::set<std::string> endings = {});

    // True once the files have been still for `quiet` since a change read by an earlier or this call; then
    // the change is taken, and the next true needs a new one. Never blocks.
    bool poll(std::chrono::milliseconds quiet = std::chrono::milliseconds(30));

  private:
    struct Folder {
        int descriptor;
        std::set<std::string> endings;
    };
    bool wanted(int descriptor, const std::string& name) const;

    int inotify;
    std::vector<Folder> folders;
    bool pending = false;
    std::chrono::steady_clock::time_point lastChange;
};
