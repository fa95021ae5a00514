// Errors about one file whose what() is the fixed message alone, with the file's path (and a reason where
// there is one) held beside it. The readers' messages are texts that callers and tests match whole; what a
// person needs to find the fault, which file and why, still travels with the error, and the one catch of a
// program prints both with describeError.
//
// Throw a FileError<Base> where a Base would be thrown (std::runtime_error, std::system_error): it is caught
// as a Base everywhere, and describeError finds the file beside it. Nothing here keeps state.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace bytes {

// What an error carries beside its message: the path of the file it is about and, where there is one, a
// detail that helps (a library's own error text, a count).
class FileContext {
  public:
    FileContext(std::string path, std::string detail = {})
        : filePath(std::move(path)), why(std::move(detail)) {}
    virtual ~FileContext() = default;

    const std::string& path() const { return filePath; }
    const std::string& detail() const { return why; }

  private:
    std::string filePath;
    std::string why;
};

// A Base made from `arguments` as Base itself would be, with `context` beside it.
template <class Base>
class FileError : public Base, public FileContext {
  public:
    template <class... BaseArguments>
    explicit FileError(FileContext context, BaseArguments&&... arguments)
        : Base(std::forward<BaseArguments>(arguments)...), FileContext(std::move(context)) {}
};

// `error` as one line for a person: what(); for an error with a file beside it, then ": PATH", unless the
// message or the detail already names the path (SDL's reasons often do), and ": DETAIL" when there is one.
std::string describeError(const std::exception& error);

}  // namespace bytes
