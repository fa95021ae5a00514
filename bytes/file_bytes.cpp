#include "file_bytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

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

void writeFile(const std::string& path, std::span<const std::uint8_t> content) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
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
}

}  // namespace bytes
