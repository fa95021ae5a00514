#include "file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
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

void FileWatch::watch(const std::string& folder, std::set<std::string> endings) {
    const int descriptor = ::inotify_add_watch(inotify, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
    if (descriptor < 0) {
        throw std::runtime_error("cannot watch " + folder + ": " + std::strerror(errno));
    }
    folders.push_back({descriptor, std::move(endings)});
}

bool FileWatch::wanted(int descriptor, const std::string& name) const {
    for (const Folder& folder : folders) {
        if (folder.descriptor != descriptor) {
            continue;
        }
        if (folder.endings.empty()) {
            return true;
        }
        for (const std::string& ending : folder.endings) {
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
        const ssize_t length = ::read(inotify, buffer, sizeof buffer);
        if (length <= 0) {
            break;
        }
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && wanted(event->wd, event->name)) {
                pending = true;
                lastChange = std::chrono::steady_clock::now();
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (pending && std::chrono::steady_clock::now() - lastChange >= quiet) {
        pending = false;
        return true;
    }
    return false;
}
