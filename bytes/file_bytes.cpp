#include "file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace bytes {

namespace {

// Takes the errno value as an argument: the caller reads it right after the failed call, before anything
// else (closing the file, building the message) can change it.
[[noreturn]] void throwFailure(const char* verb, const std::string& path, int error) {
    throw std::runtime_error(std::string("cannot ") + verb + " " + path + ": " + std::strerror(error));
}

struct DescriptorCloser {
    int descriptor;
    ~DescriptorCloser() { ::close(descriptor); }
};

// A limit as a person reads it: whole mebibytes or kibibytes where it is one.
std::string sizeText(std::uint64_t size) {
    if (size >= mebibyte && size % mebibyte == 0) {
        return std::to_string(size / mebibyte) + " MiB";
    }
    if (size >= kibibyte && size % kibibyte == 0) {
        return std::to_string(size / kibibyte) + " KiB";
    }
    return std::to_string(size) + " bytes";
}

[[noreturn]] void throwTooLarge(const std::string& path, ReadLimit limit) {
    throw std::runtime_error("cannot read " + path + ": more than " + sizeText(limit.bytes) +
                             ", the limit of " + limit.kind);
}

// The descriptor of the regular file at path, within limit; -1 with errno set as openRegularFile says.
// O_NONBLOCK keeps the open itself from waiting for a FIFO's writer; it changes nothing for a regular file.
int openChecked(const char* path, ReadLimit limit) {
    const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return -1;
    }
    struct stat status {};
    int error = 0;
    if (::fstat(descriptor, &status) != 0) {
        error = errno;
    } else if (S_ISDIR(status.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(status.st_mode)) {
        error = EINVAL;
    } else if (static_cast<std::uint64_t>(status.st_size) > limit.bytes) {
        error = EFBIG;
    }
    if (error != 0) {
        ::close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

}  // namespace

std::FILE* openRegularFile(const char* path, ReadLimit limit) {
    const int descriptor = openChecked(path, limit);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(descriptor, "rb");
    if (file == nullptr) {
        const int error = errno;
        ::close(descriptor);
        errno = error;
    }
    return file;
}

std::vector<std::uint8_t> readFile(const std::string& path, ReadLimit limit) {
    const int descriptor = openChecked(path.c_str(), limit);
    if (descriptor < 0) {
        const int error = errno;
        if (error == EFBIG) {
            throwTooLarge(path, limit);
        }
        if (error == EINVAL) {
            throw std::runtime_error("cannot read " + path + ": not a regular file");
        }
        throwFailure("read", path, error);
    }
    const DescriptorCloser closer{descriptor};
    std::vector<std::uint8_t> content;
    std::uint8_t chunk[65536];
    for (;;) {
        const ::ssize_t got = ::read(descriptor, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throwFailure("read", path, errno);
        }
        if (got == 0) {
            return content;
        }
        // The size was checked at the open; a file written to since must not grow past it here.
        if (content.size() + static_cast<std::size_t>(got) > limit.bytes) {
            throwTooLarge(path, limit);
        }
        content.insert(content.end(), chunk, chunk + got);
    }
}

std::string temporaryNameBeside(const std::string& path) {
    // Unique within the process and among processes, and in the same folder so that the rename stays on one
    // file system and is atomic.
    static std::atomic<unsigned> made{0};
    const std::string suffix =
        ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(made.fetch_add(1));
    constexpr std::size_t longestName = 255;
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t name = path.size() - nameStart;
    if (name + suffix.size() <= longestName) {
        return path + suffix;
    }
    // A name the file system takes for the file itself must not fail for its temporary one.
    return path.substr(0, nameStart + (longestName > suffix.size() ? longestName - suffix.size() : 0)) +
           suffix;
}

void replaceFile(const std::string& path,
                 const std::function<void(const std::string& temporaryPath)>& write) {
    const std::string temporary = temporaryNameBeside(path);
    try {
        write(temporary);
    } catch (...) {
        std::remove(temporary.c_str());
        throw;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(temporary.c_str());
        throwFailure("write", path, error);
    }
}

std::string readText(const std::string& path, ReadLimit limit) {
    const std::vector<std::uint8_t> content = readFile(path, limit);
    return std::string(content.begin(), content.end());
}

void writeFile(const std::string& path, std::span<const std::uint8_t> content) {
    replaceFile(path, [&](const std::string& temporary) {
        std::FILE* file = std::fopen(temporary.c_str(), "wbx");
        if (file == nullptr) {
            throwFailure("write", path, errno);
        }
        if (!content.empty() && std::fwrite(content.data(), 1, content.size(), file) != content.size()) {
            const int error = errno;
            std::fclose(file);
            throwFailure("write", path, error);
        }
        // Closing flushes stdio's buffer, so a full disk may show only here.
        if (std::fclose(file) != 0) {
            throwFailure("write", path, errno);
        }
    });
}

}  // namespace bytes
