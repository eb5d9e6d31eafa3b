// The engine's C support routines (see c_support.h).
#include "engine/core/c_support.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <numeric>
#include <string>
#include <system_error>

namespace {

// A checked format: "%", flags, width, precision and one conversion letter.
struct FormatRequest {
  bool left = false;
  bool plus = false;
  bool blank = false;
  bool alternate = false;
  int width = 0;
  // Stays -1 when the format has no point, which formatMagnitude turns into 6 digits and CSPRINTFS
  // into no cut; a point without digits gives 0 instead.
  int precision = -1;
  char conversion = '\0';
};

// Moves p past the digits it takes and gives 0 when there are none. It stops once the value
// reaches 1000, so the result is at most 9999 and cannot overflow: of "12345" it takes 1234, and
// parseFormat then refuses the format because '5' is no conversion letter.
int readDigits(const char *&p) {
  int value = 0;
  while (*p >= '0' && *p <= '9' && value < 1000) value = value * 10 + (*p++ - '0');
  return value;
}

// Walks the format once from left to right; each caller passes the conversion letters it accepts.
// On false, form may be partly filled and must not be used.
bool parseFormat(const char *format, const char *conversions, FormatRequest &form) {
  const char *p = format;
  if (p == nullptr || *p++ != '%') return false;
  // The test for the end must come first, since strchr also finds the terminating NUL of its list.
  // '0' is no flag here: in "%08.2f" it is read as part of the width 8, and the padding is blanks.
  for (; *p != '\0' && std::strchr(" #+-", *p) != nullptr; ++p) {
    form.left |= *p == '-';
    form.plus |= *p == '+';
    form.blank |= *p == ' ';
    form.alternate |= *p == '#';
  }
  form.width = readDigits(p);
  if (*p == '.') {
    ++p;
    form.precision = readDigits(p);
  }
  if (*p == '\0' || std::strchr(conversions, *p) == nullptr) return false;
  form.conversion = *p++;
  // The conversion letter must end the format, so text after it, as in "%5.2f m", is refused.
  return *p == '\0';
}

std::string toChars(double value, std::chars_format format, int precision) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  // to_chars writes no NUL, so the end of the text comes from result.ptr.
  return std::string(buffer, result.ptr);
}

// Puts a point before the exponent (or at the end) when the digits have none.
void ensurePoint(std::string &digits) {
  if (digits.find('.') != std::string::npos) return;
  const size_t exponent = digits.find('e');
  digits.insert(exponent == std::string::npos ? digits.size() : exponent, 1, '.');
}

// %g with "#": the style %e or %f that %g picks, trailing zeros kept.
std::string alternateGeneral(double magnitude, int precision) {
  const std::string scientific = toChars(magnitude, std::chars_format::scientific, precision - 1);
  // The exponent is read from the rounded digits, since rounding can raise it: with precision 6,
  // 999999.5 becomes 1.00000e+06 and keeps the exponent style. 1234.5 gives exponent 3, so the
  // fixed style gets 6 - 1 - 3 = 2 decimals: 1234.50.
  const int exponent = std::stoi(scientific.substr(scientific.find('e') + 1));
  std::string digits = (exponent < -4 || exponent >= precision)
                           ? scientific
                           : toChars(magnitude, std::chars_format::fixed, precision - 1 - exponent);
  ensurePoint(digits);
  return digits;
}

// Takes a magnitude without sign; CSPRINTFD puts the sign in front afterwards. For g and G a
// precision of 0 counts as 1.
std::string formatMagnitude(double magnitude, const FormatRequest &form) {
  const int precision = form.precision < 0 ? 6 : form.precision;
  std::string digits;
  switch (form.conversion) {
    case 'e':
    case 'E':
      digits = toChars(magnitude, std::chars_format::scientific, precision);
      if (form.alternate) ensurePoint(digits);
      break;
    case 'f':
      digits = toChars(magnitude, std::chars_format::fixed, precision);
      if (form.alternate) ensurePoint(digits);
      break;
    default:
      digits = form.alternate
                   ? alternateGeneral(magnitude, std::max(precision, 1))
                   : toChars(magnitude, std::chars_format::general, std::max(precision, 1));
      break;
  }
  if (form.conversion == 'E' || form.conversion == 'G') {
    std::transform(digits.begin(), digits.end(), digits.begin(),
                   [](char c) { return c == 'e' ? 'E' : c; });
  }
  return digits;
}

// Never shortens the text: a body wider than the width comes back whole, and only put cuts it, at
// the capacity.
std::string pad(std::string text, const FormatRequest &form) {
  if (static_cast<int>(text.size()) >= form.width) return text;
  const std::string blanks(static_cast<size_t>(form.width) - text.size(), ' ');
  return form.left ? text + blanks : blanks + text;
}

// Copies text into destination, cut at the capacity, and returns the length written.
int32_t put(const std::string &text, char *destination, int32_t capacity) {
  // Without room for even the NUL, destination is not touched.
  if (capacity < 1) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::memcpy(destination, text.data(), n);
  destination[n] = '\0';
  return static_cast<int32_t>(n);
}

int32_t refuse(char *destination, int32_t capacity) {
  put(std::string(), destination, capacity);
  return -1;
}

// With capacity 10 and 7 characters in use, put gets a capacity of 3 and adds two characters and
// the NUL. A buffer without a NUL within its capacity is left as it is.
void append(char *buffer, int32_t capacity, const std::string &tail) {
  const size_t used = strnlen(buffer, static_cast<size_t>(std::max(capacity, 0)));
  if (static_cast<int64_t>(used) >= capacity) return;
  put(tail, buffer + used, capacity - static_cast<int32_t>(used));
}

