// libFuzzer target: arbitrary bytes as an asset pack. The header scan runs on a heap copy, where
// AddressSanitizer sees any read past the end; the whole reader then opens the bytes as a file (an in-memory
// one) and every entry is looked up, checking that no pointer handed out leaves the mapping.
#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "packfile.h"

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "pack fuzzer: %s\n", what);
        std::abort();
    }
}

int memoryFile() {
    static const int fd = memfd_create("pack_fuzzer", 0);
    check(fd >= 0, "memfd_create failed");
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> copy(data, data + size);
    try {
        pack::Packfile::readHeader(copy.data(), copy.size());
    } catch (const std::runtime_error&) {
    }

    const int fd = memoryFile();
    check(ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == static_cast<ssize_t>(size),
          "cannot fill the file");
    try {
        const pack::Packfile pack("/proc/self/fd/" + std::to_string(fd));
        check(pack.getSize() == size, "size differs from the file");
        check(pack.getDataOffset() <= size, "data area starts past the end");
        for (const auto& [name, chunk] : pack.getChunks()) {
            check(name == chunk.name, "index key differs from the entry name");
            for (const bool skip : {false, true}) {
                try {
                    const std::uint8_t* start = pack.getFile(name, skip);
                    const std::uint64_t left = pack.getBytesToEnd(name, skip);
                    check(start >= pack.getData() && left >= 1 && start + left == pack.getData() + size,
                          "entry outside the mapping");
                    const std::uint64_t available = pack.getBytesAvailable(name, skip);
                    check(available <= left, "an entry's bytes run past the end of the file");
                    check(chunk.size == 0 ||
                              available + (skip ? pack::Packfile::skippedHeaderSize : 0) <=
                                  std::max<std::uint64_t>(chunk.size, pack::Packfile::skippedHeaderSize),
                          "an entry's bytes run past its stored size");
                    volatile std::uint8_t first = start[0];
                    volatile std::uint8_t last = start[left - 1];
                    (void)first;
                    (void)last;
                } catch (const std::out_of_range&) {
                }
            }
        }
    } catch (const std::system_error&) {
        check(false, "a system call failed on a readable file");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
