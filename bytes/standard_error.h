// Standard error held quiet while a library call runs that prints its own noise there (ALSA's complaints
// while SDL looks for a sound device, Wayland's while SDL looks for a display) and reports what matters
// through its own error text anyway. For one call at a time, from one thread; the process's other output is
// untouched.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace bytes {

// Standard error pointed at /dev/null for as long as this lives (when /dev/null opens), then put back.
class StandardErrorSilenced {
  public:
    StandardErrorSilenced() {
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        saved = null >= 0 ? ::dup(STDERR_FILENO) : -1;
        if (saved >= 0) {
            ::dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            ::close(null);
        }
    }
    ~StandardErrorSilenced() {
        if (saved >= 0) {
            std::fflush(stderr);
            ::dup2(saved, STDERR_FILENO);
            ::close(saved);
        }
    }
    StandardErrorSilenced(const StandardErrorSilenced&) = delete;
    StandardErrorSilenced& operator=(const StandardErrorSilenced&) = delete;

  private:
    int saved = -1;
};

}  // namespace bytes
