// Number texts of the MPS writer, made without the C locale (std::to_chars behaves as printf in
// the "C" locale whatever the process locale is).
//
// Free format has no field widths, so a number gets as many digits as fit in 22 characters,
// which is at least the 17 significant digits that give every double back exactly except for
// negative numbers with three-digit exponents; those get their shortest exact text instead.
// Fixed format has 12 columns per number: the shortest exact text when it fits, else the most
// digits that fit.
#include <charconv>
#include <cmath>
#include <cstring>

#include "io/mpswrite.h"

namespace {

constexpr int kFreeFirstPrecision = 22;
constexpr int kFreeMaxLength = 22;  // a free text must be shorter than 23 characters
constexpr double kFreeScientificBelow = 0.002;
constexpr int kFixedFirstPrecision = 17;

// Rewrites the exponent after an 'e' or 'E' as a plain integer (e+003 -> e3, e-05 -> e-5) and
// upper-cases the letters when `upper` is set. `text` holds `length` characters; returns the new
// length.
int tidy_exponent(char *text, int length, bool upper) {
  if (upper)
    for (int i = 0; i < length; ++i)
      if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  char *mark = static_cast<char *>(std::memchr(text, upper ? 'E' : 'e', length));
  if (!mark) return length;
  const char *p = mark + 1;
  const char *end = text + length;
  bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  while (p + 1 < end && *p == '0') ++p;
  char *out = mark + 1;
  if (negative) *out++ = '-';
  size_t digits = static_cast<size_t>(end - p);
  std::memmove(out, p, digits);
  return static_cast<int>(out + digits - text);
}

// The text of `value` with `precision`: significant digits ("%.*G" form) or, when `digits_after`
// is set, digits after the point ("%.*E" form). Returns its length.
int format_with(double value, int precision, bool scientific, bool upper, char *out, int size) {
  auto format = scientific ? std::chars_format::scientific : std::chars_format::general;
  auto result = std::to_chars(out, out + size, value, format, precision);
  return tidy_exponent(out, static_cast<int>(result.ptr - out), upper);
}

// The shortest text that gives `value` back exactly. Returns its length.
int format_shortest(double value, bool upper, char *out, int size) {
  auto result = std::to_chars(out, out + size, value);
  return tidy_exponent(out, static_cast<int>(result.ptr - out), upper);
}

bool reads_back_exactly(const char *text, int length, double value) {
  if (!std::isfinite(value)) return true;
  double parsed = 0.0;
  auto result = std::from_chars(text, text + length, parsed);
  return result.ec == std::errc() && parsed == value;
}

// "0.25" -> ".25" and "-0.25" -> "-.25": one more digit in a fixed field.
int drop_leading_zero(char *text, int length) {
  int at = text[0] == '-' ? 1 : 0;
  if (length - at < 2 || text[at] != '0' || text[at + 1] != '.') return length;
  std::memmove(text + at, text + at + 1, static_cast<size_t>(length - at));
  return length - 1;
}

}  // namespace

char *mpswrite_format_number(double value, char *buffer) {
  char text[64];
  bool scientific = value != 0.0 && std::fabs(value) < kFreeScientificBelow;
  int length = 0;
  for (int p = kFreeFirstPrecision; p >= 1; --p) {
    length = format_with(value, scientific ? p - 1 : p, scientific, true, text, sizeof text);
    if (length <= kFreeMaxLength) break;
  }
  if (!reads_back_exactly(text, length, value))
    length = format_shortest(value, true, text, sizeof text);
  std::memcpy(buffer, text, static_cast<size_t>(length));
  buffer[length] = '\0';
  return buffer;
}

char *mpswrite_format_fixed_number(double value, char *buffer) {
  char text[64];
  int length = format_shortest(value, false, text, sizeof text);
  for (int p = kFixedFirstPrecision; length > kMpsFixedNumberWidth && p >= 1; --p) {
    length = format_with(value, p, false, false, text, sizeof text);
    if (length > kMpsFixedNumberWidth) length = drop_leading_zero(text, length);
  }
  std::memcpy(buffer, text, static_cast<size_t>(length));
  buffer[length] = '\0';
  return buffer;
}
