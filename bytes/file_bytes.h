// Whole files as byte buffers: every file the format writers and the author tools produce is written here,
// and the tools read their input files here.
//
// Error policy: a failure throws std::runtime_error "cannot write PATH: REASON" or "cannot read PATH:
// REASON", REASON being the system's description of the errno value of the call that failed; the callers'
// own messages are these texts. Nothing is retried and nothing is printed.
//
// writeFile replaces the file at the path in place: it truncates, writes, then closes, and a failure on the
// way may leave a partial file behind. Because every writer goes through this one function, how a file
// reaches the disk (for example under a temporary name renamed into place) is decided here alone.
// Nothing is kept between calls.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace bytes {

// The whole content of the file at path.
std::vector<std::uint8_t> readFile(const std::string& path);

// Makes the file at path hold exactly `content`, creating it or replacing what was there.
void writeFile(const std::string& path, std::span<const std::uint8_t> content);

}  // namespace bytes
