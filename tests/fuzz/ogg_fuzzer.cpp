// libFuzzer target: arbitrary bytes as the music, read by the Ogg reader from a file (an in-memory one).
// Whatever it accepts has one layout of whole frames within the length limit; anything else is refused with
// std::runtime_error, never a read outside the decoder's buffers (AddressSanitizer) or a crash.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz_check.h"
#include "ogg_reader.h"

namespace {

void check(bool condition, const char* what) {
    fuzzCheck(condition, "ogg", what);
}

int memoryFile() {
    static const int fd = memfd_create("ogg_fuzzer", 0);
    check(fd >= 0, "memfd_create failed");
    return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = memoryFile();
    check(ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == static_cast<ssize_t>(size),
          "cannot fill the file");
    try {
        const DecodedAudio audio = readOggVorbis("/proc/self/fd/" + std::to_string(fd));
        check(audio.channels >= 1 && audio.sampleRate > 0, "no layout");
        check(audio.interleaved.size() % std::size_t(audio.channels) == 0, "a frame cut short");
        check(double(audio.frames()) <= maxOggSeconds * audio.sampleRate, "past the length limit");
        check(audio.holes >= 0, "a negative count of holes");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
