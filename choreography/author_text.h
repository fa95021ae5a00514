// The reading of author text that every text parser here shares (the timeline, the arrangement, the
// synthesiser's score): its lines, the words of a line, the numbers in them, the byte order mark some editors
// put first, and the error that names the file and line at fault. What a line means is each parser's own.
//
// Plain functions on views of the caller's text: the views live as long as the text. Nothing is kept
// between calls.
#pragma once

#include <charconv>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// A mistake in author text, said as "FILE:LINE: message"; `line` counts from 1, as splitLines numbers them.
class TextError : public std::runtime_error {
  public:
    TextError(const std::string& fileName, int line, const std::string& message);
};

// The lines of author text, split at each '\n'; line N of the file is element N - 1. A text that ends in a
// line end has an empty last line, so that an error past the last line names the line an editor shows
// there. The '\r' of a Windows line end stays, for splitWords to drop.
std::vector<std::string_view> splitLines(std::string_view text);

// The words of one line of author text, split at spaces, tabs and the '\r' of a Windows line end.
std::vector<std::string_view> splitWords(std::string_view line);

// Whether the whole of `text` is one number of value's type (std::from_chars: no sign '+', no spaces, no
// locale), read into value; a number followed by anything else is none.
template <typename Number>
bool parseNumber(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// Author text without the UTF-8 byte order mark that some editors put at its start: every text parser reads
// what follows it as the first line.
std::string_view withoutByteOrderMark(std::string_view text);
