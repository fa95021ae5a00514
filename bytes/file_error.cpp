#include "file_error.h"

namespace bytes {

std::string describeError(const std::exception& error) {
    std::string line = error.what();
    const auto* context = dynamic_cast<const FileContext*>(&error);
    if (context == nullptr) {
        return line;
    }
    const std::string& path = context->path();
    const std::string& detail = context->detail();
    // A path printed twice in one line only makes it longer.
    if (!path.empty() && line.find(path) == std::string::npos && detail.find(path) == std::string::npos) {
        line += ": " + path;
    }
    if (!detail.empty()) {
        line += ": " + detail;
    }
    return line;
}

}  // namespace bytes
