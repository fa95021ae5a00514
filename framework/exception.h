// The framework's error type, thrown by the display and the sync device. Carries a message only.
#pragma once

#include <stdexcept>
#include <string>

namespace orvo {

class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// The display's "no display to open the window on": no display answered, so a window cannot be seen here.
class NoDisplay : public Exception {
  public:
    using Exception::Exception;
};

}  // namespace orvo
