#include "file_bytes.h"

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

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Takes the errno value as an argument: the caller reads it right after the failed call, before anything
// else (closing the file, building the message) can change it.
[[noreturn]] void throwFailure(const char* verb, const std::string& path, int error) {
    throw std::runtime_error(std::string("cannot ") + verb + " " + path + ": " + std::strerror(error));
}

}  // namespace

std::vector<std::uint8_t> readFile(const std::string& path) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        throwFailure("read", path, errno);
    }
    std::vector<std::uint8_t> content;
    std::uint8_t chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
        content.insert(content.end(), chunk, chunk + got);
    }
    // A folder opens for reading and fails only here (EISDIR); it is no empty file.
    if (std::ferror(file.get())) {
        throwFailure("read", path, errno);
    }
    return content;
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

std::string readText(const std::string& path) {
    const std::vector<std::uint8_t> content = readFile(path);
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
