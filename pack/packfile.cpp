#include "packfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "file_error.h"
#include "little_endian.h"

namespace pack {

namespace {

using bytes::readLittleEndian32;
using FileError = bytes::FileError<std::runtime_error>;

[[noreturn]] void throwErrno(const char* what, const std::string& path) {
    throw bytes::FileError<std::system_error>({path}, errno, std::generic_category(), what);
}

// Closes the descriptor on every path out of the constructor; the mapping outlives it.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// A file of the temporary folder that has no name, so that nothing else opens it and nothing is left behind
// however the process ends. Where the folder's file system cannot make one unnamed, a named one is made and
// its name removed at once. -1 with errno on failure.
int unnamedTemporaryFile() {
    std::error_code failed;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(failed);
    const std::string where = failed ? std::string("/tmp") : folder.string();
    const int unnamed = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) {
        return unnamed;
    }
    std::string name = where + "/quillfen-pack-XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0) {
        ::unlink(name.c_str());
    }
    return named;
}

// Copies the `length` bytes of `source` into a private file and returns its descriptor, with the number of
// bytes copied in `copied`: fewer when the file was cut short meanwhile. The copy is made by the kernel,
// from page cache to page cache, with no buffer of ours.
int privateCopy(int source, std::uint64_t length, std::uint64_t& copied, const std::string& path) {
    Descriptor copy{unnamedTemporaryFile()};
    if (copy.fd < 0) {
        throwErrno("failed to copy packfile", path);
    }
    copied = 0;
    off_t from = 0;
    while (copied < length) {
        const ssize_t sent = ::sendfile(copy.fd, source, &from, static_cast<std::size_t>(length - copied));
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent < 0) {
            throwErrno("failed to copy packfile", path);
        }
        if (sent == 0) {
            break;
        }
        copied += static_cast<std::uint64_t>(sent);
    }
    return std::exchange(copy.fd, -1);
}

}  // namespace

Packfile::Packfile(const std::string& path) : Packfile(path, Source::MappedFile) {}

Packfile::Packfile(const std::string& path, Source source) {
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) {
        throwErrno("Failed to open packfile", path);
    }
    struct stat status;
    if (::fstat(file.fd, &status) != 0) {
        throwErrno("failed to stat packfile", path);
    }
    // A folder opens and stats but cannot be mapped, which mmap reports as "No such device": say what it is.
    if (S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        throwErrno("Failed to open packfile", path);
    }
    if (status.st_size == 0) {
        throw FileError({path}, "packfile is empty");
    }
    auto length = static_cast<std::uint64_t>(status.st_size);
    Descriptor copy{-1};
    if (source == Source::PrivateCopy) {
        std::uint64_t copied = 0;
        copy.fd = privateCopy(file.fd, length, copied, path);
        // Mapped past the copy's end, a read would fault as the file's own mapping would.
        length = copied;
        if (length == 0) {
            throw FileError({path}, "packfile is empty");
        }
    }
    void* mapping = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, copy.fd >= 0 ? copy.fd : file.fd, 0);
    if (mapping == MAP_FAILED) {
        throwErrno("failed to mmap packfile", path);
    }
    const auto* bytes = static_cast<const std::uint8_t*>(mapping);
    try {
        const std::vector<Chunk> headers = readHeaders(bytes, length);
        for (const Chunk& chunk : headers) {
            chunks.try_emplace(chunk.name, chunk);
        }
        // Counting every header read, not only distinct names, keeps the data area right when a name repeats.
        dataOffset = magicSize + headerSize * headers.size();
    } catch (const std::runtime_error& error) {
        // The header readers know the bytes, not the file: the path goes beside their message here.
        ::munmap(mapping, length);
        throw FileError({path}, error.what());
    } catch (...) {
        ::munmap(mapping, length);
        throw;
    }
    data = bytes;
    size = length;
}

Packfile::~Packfile() {
    if (data != nullptr) {
        ::munmap(const_cast<std::uint8_t*>(data), size);
        data = nullptr;
        size = 0;
    }
}

void Packfile::releaseResidentPages() const {
    // The mapping is private and read-only, so no page was ever copied: dropping them loses nothing. Advice
    // the kernel refuses changes nothing, so its result does not matter.
    ::madvise(const_cast<std::uint8_t*>(data), size, MADV_DONTNEED);
}

std::vector<Packfile::Chunk> Packfile::readHeaders(const std::uint8_t* bytes, std::uint64_t count) {
    if (count < magicSize || std::memcmp(bytes, "pkf", magicSize) != 0) {
        throw std::runtime_error("invalid packfile");
    }
    std::vector<Chunk> headers;
    for (std::uint64_t at = magicSize;; at += headerSize) {
        headers.push_back(readChunk(bytes + at, count - at));
        if (headers.back().last != 0) {
            return headers;
        }
    }
}

std::unordered_map<std::string, Packfile::Chunk> Packfile::readHeader(const std::uint8_t* bytes,
                                                                      std::uint64_t count) {
    std::unordered_map<std::string, Chunk> index;
    for (Chunk& chunk : readHeaders(bytes, count)) {
        index.try_emplace(chunk.name, std::move(chunk));
    }
    return index;
}

Packfile::Chunk Packfile::readChunk(const std::uint8_t* header, std::uint64_t available) {
    if (available < headerSize) {
        throw std::runtime_error("failed to read chunk, unexpected end of data");
    }
    if (header[nameFieldSize - 1] != 0) {
        throw std::runtime_error("failed to read name");
    }
    Chunk chunk;
    chunk.name = reinterpret_cast<const char*>(header);
    chunk.size = readLittleEndian32(header + 256);
    chunk.offset = readLittleEndian32(header + 260);
    chunk.last = header[264];
    return chunk;
}

std::uint64_t Packfile::entryStart(const std::string& name, bool skipHeader) const {
    const auto found = chunks.find(name);
    if (found == chunks.end()) {
        throw std::out_of_range("No such file in pack: " + name);
    }
    // In 64 bits, so an offset near 4 GiB cannot wrap back into the pack.
    const std::uint64_t start = dataOffset + found->second.offset + (skipHeader ? skippedHeaderSize : 0);
    if (start >= size) {
        throw std::out_of_range("Pack entry lies past the end of the file: " + name);
    }
    return start;
}

const std::uint8_t* Packfile::getFile(const std::string& name, bool skipHeader) const {
    return data + entryStart(name, skipHeader);
}

std::uint64_t Packfile::getBytesToEnd(const std::string& name, bool skipHeader) const {
    return size - entryStart(name, skipHeader);
}

std::uint64_t Packfile::getBytesAvailable(const std::string& name, bool skipHeader) const {
    const std::uint64_t toEnd = getBytesToEnd(name, skipHeader);
    const std::uint64_t stored = chunks.at(name).size;
    if (stored == 0) {
        return toEnd;
    }
    const std::uint64_t skipped = skipHeader ? skippedHeaderSize : 0;
    return stored <= skipped ? 0 : std::min(stored - skipped, toEnd);
}

}  // namespace pack
