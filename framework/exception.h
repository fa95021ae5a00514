// The framework's error type, thrown by the display and the sync device. Carries a message only.
#pragma once

#include <stdexcept>
#include <string>

namespace orvo {

class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace orvo
