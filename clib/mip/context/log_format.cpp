// Number texts of the MIP log lines.
#include "mip/context/log_format.h"

#include <charconv>
#include <cmath>

namespace {

// Builds the log's number texts with std::to_chars, which ignores the locale; the real-number
// helpers differ only in the format and precision they pass here. At six decimals the longest
// fixed text of a double is about 317 characters, which fits the 400-byte buffer.
std::string real_text(double v, std::chars_format format, int precision) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, format, precision);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string log_int(long long v, int width) {
  std::string t = std::to_string(v);
  // Pads on the left only: 42 at width 6 gets four blanks, and a longer text stays whole.
  if (static_cast<int>(t.size()) < width) t.insert(0, static_cast<size_t>(width) - t.size(), ' ');
  return t;
}

std::string log_e(double v) {
  return real_text(v, std::chars_format::scientific, 6);
}

std::string log_space_e(double v) {
  return (v >= 0 || std::isnan(v) ? " " : "") + log_e(v);
}

std::string log_short_e(double v) {
  return real_text(v, std::chars_format::scientific, 1);
}

std::string log_fixed(double v, int decimals) {
  return real_text(v, std::chars_format::fixed, decimals);
}

std::string log_general(double v) {
  return real_text(v, std::chars_format::general, 6);
}
