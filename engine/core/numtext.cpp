// Numbers to text and back (see numtext.h).
#include "engine/core/numtext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kMaxMantissaDigits = 128;
// Exponents beyond this already over- or underflow every double; larger ones are kept at it.
constexpr int32_t kExponentCap = 100000;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The pieces of a real number scanned from a line.
struct RealText {
  std::string mantissa;  // digits without the point
  int32_t fraction = 0;  // digits after the point
  int64_t exponent = 0;
  int32_t last = 0;  // position of the number's last character
  bool seen_point = false;
};

// Reads the exponent after the E at position p. Returns false (number ends before the E) when no
// digit follows the optional sign.
bool scanExponent(const char *text, int32_t p, int32_t end, RealText &r) {
  int32_t q = p + 1;
  int64_t sign = 1;
  if (q <= end && (text[q - 1] == '+' || text[q - 1] == '-')) {
    if (text[q - 1] == '-') sign = -1;
    ++q;
  }
  if (q > end || !isDigit(text[q - 1])) return false;
  int64_t e = 0;
  while (q <= end && isDigit(text[q - 1])) {
    e = std::min<int64_t>(e * 10 + (text[q - 1] - '0'), kExponentCap);
    r.last = q;
    ++q;
  }
  r.exponent = sign * e;
  return true;
}

// Scans the number; returns 1 when the text is not a number, else 0.
int32_t scanRealText(const TPOTYPE *tpo, const char *text, int32_t p, int32_t end, RealText &r) {
  while (p <= end && text[p - 1] == ' ') ++p;
  for (; p <= end; ++p) {
    char c = text[p - 1];
    if (isDigit(c)) {
      if (static_cast<int32_t>(r.mantissa.size()) >= kMaxMantissaDigits) return 1;
      r.mantissa.push_back(c);
      if (r.seen_point) ++r.fraction;
      r.last = p;
    } else if (c == '.') {
      if (r.seen_point) break;
      if (p < end && text[p] == '.') return 1;
      r.seen_point = true;
      r.last = p;
    } else if (upper(c) == 'E' && tpo->ROWSYNTAX <= 0) {
      if (r.mantissa.empty()) return 1;
      scanExponent(text, p, end, r);
      break;
    } else {
      break;
    }
  }
  return (r.mantissa.empty() && !r.seen_point) ? 1 : 0;
}

// The value of the scanned pieces, correctly rounded; status 2 beyond BIGNUM.
int32_t realValue(const TPOTYPE *tpo, const RealText &r, double *value) {
  bool zero = std::all_of(r.mantissa.begin(), r.mantissa.end(), [](char c) { return c == '0'; });
  if (zero) {
    *value = 0.0;
    return 0;
  }
  int64_t exponent = r.exponent - r.fraction;
  std::string text = r.mantissa + "e" + std::to_string(exponent);
  double x = 0.0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), x);
  if (result.ec == std::errc::result_out_of_range) {
    x = (exponent > 0) ? HUGE_VAL : 0.0;
  }
  if (x > tpo->BIGNUM) {
    *value = tpo->BIGNUM;
    return 2;
  }
  *value = x;
  return 0;
}

}  // namespace

void FMTREAL(const double *value, char *field, int32_t *length) {
  char digits[32];
  double x = std::fabs(*value);
  auto result = std::to_chars(digits, digits + sizeof digits, x, std::chars_format::general, 16);
  int32_t n = static_cast<int32_t>(result.ptr - digits);
  std::memset(field, ' ', 24);
  std::memcpy(field + 24 - n, digits, static_cast<size_t>(n));
  *length = n;
}

void FMTINT(const int32_t *value, char *field, int32_t *length) {
  char digits[16];
  int64_t x = std::llabs(int64_t{*value});
  auto result = std::to_chars(digits, digits + sizeof digits, x);
  int32_t n = static_cast<int32_t>(result.ptr - digits);
  std::memset(field, ' ', 10);
  std::memcpy(field, digits, static_cast<size_t>(n));
  *length = n;
}

void SCANINT(const TPOTYPE *, const char *text, int32_t *position, const int32_t *end,
             int32_t *status, int32_t *value) {
  *status = 1;
  *value = 0;
  if (*position < 0) return;
  int32_t last = 0;
  for (int32_t p = *position + 1; p <= *end; ++p) {
    char c = text[p - 1];
    if (c == ' ' && last == 0) continue;
    if (!isDigit(c)) break;
    int32_t d = c - '0';
    if ((MAXINT - d) / 10 < *value) break;
    *value = *value * 10 + d;
    *status = 0;
    last = p;
  }
  if (last > 0) *position = last;
}

void SCANREAL(const TPOTYPE *tpo, const char *text, int32_t *position, const int32_t *end,
              int32_t *status, double *value) {
  *status = 1;
  *value = 0.0;
  if (*position < 0) return;
  RealText r;
  if (scanRealText(tpo, text, *position + 1, *end, r) != 0) return;
  *status = realValue(tpo, r, value);
  *position = r.last;
}
