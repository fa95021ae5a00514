// How large each kind of file that the player and the tools read may be: the one place for these limits.
// A read refuses a file above its kind's limit before reading any of it (file_bytes.h), so a file that is
// not what its name says (a log written over a timeline, a link to a disk image) fails with a line naming
// the file and the limit instead of taking the machine's memory.
//
// Each limit is generous against the show's own files (sizes as of this writing in brackets): a real file
// of its kind that grows past one is a show far beyond anything this player was made for.
#pragma once

#include <cstdint>

namespace bytes {

struct ReadLimit {
    const char* kind;     // "a timeline": as the error says it, after "the limit of"
    std::uint64_t bytes;  // the largest size taken
};

inline constexpr std::uint64_t kibibyte = 1024;
inline constexpr std::uint64_t mebibyte = 1024 * kibibyte;

// A section's choreography (largest 6.9 KB).
inline constexpr ReadLimit timelineLimit{"a timeline", 4 * mebibyte};
// The arrangement of sections (1.1 KB).
inline constexpr ReadLimit arrangementLimit{"an arrangement", 1 * mebibyte};
// The music's score (6.4 KB).
inline constexpr ReadLimit scoreLimit{"a score", 4 * mebibyte};
// The manifest assets/show.txt (one line, about 50 bytes).
inline constexpr ReadLimit manifestLimit{"a show manifest", 64 * kibibyte};
// One sync track file (largest 2.2 KB; one key a row through two hours of music is 2.2 MB).
inline constexpr ReadLimit trackFileLimit{"a track file", 16 * mebibyte};
// The content build's stamp (1.3 KB).
inline constexpr ReadLimit buildStampLimit{"a build stamp", 1 * mebibyte};
// Any other file the tools read whole: a picture for the pack, a finished Ogg to copy, a file to hash
// (the largest, the pack, 46 MB).
inline constexpr ReadLimit anyFileLimit{"a file", 1024 * mebibyte};

}  // namespace bytes