// Orders element a before element b: by value, then key by key; a value that is not a number
// after every number (so the ordering stays strict and weak).
int compareReal(double a, double b) {
  const bool a_nan = std::isnan(a);
  const bool b_nan = std::isnan(b);
  // Two values that are not numbers compare equal, so in CRANK the keys decide between them.
  if (a_nan || b_nan) return static_cast<int>(a_nan) - static_cast<int>(b_nan);
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

int32_t CSTRCMP(const char *a, const char *b) {
  const int result = std::strcmp(a, b);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

char *CFULLPATH(char *buffer, const char *name, const int32_t *capacity) {
  std::error_code error;
  const std::filesystem::path path = name[0] == '\0' ? std::filesystem::current_path(error)
                                                     : std::filesystem::absolute(name, error);
  if (error) return nullptr;
  // The links of the part that exists are resolved too, so that two names of one file give one
  // path (the data file table finds its files by this path).
  std::filesystem::path full = std::filesystem::weakly_canonical(path, error);
  // When the links cannot be resolved, the path is only tidied as text, with "." and ".." folded
  // and links left in place.
  if (error) full = path.lexically_normal();
  const std::string text = full.string();
  // Tested before put, which would cut the path and so name another file; buffer stays unchanged
  // on null.
  if (static_cast<int64_t>(text.size()) > int64_t{*capacity} - 1) return nullptr;
  put(text, buffer, *capacity);
  return buffer;
}

int32_t CSPRINTFD(char *destination, const int32_t *capacity, const char *format,
                  const double *value) {
  FormatRequest form;
  if (!parseFormat(format, "efgEG", form)) return refuse(destination, *capacity);
  const double x = (*value == 0.0 || std::isnan(*value)) ? 0.0 : *value;
  // '+' wins over a blank flag. The sign comes from the value before rounding, so -0.001 in "%.2f"
  // reads "-0.00".
  const char sign = std::signbit(x) ? '-' : (form.plus ? '+' : (form.blank ? ' ' : '\0'));
  std::string text = formatMagnitude(std::fabs(x), form);
  if (sign != '\0') text.insert(text.begin(), sign);
  // Padding follows the sign, so the blanks stand before it: -1.5 in "%8.2f" gives three blanks
  // and "-1.50".
  return put(pad(std::move(text), form), destination, *capacity);
}

int32_t CSPRINTFS(char *destination, const int32_t *capacity, const char *format,
                  const char *text) {
  FormatRequest form;
  if (!parseFormat(format, "s", form)) return refuse(destination, *capacity);
  std::string body(text);
  if (form.precision >= 0 && body.size() > static_cast<size_t>(form.precision)) {
    body.resize(static_cast<size_t>(form.precision));
  }
  return put(pad(std::move(body), form), destination, *capacity);
}

void CAPPENDINT(char *buffer, const int32_t *capacity, const int32_t *value) {
  append(buffer, *capacity, " " + std::to_string(*value));
}

void CAPPENDVERSION(char *buffer, const int32_t *capacity, const int32_t *major,
                    const int32_t *minor, const int32_t *release, const int32_t *build,
                    const char *text) {
  append(buffer, *capacity,
         " " + std::to_string(*major) + "." + std::to_string(*minor) + "." +
             std::to_string(*release) + "." + std::to_string(*build) + " (" + text + ")");
}

void CTRUNCMSG(const int32_t *count, const double *value, char *destination,
               const int32_t *capacity) {
  put(std::to_string(*count) + " large number(s) were truncated to a value of: " +
          toChars(*value, std::chars_format::general, 3),
      destination, *capacity);
}

void CLOC(const void *variable, int64_t *address) {
  *address = static_cast<int64_t>(reinterpret_cast<uintptr_t>(variable));
}

void CPTRADD(const int64_t *address, const int32_t *offset, int64_t *moved) {
  *moved = *address + int64_t{*offset};
}

int32_t CRANK(const int32_t *n, const double *values, const int32_t *k, const double *keys,
              double *ranks) {
  // An empty list counts as success, and ranks is not touched.
  if (*n <= 0) return 1;
  std::unique_ptr<int32_t[]> order(new (std::nothrow) int32_t[static_cast<size_t>(*n)]);
  if (order == nullptr) return 0;
  std::iota(order.get(), order.get() + *n, 0);
  const int32_t key_count = std::max(*k, 0);
  // A sort with a guaranteed n log n bound: a first-entry pivot degrades to n^2 steps and n
  // levels of recursion on values that are already in order.
  std::sort(order.get(), order.get() + *n, [&](int32_t a, int32_t b) {
    if (const int c = compareReal(values[a], values[b]); c != 0) return c < 0;
    for (int32_t key = 0; key < key_count; ++key) {
      const int c =
          compareReal(keys[int64_t{a} * key_count + key], keys[int64_t{b} * key_count + key]);
      if (c != 0) return c < 0;
    }
    // Full ties must give false both ways, as std::sort requires a strict ordering.
    return false;
  });
  // Turns the sorted order into ranks: values 30, 10, 20 give order 1, 2, 0 and so ranks 3, 1, 2.
  for (int32_t p = 0; p < *n; ++p) ranks[order[p]] = p + 1;
  return 1;
}
