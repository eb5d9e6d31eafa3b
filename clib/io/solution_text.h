// Number and field texts of the solution files, made without the C library's locale
// (std::to_chars writes as printf does in the "C" locale).
#ifndef IO_SOLUTION_TEXT_H
#define IO_SOLUTION_TEXT_H

#include <charconv>
#include <cstdio>
#include <string>

#include "platform/atomic_file.h"

namespace soltext {

// True when the number text after its sign shows only zeros, as "-0.000000000" of a tiny
// negative value does.
inline bool shows_zero(const char *digits, const char *end) {
  for (; digits != end && *digits != 'e'; ++digits)
    if (*digits != '0' && *digits != '.') return false;
  return true;
}

// The text of `value` in `format` with `digits`: after the point for "%.*f" (fixed) and "%.*e"
// (scientific), significant for "%.*g" (general). A value that rounds to zero is written
// without a minus sign: a reader takes "-0.000000000" for a negative value.
inline std::string number(double value, std::chars_format format, int digits) {
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, digits);
  const char *start = buffer;
  if (*start == '-' && shows_zero(start + 1, result.ptr)) ++start;
  return std::string(start, static_cast<const char *>(result.ptr));
}
inline std::string fixed(double value, int digits) {
  return number(value, std::chars_format::fixed, digits);
}
inline std::string exponent(double value, int digits) {
  return number(value, std::chars_format::scientific, digits);
}
// "%g".
inline std::string general(double value) {
  return number(value, std::chars_format::general, 6);
}

// "%*s": right-aligned in `width` characters; "%-*s": left-aligned.
inline std::string right(const std::string &text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}
inline std::string left(const std::string &text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// A text file being written that remembers whether every write reached it. It replaces the old
// file only when closed after a complete write; a file dropped without close() (a writer that
// stopped on an error) leaves the old one.
class TextFile {
 public:
  explicit TextFile(const char *path) : file_(path) {}

  bool is_open() const { return file_.file() != nullptr; }
  TextFile &operator<<(const std::string &text) {
    if (file_.file() && std::fputs(text.c_str(), file_.file()) < 0) failed_ = true;
    return *this;
  }
  // Closes the file: true when everything written reached it.
  bool close() {
    if (failed_ || !file_.commit()) failed_ = true;
    return !failed_;
  }

 private:
  platform::AtomicFile file_;
  bool failed_ = false;
};

}  // namespace soltext

#endif
