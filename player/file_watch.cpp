/*
 * Turns inotify events on a set of folders into one yes-or-no answer per poll. Reading events only
 * records that a change is pending and when it was read; poll reports it once enough quiet time
 * has passed. Each folder's descriptor ties events to it, and -1 marks it lost. Both renew and the
 * search for lost folders go through watchAgain, which restores a watch or records why it could
 * not.
 */
#include "file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

FileWatch::FileWatch() : inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (inotify < 0) {
        throw std::runtime_error(std::string("cannot watch files: ") + std::strerror(errno));
    }
}

FileWatch::~FileWatch() {
    ::close(inotify);
}

namespace {

// A complete file (closed after writing, or moved in), and the folder itself going away.
constexpr std::uint32_t watchedEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

std::string reasonOf(int error) {
    return error == ENOENT ? std::string(FileWatch::missingReason) : std::string(std::strerror(error));
}

}  // namespace

void FileWatch::watch(const std::string& folder, std::set<std::string> endings) {
    const int descriptor = ::inotify_add_watch(inotify, folder.c_str(), watchedEvents);
    if (descriptor < 0) {
        throw std::runtime_error("cannot watch " + folder + ": " + std::strerror(errno));
    }
    folders.push_back({folder, descriptor, std::move(endings), {}});
}

std::vector<std::string> FileWatch::missing() const {
    std::vector<std::string> gone;
    for (const LostFolder& folder : lost()) {
        gone.push_back(folder.path);
    }
    return gone;
}

std::vector<FileWatch::LostFolder> FileWatch::lost() const {
    std::vector<LostFolder> gone;
    for (const Folder& folder : folders) {
        if (folder.descriptor < 0) {
            gone.push_back({folder.path, folder.reason});
        }
    }
    return gone;
}

bool FileWatch::watchAgain(Folder& folder) {
    const int descriptor = ::inotify_add_watch(inotify, folder.path.c_str(), watchedEvents | IN_ONLYDIR);
    // Kept at once, since inotify_rm_watch below may overwrite errno before the reason is made
    // from it.
    const int failure = errno;
    // The same folder keeps its descriptor; the watch of one no longer at the path would report another's.
    if (folder.descriptor >= 0 && folder.descriptor != descriptor) {
        ::inotify_rm_watch(inotify, folder.descriptor);
    }
    const bool wasLost = folder.descriptor < 0;
    folder.descriptor = descriptor;
    if (descriptor < 0) {
        folder.reason = reasonOf(failure);
        return false;
    }
    folder.reason.clear();
    // Only a folder coming back counts as a change. One that renew merely finds elsewhere gets its
    // new descriptor and leaves pending as it was.
    if (wasLost) {
        pending = true;
        lastChange = std::chrono::steady_clock::now();
    }
    return true;
}

void FileWatch::renew() {
    for (Folder& folder : folders) {
        watchAgain(folder);
    }
}

void FileWatch::lookForLostFolders() {
    for (Folder& folder : folders) {
        if (folder.descriptor < 0) {
            watchAgain(folder);
        }
    }
}

// Paths leading to one folder share a descriptor, so a folder whose endings do not match leaves
// the search going on to the next.
bool FileWatch::wanted(int descriptor, const std::string& name) const {
    for (const Folder& folder : folders) {
        if (folder.descriptor != descriptor) {
            continue;
        }
        if (folder.endings.empty()) {
            return true;
        }
        for (const std::string& ending : folder.endings) {
            // The size test keeps the subtraction from wrapping: "a.txt" is compared with ".txt"
            // from position 1, while ".timeline" is longer than the name and is passed over.
            if (name.size() >= ending.size() &&
                name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
                return true;
            }
        }
    }
    return false;
}

bool FileWatch::poll(std::chrono::milliseconds quiet) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        // The descriptor is non-blocking, so an empty queue makes read fail and ends the loop.
        const ssize_t length = ::read(inotify, buffer, sizeof buffer);
        if (length <= 0) {
            break;
        }
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_Q_OVERFLOW) {
                // Events were dropped, so some change may have gone unseen: count one.
                pending = true;
                lastChange = std::chrono::steady_clock::now();
            } else if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
                // Gone, moved (a moved folder's watch would follow it to its new name: the path is what
                // counts), or its watch ended by the system (its file system unmounted).
                for (Folder& folder : folders) {
                    if (folder.descriptor == event->wd) {
                        ::inotify_rm_watch(inotify, folder.descriptor);
                        // Removing a watch queues an IN_IGNORED for its old number; with -1 here,
                        // that late event no longer matches this folder.
                        folder.descriptor = -1;
                        folder.reason = reasonOf(ENOENT);
                    }
                }
            } else if (event->len > 0 && wanted(event->wd, event->name)) {
                pending = true;
                lastChange = std::chrono::steady_clock::now();
            }
            // Events vary in size, since len counts the name with its zero padding: a 16-byte
            // header with len 16 moves on by 32.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    // Done after the events are read, so a folder deleted and made again between two polls is lost
    // and found in the same call.
    lookForLostFolders();
    // Time runs from the last read: with 30 ms of quiet, changes read at 0 and 41 ms give false at
    // 41 and true at 82.
    if (pending && std::chrono::steady_clock::now() - lastChange >= quiet) {
        pending = false;
        return true;
    }
    return false;
}
