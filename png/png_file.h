// PNG files of 8-bit pictures held in memory: the one PNG writer of the program and its tools (the captured
// frames, the model sheet and the author tools' plots all come here), so every PNG is encoded the same way.
// A library of its own above bytes/, so that the byte-level formats (sync, pack) stay free of the encoder.
//
// The picture is encoded in memory first (stb_image_write at its default compression) and the bytes then
// go through bytes::writeFile (file_bytes.h): the file is complete or not there at all, and a full disk or
// a missing folder is an error, never a silent success. Nothing is kept between calls; several threads may
// write different files at once.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace png {

// Writes width x height pixels of `channels` bytes each (3: R, G, B; 4: R, G, B, A), rows top to bottom with
// no padding, as a PNG file at path. Throws std::invalid_argument when channels is neither 3 nor 4 or
// `pixels` does not hold exactly that many bytes, and std::runtime_error "cannot write PATH: REASON" when
// the file cannot be written (REASON "the PNG encoder failed" when stb_image_write gives up).
void writeFile(const std::string& path, int width, int height, int channels,
               std::span<const std::uint8_t> pixels);
// The bytes writeFile writes, for a caller that puts the file in place itself (frames encoded on several
// threads and written in order); `path` is named in the errors only, which are writeFile's.
std::vector<std::uint8_t> encode(const std::string& path, int width, int height, int channels,
                                 std::span<const std::uint8_t> pixels);

}  // namespace png
