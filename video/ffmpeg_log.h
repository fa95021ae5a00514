// FFmpeg's own log, kept off standard error. Every FFmpeg call the video library makes reports failure as
// a code, which the library throws as a message of its own (check, output_container.h), and the player
// prints that as its one line; FFmpeg's line beside it ("[aac @ 0x55...] Unsupported sample rate 192000")
// would say the same again in its words, with an address no user can do anything with. So nothing of
// FFmpeg's reaches standard error; its last error-level line on the calling thread is kept instead, for the
// message thrown (lastFfmpegError). Inside the video library only.
//
// keepFfmpegLogQuiet installs the log callback for the whole process (FFmpeg's log is global); it is called
// before each first FFmpeg call that may log, and only the first call does anything. The kept line is the
// calling thread's own: FFmpeg's worker threads keep theirs apart, so one thread's failure never carries
// another's text.
#pragma once

#include <string>

namespace video {

void keepFfmpegLogQuiet();
// FFmpeg's last error-level line on this thread since the last call (without its "[name @ address]" prefix
// and its newline), then forgotten; empty when there was none.
std::string lastFfmpegError();

}  // namespace video
