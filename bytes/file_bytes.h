// Whole files as byte buffers: every file the format writers and the author tools produce is written here,
// and the tools read their input files here.
//
// Error policy: a failure throws std::runtime_error "cannot write PATH: REASON" or "cannot read PATH:
// REASON", REASON being the system's description of the errno value of the call that failed; the callers'
// own messages are these texts. Nothing is retried and nothing is printed.
//
// Reads take regular files only, each within the limit of its kind (read_limits.h): a FIFO, a device or a
// socket where a file belongs is refused ("not a regular file"; a folder: "Is a directory"), and so is a
// file larger than its limit ("more than 4 MiB, the limit of a timeline"), before anything is read. Both
// are checked on the descriptor that is then read, opened without waiting for a FIFO's writer, so a file
// swapped in between the check and the read cannot get past them; a file that grows while it is read is
// refused once it passes the limit.
//
// Every file is written under a temporary name in its own folder and renamed into place only once it is
// complete and closed, so a failure on the way (a full disk, a writer that gives up) leaves the file that was
// there untouched and no temporary file behind. writeFile does this for a byte buffer; replaceFile for
// writers that need a path of their own to write to (an encoder, an exporter). Nothing is kept between
// calls; several threads may write different files at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "read_limits.h"

namespace bytes {

// The whole content of the regular file at path, within `limit`.
std::vector<std::uint8_t> readFile(const std::string& path, ReadLimit limit = anyFileLimit);
// The whole content of the file at path as text, byte for byte (no newline conversion, no encoding check).
std::string readText(const std::string& path, ReadLimit limit = anyFileLimit);

// The regular file at path opened for reading ("rb") when it is one and within `limit`, for readers that
// take a stdio stream (the track player, the Ogg decoder); null with errno set otherwise: the open's own
// value, EISDIR for a folder, EINVAL for anything else that is not a regular file, EFBIG for one over the
// limit. The stream is the caller's to fclose.
std::FILE* openRegularFile(const char* path, ReadLimit limit);

// Makes the file at path hold exactly `content`, creating it or replacing what was there.
void writeFile(const std::string& path, std::span<const std::uint8_t> content);

// A name beside `path`, in its folder, for a file on its way: "PATH.partial-PID-N", N counting the names this
// process made, with the file name cut short where the whole would pass 255 bytes. No two calls and no two
// processes get the same name, so two writers of one path never share a temporary file; a file of that
// name is not looked for: create it exclusively (O_EXCL, "wbx"), so that no file of a user's is taken over.
std::string temporaryNameBeside(const std::string& path);

// Calls `write` with a temporary path beside `path` (temporaryNameBeside) that names no file yet; once
// `write` returns, the file it made there replaces the one at `path`. When `write` throws, its temporary file
// is removed and the exception goes on unchanged; `write` names `path`, not the temporary one, in its own
// messages.
void replaceFile(const std::string& path, const std::function<void(const std::string& temporaryPath)>& write);

}  // namespace bytes
