// Number and field texts of the solution files, made without the C library's locale
// (std::to_chars writes as printf does in the "C" locale).
#ifndef IO_SOLUTION_TEXT_H
#define IO_SOLUTION_TEXT_H

#include <charconv>
#include <cstdio>
#include <string>

namespace soltext {

// The text of `value` in `format` with `digits`: after the point for "%.*f" (fixed) and "%.*e"
// (scientific), significant for "%.*g" (general).
inline std::string number(double value, std::chars_format format, int digits) {
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, digits);
  return std::string(buffer, result.ptr);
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

// A text file being written that remembers whether every write reached it.
class TextFile {
 public:
  explicit TextFile(const char *path) : file_(std::fopen(path, "w")) {}
  ~TextFile() { close(); }
  TextFile(const TextFile &) = delete;
  TextFile &operator=(const TextFile &) = delete;

  bool is_open() const { return file_ != nullptr; }
  TextFile &operator<<(const std::string &text) {
    if (file_ && std::fputs(text.c_str(), file_) < 0) failed_ = true;
    return *this;
  }
  // Closes the file: true when everything written reached it.
  bool close() {
    if (file_ && std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
  }

 private:
  std::FILE *file_;
  bool failed_ = false;
};

}  // namespace soltext

#endif
