// Member ranges, the expansion of a range into a primitive set's members, and the stratified
// random matrix of @QRAND (see member_ranges.h).
#include "engine/language/member_ranges.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/name_hash.h"
#include "engine/core/names.h"
#include "engine/core/numtext.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"

namespace {

// The order matters: classify subtracts these indices and RANGEFILL steps through them modulo the
// table length.
constexpr char kDays[7][4] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
constexpr char kMonths[12][4] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The index of the three letters at text in the table, or -1.
template <size_t N>
int32_t lookup(const char (&table)[N][4], const char *text) {
  for (size_t k = 0; k < N; ++k) {
    // Only three letters are compared, so the same lookup serves a bare month and the start of a
    // longer text such as DEC2010.
    if (std::strncmp(table[k], text, 3) == 0) return static_cast<int32_t>(k);
  }
  return -1;
}

// Accepts ASCII digits only, whatever the locale, which the digit arithmetic in splitNumber relies
// on.
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

void upper(char *text) {
  for (; *text != '\0'; ++text)
    *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

// A month name followed by four digits: the month index and the year, or false.
bool monthYear(const char *text, int32_t *month, int32_t *year) {
  // The length test must come first, because the digit test reads text[3] to text[6].
  if (std::strlen(text) != 7 || !std::all_of(text + 3, text + 7, isDigit)) return false;
  *month = lookup(kMonths, text);
  *year = std::stoi(std::string(text + 3, 4));
  return *month >= 0;
}

// A text split into its prefix and the number of its trailing digit run; false when the run is
// longer than the numbers a member count can reach.
struct Numbered {
  std::string prefix;
  int64_t number = 0;
};
// "X12" splits into "X" and 12. Leading zeros are not kept, so "X01" gives 1 and the range's
// members are written without them.
bool splitNumber(const char *text, Numbered *out) {
  const size_t n = std::strlen(text);
  size_t start = n;
  while (start > 0 && isDigit(text[start - 1])) --start;
  out->prefix.assign(text, start);
  out->number = 0;
  for (size_t k = start; k < n; ++k) {
    out->number = out->number * 10 + (text[k] - '0');
    // Tested after every digit, so a very long run of digits stops here before the 64-bit number
    // can overflow.
    if (out->number > MAXINT) return false;
  }
  return true;
}

// The members of a range as texts; empty when the texts form no range. Only the count is built
// when members is null.
enum class Rule { kNone, kDays, kMonths, kLetters, kMonthYears, kNumbers, kSame };
// What classify hands to both RANGESIZE and RANGEFILL. A count of 0 goes with kNone; size is the
// room to reserve, NULs included; first and last are filled for kNumbers only.
struct Range {
  Rule rule = Rule::kNone;
  int64_t count = 0;
  int64_t size = 0;
  int32_t from = 0;  // day, month, letter or month-year index of the first member
  Numbered first, last;
};

// Tries the rules from the most specific to the least, and the order decides the meaning.
// JAN2010..JAN2012 is taken as 25 months; the number rule, if tried first, would see the prefix
// JAN and three numbers.
Range classify(char *a_text, char *b_text) {
  upper(a_text);
  upper(b_text);
  const int64_t a = static_cast<int64_t>(std::strlen(a_text));
  const int64_t b = static_cast<int64_t>(std::strlen(b_text));
  Range r;
  if (a == 3 && b == 3) {
    const int32_t da = lookup(kDays, a_text), db = lookup(kDays, b_text);
    if (da >= 0 && db >= 0) {
      // Adding 7 before the modulo handles a wrap: FRI..MON has indices 5 and 1, so (1 - 5 + 7) %
      // 7 + 1 = 4 members, 16 bytes with their NULs.
      r = {Rule::kDays, (db - da + 7) % 7 + 1, 0, da, {}, {}};
      r.size = 4 * r.count;
      return r;
    }
    const int32_t ma = lookup(kMonths, a_text), mb = lookup(kMonths, b_text);
    if (ma >= 0 && mb >= 0) {
      r = {Rule::kMonths, (mb - ma + 12) % 12 + 1, 0, ma, {}, {}};
      r.size = 4 * r.count;
      return r;
    }
  }
  if (a == 1 && b == 1 && std::isupper(static_cast<unsigned char>(a_text[0])) &&
      std::isupper(static_cast<unsigned char>(b_text[0])) && b_text[0] >= a_text[0]) {
    r = {Rule::kLetters, b_text[0] - a_text[0] + 1, 0, a_text[0], {}, {}};
    r.size = 2 * r.count;
    return r;
  }
  int32_t ma = 0, ya = 0, mb = 0, yb = 0;
  // Both bounds must be in order here, as month-and-year ranges do not wrap.
  if (a == 7 && b == 7 && monthYear(a_text, &ma, &ya) && monthYear(b_text, &mb, &yb) &&
      (yb > ya || (yb == ya && mb >= ma))) {
    // Months are counted from year 0 as 12 * year + month, so DEC2010..FEB2011 gives 12 + 1 - 11 +
    // 1 = 3 members.
    r = {Rule::kMonthYears, 12 * int64_t{yb - ya} + mb - ma + 1, 0, 12 * ya + ma, {}, {}};
    r.size = 8 * r.count;
    return r;
  }
  if (a > 0 && b > 0 && isDigit(a_text[a - 1]) && isDigit(b_text[b - 1])) {
    Numbered x, y;
    if (!splitNumber(a_text, &x) || !splitNumber(b_text, &y) || x.prefix != y.prefix) return {};
    r.rule = Rule::kNumbers;
    r.count = (x.number < y.number ? y.number - x.number : x.number - y.number) + 1;
    // Each member is given the length of the bound with the larger number, an upper limit: X1..X12
    // reserves 12 * 4 = 48 bytes and fills 39.
    r.size = r.count * ((x.number < y.number ? b : a) + 1);
    r.first = x;
    r.last = y;
    return r;
  }
  // Texts that fit no other rule are accepted only when equal, as a range of one member. E..A ends
  // here and is refused.
  if (std::strcmp(a_text, b_text) != 0) return {};
  r = {Rule::kSame, 1, a + 1, 0, {}, {}};
  return r;
}

// Appends text and its NUL at out; the position after it.
char *put(char *out, const std::string &text) {
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out + text.size() + 1;
}

// Schrage's method: computes a * x mod m without leaving 32 bits, by splitting m into a * q + r.
// It needs r < q, which holds for both multipliers used here, and x from 0 to m - 1. A zero x
// stays zero.
int32_t schrage(int32_t x, int32_t a) {
  constexpr int32_t m = 2147483647;
  const int32_t q = m / a;
  const int32_t r = m - a * q;
  int32_t t = a * (x % q) - r * (x / q);
  if (t < 0) t += m;
  return t;
}

}  // namespace

int32_t RANGESIZE(char *first, char *last) {
  const Range r = classify(first, last);
  if (r.rule == Rule::kNone || r.size > MAXINT) return -1;
  return static_cast<int32_t>(r.size);
}

// Classifies the texts again and gets the same range, since upper-casing twice changes nothing.
// The output size is not checked, so RANGESIZE must have been called for the same bounds.
int32_t RANGEFILL(char *first, char *last, char *output) {
  const Range r = classify(first, last);
  char *out = output;
  for (int64_t k = 0; k < r.count; ++k) {
    switch (r.rule) {
      case Rule::kDays:
        out = put(out, kDays[(r.from + k) % 7]);
        break;
      case Rule::kMonths:
        out = put(out, kMonths[(r.from + k) % 12]);
        break;
      case Rule::kLetters:
        out = put(out, std::string(1, static_cast<char>(r.from + k)));
        break;
      case Rule::kMonthYears: {
        // Splitting the running month index carries the year over: DEC2010 is 24131, and the next
        // index, 24132, divides into year 2011 and month 0, JAN.
        const int32_t at = r.from + static_cast<int32_t>(k);
        char year[12];
        const int32_t y = at / 12;
        YEARTEXT(&y, year);
        out = put(out, std::string(kMonths[at % 12]) + year);
        break;
      }
      case Rule::kNumbers: {
        const int64_t step = r.first.number < r.last.number ? 1 : -1;
        out = put(out, r.first.prefix + std::to_string(r.first.number + step * k));
        break;
      }
      case Rule::kSame:
        out = put(out, first);
        break;
      case Rule::kNone:
        return 0;
    }
  }
  return static_cast<int32_t>(r.count);
}

void YEARTEXT(const int32_t *year, char *buffer) {
  std::string digits = std::to_string(*year);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  std::memcpy(buffer, digits.c_str(), digits.size() + 1);
}

double QRANDUNIF(int32_t *seed) {
  int32_t x = schrage(*seed, 21309);
  x = schrage(x, 34865);
  *seed = x;
  // The factor is slightly below 1 / 2147483647, so the result stays under 1. QRANDFILL depends on
  // this when it turns the number into an index.
  return x * 4.656612875e-10;
}

// Works in batches whose size is a product of per-dimension strata counts, then covers the
// leftover points with further, smaller batches. With 11 points in 2 dimensions, a batch of 10 is
// followed by a batch of 1.
int32_t QRANDFILL(const int32_t *points, const int32_t *dims, double *matrix, int32_t *seed,
                  int32_t *strata, double *values) {
  const int32_t n = *points;
  const int32_t d = *dims;
  if (n < 1 || d < 1) return 0;
  int32_t remaining = n;
  int32_t first_row = 0;
  for (int32_t batch = 0; remaining > 0 && batch < n; ++batch) {
    std::fill(strata, strata + d, 1);
    int64_t p = 1;
    if (d == 1) {
      strata[0] = remaining;
      p = remaining;
    }
    // Adds one stratum to each dimension in turn while the product still fits. For 10 points in 2
    // dimensions the counts go 2x1, 2x2, 3x2, 3x3 and stop at 9 points.
    for (bool changed = true; changed;) {
      changed = false;
      for (int32_t j = 0; j < d; ++j) {
        const int64_t next = (p / strata[j]) * (strata[j] + 1);
        if (next <= remaining) {
          ++strata[j];
          p = next;
          changed = true;
        }
      }
    }
    // Trading one stratum of the second dimension for two of the first may use more points: 3x3
    // becomes 5x2, which covers all 10.
    if (d >= 2 && strata[1] > 2) {
      const int64_t exchanged =
          (p / (int64_t{strata[0]} * strata[1])) * (strata[1] - 1) * (strata[0] + 2);
      if (p < exchanged && exchanged <= remaining) {
        strata[0] += 2;
        strata[1] -= 1;
        p = exchanged;
      }
    }
    const int32_t batch_points = static_cast<int32_t>(p);
    int64_t lower = 1;
    for (int32_t j = 0; j < d; ++j) {
      const int32_t s = strata[j];
      const int64_t higher = p / (lower * s);
      // Puts one random value in each of the p equal slices of [0, 1); with p = 10, values[3] lies
      // between 0.3 and 0.4.
      for (int32_t k = 0; k < batch_points; ++k) values[k] = (QRANDUNIF(seed) + k) / p;
      const int32_t group = batch_points / s;
      std::vector<int32_t> left(static_cast<size_t>(s), group);
      int64_t point = first_row;
      // The three loops read the point number as digits, one per dimension, so no two points of a
      // batch share a cell. With 5x2 strata the first dimension cycles 0 to 4 twice, and the
      // second is 0 for five points, then 1 for five.
      for (int64_t k = 0; k < higher; ++k) {
        for (int32_t g = 0; g < s; ++g) {
          for (int64_t m = 0; m < lower; ++m) {
            int32_t &count = left[static_cast<size_t>(g)];
            const int32_t start = g * group;
            const int32_t pick = start + static_cast<int32_t>(count * QRANDUNIF(seed));
            matrix[point++ * d + j] = values[pick];
            // Moves the last unused value into the gap, so each value of the stratum is drawn
            // exactly once per batch.
            values[pick] = values[start + count - 1];
            --count;
          }
        }
      }
      lower *= s;
    }
    remaining -= batch_points;
    first_row += batch_points;
  }
  return 0;
}

void XPNDRNG(WORKAREA *work, TPOTYPE *tpo, const int32_t *set, const int32_t *stored,
             const char *first, const int32_t *first_length, char *last, int32_t *last_length,
             int32_t *status) {
  *status = 1;
  const int32_t q = *set;
  std::string a;
  if (*first_length > 0) {
    a.assign(first, static_cast<size_t>(*first_length));
  } else {
    // With no first bound given, the set's first stored member takes its place.
    const int32_t entry = getBlkInt(work, tpo, tpo->SETIBLK[kINXNTR], q);
    if (entry >= 1 && entry <= tpo->MEMBNAMES.COUNT) {
      char name[kNameLen];
      int32_t length = 0;
      const int32_t width = kNameLen;
      GETNAM(blkBytes(work, tpo, tpo->MEMBNAMES.NAMBLK), &entry, &width, name, &length);
      a.assign(name, static_cast<size_t>(length));
    }
  }
  std::string b(last, static_cast<size_t>(std::max(*last_length, 0)));
  // The symbol lookup takes names padded with blanks to the full name length.
  char padded[kNameLen + 1];
  std::memset(padded, ' ', kNameLen);
  std::memcpy(padded, b.data(), std::min<size_t>(b.size(), kNameLen));
  padded[kNameLen] = '\0';
  int32_t kind = 0, k = 0;
  FNDSYM(work, tpo, padded, &kind, &k);
  if (kind == kSymScalar && k <= tpo->VARCAP &&
      getBlkInt(work, tpo, tpo->VARIBLK[kVarStatus], k) == 6) {
    const double value = getBlkDbl(work, tpo, tpo->VARPRIMAL, k);
    char field[24];
    int32_t length = 0;
    FMTREAL(&value, field, &length);
    b.assign(field + 24 - length, static_cast<size_t>(length));
    if (value < 0) b.insert(0, "-");
    // Overwrites the caller's text, so its buffer must have room for the number even when the
    // scalar's name was shorter.
    std::memcpy(last, b.data(), b.size());
    *last_length = static_cast<int32_t>(b.size());
  }
  if (a.empty()) return;
  // A purely numeric first bound must be exactly "1"; "2" and "01" are both refused with status 1.
  if (std::all_of(a.begin(), a.end(), isDigit) && a != "1") return;
  // Private copies, because RANGESIZE and RANGEFILL upper-case their arguments in place.
  std::vector<char> ta(a.begin(), a.end()), tb(b.begin(), b.end());
  ta.push_back('\0');
  tb.push_back('\0');
  const int32_t size = RANGESIZE(ta.data(), tb.data());
  if (size < 0) return;
  int32_t blk = 0;
  if (setBlock(work, tpo, kTypeChar, size, &blk) != kBlkGranted) {
    RLSBLK(tpo, &blk);
    *status = 2;
    return;
  }
  const int32_t count = RANGEFILL(ta.data(), tb.data(), blkBytes(work, tpo, blk));
  // Must precede the inserts, which raise COUNT. With 20 names of which 1 was just stored, the
  // set's members start at entry 20; with none stored, at 21.
  putBlkInt(work, tpo, tpo->SETIBLK[kINXNTR], q, tpo->MEMBNAMES.COUNT - *stored + 1);
  size_t at = 0;
  *status = 0;
  for (int32_t m = 0; m < count; ++m) {
    // A copy: an insert may move the work-memory blocks.
    const std::string name(blkBytes(work, tpo, blk) + at);
    at += name.size() + 1;
    // The range's first member is already in the name table when members were stored beforehand,
    // so inserting it again would duplicate it.
    if (m == 0 && *stored != 0) continue;
    if (insertName(work, tpo, tpo->MEMBNAMES, name.c_str(), static_cast<int32_t>(name.size())) !=
        0) {
      *status = 2;
      // Names inserted before the failure stay in the table, but the set's member count is not
      // written.
      break;
    }
  }
  RLSBLK(tpo, &blk);
  if (*status != 0) return;
  putBlkInt(work, tpo, tpo->SETIBLK[kNNTRYS], q, count);
  putBlkInt(work, tpo, tpo->SETIBLK[kSETDNS], q, -2);
}
