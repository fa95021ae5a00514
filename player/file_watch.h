// Notices when files an editor saves have changed: inotify on the folders that hold them, read without
// blocking once a frame. Editors save in several ways (written in place in several writes, or written
// beside and renamed over the old file), so a change counts once the file is complete: closed after
// writing, or moved into place. Several events for one save are one change.
//
// A watched folder that is deleted or moved away is lost, not forgotten: every poll looks for a folder at its
// path again and, once there is one, watches it and counts that as a change (the folder made again holds
// the files as they are now). So is one whose path stops leading to a folder that can be watched (a loop of
// symbolic links renamed in its place, a file). missing() names the folders lost meanwhile, lost() says
// why. renew() watches every folder again where its path leads now (a symbolic link that names another
// folder), and loses, never throws for, one that cannot be watched.
//
// Call order: construct, watch each folder, then poll once a frame, renew when the folders may have been
// replaced; the watcher closes its inotify descriptor when destroyed. A folder that cannot be watched when
// watch is called (missing, no permission) throws std::runtime_error "cannot watch FOLDER: REASON": that is
// for start-up; nothing after it throws. One thread.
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

    // Watches every folder again at its path as it is now: one whose path now leads to another folder is
    // watched there (and its coming back, for one lost, counts as a change); one that cannot be watched is
    // lost, as if deleted. Changes read before stay to be taken.
    void renew();

    // The watched folders that are gone from their paths, as given to watch, in the order watched.
    std::vector<std::string> missing() const;

    // The reason of a folder that is not there at all.
    static constexpr const char* missingReason = "it is missing";
    struct LostFolder {
        std::string path;    // as given to watch
        std::string reason;  // missingReason, or the system's reason ("Too many levels of symbolic links")
        bool operator==(const LostFolder&) const = default;
    };
    // The same folders, each with the reason its path could not be watched when last tried.
    std::vector<LostFolder> lost() const;

  private:
    struct Folder {
        std::string path;
        int descriptor;  // -1 while the folder is gone
        std::set<std::string> endings;
        std::string reason;  // why it is gone, while it is
    };
    // Watches `folder` at its path, replacing the watch it had; false, with the folder lost, when its path
    // cannot be watched.
    bool watchAgain(Folder& folder);
    void lookForLostFolders();
    bool wanted(int descriptor, const std::string& name) const;

    int inotify;
    std::vector<Folder> folders;
    bool pending = false;
    std::chrono::steady_clock::time_point lastChange;
};
