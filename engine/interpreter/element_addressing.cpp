// ATTPOS, ROWPOS, PACKI2D and UNPKD2I (see element_addressing.h). Full-product objects are
// addressed by arithmetic alone, sorted objects by bisection; only member-list objects are
// searched in order.
#include "engine/interpreter/element_addressing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/model_tables.h"
#include "engine/core/text_services.h"
#include "engine/core/tpo_model.h"
#include "engine/core/workmem.h"

namespace {

// Subscripts taken from the top of a value stack are rounded, turned into a member number of the
// object, and that number is turned into a storage position by plain arithmetic. ELEMNAME goes
// through the same path in ATTPOS and reads the member's name from the position it gets back. The
// two row routines don't use that path: they compare row-name numbers and stored index tuples row
// by row. ROWPOS keeps its place between calls in ROWCURSOR, so its result can depend on the call
// before when several rows match.
constexpr int32_t kFullProduct = -1;
// Subscripts beyond this magnitude cannot be member numbers; clamping them first keeps the
// conversion to an integer defined.
constexpr double kLargestSubscript = 2147483647.0;

int32_t wholeSubscript(double rounded) {
  return static_cast<int32_t>(std::clamp(rounded, -kLargestSubscript, kLargestSubscript));
}

// The subscript value rounded to the nearest whole number (value + 0.5, truncated).
int32_t roundedSubscript(double value) {
  // 2.4 becomes trunc(2.9) = 2 and 2.5 becomes 3, so 0.5 is the smallest value that reaches member
  // 1.
  return wholeSubscript(std::trunc(value + 0.5));
}

// Member p of object k by the full-product rule, or kNoSuchElement.
int32_t fullProductMember(const WORKAREA *work, const TPOTYPE *tpo, int32_t k,
                          const std::vector<int32_t> &v) {
  const auto d = static_cast<int32_t>(v.size());
  // The last subscript varies fastest. With set sizes 3 and 4, subscripts (2, 3) give (0 + 1) * 4
  // = 4, then (4 + 2) * 1 = 6, so member 7.
  int64_t acc = 0;
  for (int32_t i = 1; i <= d; ++i) {
    const int32_t size = setMembers(work, tpo, setParent(work, tpo, k, i));
    // Each subscript needs its own check: with sizes 3 and 4, (1, 5) would otherwise come out as
    // 5, which is the number of (2, 1).
    if (v[i - 1] < 1 || v[i - 1] > size) return kNoSuchElement;
    const int64_t next_size = i < d ? setMembers(work, tpo, setParent(work, tpo, k, i + 1)) : 1;
    acc = (acc + v[i - 1] - 1) * next_size;
  }
  return static_cast<int32_t>(acc + 1);
}

// Compares the subscript tuple with the tuple of member m of object k (CMPIVEC's result).
int32_t compareWithMember(const WORKAREA *work, const TPOTYPE *tpo, int32_t k, int32_t m,
                          const std::vector<int32_t> &v) {
  const auto d = static_cast<int32_t>(v.size());
  // Tuples lie one after another, d numbers each: from start 101 with d = 2, member 3 occupies 105
  // and 106.
  const int32_t start = setTableInt(work, tpo, k, kINXNTR) + (m - 1) * d;
  std::vector<int32_t> tuple(v.size());
  for (int32_t i = 0; i < d; ++i) tuple[i] = blockIntAt(work, tpo, tpo->NDRVEL, start + i);
  const int32_t one = 1;
  int32_t result = 0;
  CMPIVEC(v.data(), &one, tuple.data(), &one, &d, &result);
  return result;
}

int32_t listedMember(const WORKAREA *work, const TPOTYPE *tpo, int32_t k,
                     const std::vector<int32_t> &v) {
  const int32_t n = setMembers(work, tpo, k);
  // With duplicate tuples the lowest member number wins, and an empty set falls straight through.
  for (int32_t m = 1; m <= n; ++m) {
    if (compareWithMember(work, tpo, k, m, v) == 0) return m;
  }
  return kNoSuchElement;
}

// Bisection over the block of member numbers in ascending tuple order.
int32_t sortedMember(const WORKAREA *work, const TPOTYPE *tpo, int32_t k, int32_t index,
                     const std::vector<int32_t> &v) {
  const auto member = [&](int32_t i) { return blockIntAt(work, tpo, index, i); };
  const auto compare = [&](int32_t i) { return compareWithMember(work, tpo, k, member(i), v); };
  int32_t lo = 1;
  int32_t hi = setMembers(work, tpo, k);
  // An empty set has no index entry to compare, so this must come before the first compare.
  if (hi < 1) return kNoSuchElement;
  const int32_t at_lo = compare(lo);
  if (at_lo == 0) return member(lo);
  const int32_t at_hi = compare(hi);
  if (at_hi == 0) return member(hi);
  // A negative result means that the subscripts sort before the entry, so here they lie outside
  // the listed range. Past this test they lie strictly between lo and hi, which the loop below
  // relies on.
  if (at_lo < 0 || at_hi > 0) return kNoSuchElement;
  // Both ends are known not to match, so once they are neighbours nothing is left to test.
  while (hi - lo > 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    const int32_t c = compare(mid);
    if (c == 0) return member(mid);
    (c < 0 ? hi : lo) = mid;
  }
  return kNoSuchElement;
}

// Member number p of object k (d >= 1) for the rounded subscripts.
int32_t derivedMember(const WORKAREA *work, const TPOTYPE *tpo, int32_t k,
                      const std::vector<int32_t> &v) {
  const int32_t kind = setTableInt(work, tpo, k, kSETDNS);
  // This test has to come first, since -1 would also pass the list test below.
  if (kind == kFullProduct) return fullProductMember(work, tpo, k, v);
  if (kind <= 0) return listedMember(work, tpo, k, v);
  return sortedMember(work, tpo, k, kind, v);
}

}  // namespace

void ATTPOS(const WORKAREA *work, const TPOTYPE *tpo, const int32_t *q, const int32_t *k,
            const int32_t *strict, const double *values, const int32_t *marks, const int32_t *top,
            int32_t *position) {
  if (*k < 1 || *k > tpo->NSETS) {
    *position = kNoSuchObject;
    return;
  }
  const int32_t d = setDimension(work, tpo, *k);
  // A primitive set still takes one subscript, which is the member number itself.
  const int32_t n = std::max(d, 1);
  // With top 7 and two subscripts, first is 5: the entries are 6 and 7, at array indexes 5 and 6.
  const int32_t first = *top - n;  // entry first + i is subscript i
  if (*strict == 1) {
    for (int32_t i = 1; i <= n; ++i) {
      if (marks[first + i - 1] >= 0) {
        *position = kSubscriptNotFixed;
        return;
      }
    }
  }
  std::vector<int32_t> v(static_cast<size_t>(n));
  for (int32_t i = 1; i <= n; ++i) v[i - 1] = roundedSubscript(values[first + i - 1]);
  int32_t p = v[0];
  if (d < 1) {
    if (p < 1 || p > setMembers(work, tpo, *k)) p = kNoSuchElement;
  } else {
    p = derivedMember(work, tpo, *k, v);
  }
  if (p < 1) {
    *position = p;
    return;
  }
  // Values run attribute by attribute within a member: with first variable 201 and 3 attributes,
  // column 3 of member 2 is 201 + 3 + 2 = 206.
  if (*q >= 1) {
    *position = setFirstVariable(work, tpo, *k) + setAttributes(work, tpo, *k) * (p - 1) + *q - 1;
  } else {
    *position = setTableInt(work, tpo, *k, kINXNTR) + n * (p - 1);
  }
}

void ELEMNAME(WORKAREA *work, TPOTYPE *tpo, const int32_t *k, const double *values,
              const int32_t *marks, const int32_t *top, int32_t *blk, int32_t *length,
              int32_t *status) {
  *length = 0;
  const int32_t member_form = 0;
  const int32_t strict = 0;
  int32_t p = 0;
  // Column 0 asks for the tuple position, so p is a position in NDRVEL for a derived set and an
  // entry of the member names for a primitive one.
  ATTPOS(work, tpo, &member_form, k, &strict, values, marks, top, &p);
  if (p < 1) {
    *status = kElemNameNoMember;
    return;
  }
  std::string text;
  const int32_t d = setDimension(work, tpo, *k);
  if (d < 1) {
    text = nameTableEntry(work, tpo, tpo->MEMBNAMES, p);
  } else {
    for (int32_t j = 1; j <= d; ++j) {
      if (j > 1) text += "   ";
      text += primitiveMemberName(work, tpo, setParent(work, tpo, *k, j),
                                  blockIntAt(work, tpo, tpo->NDRVEL, int64_t{p} + j - 1));
    }
  }
  const auto n = static_cast<int32_t>(text.size());
  // The extra character holds the NUL. The block's address is taken after this call, because *blk
  // may be a new block.
  if (setBlock(work, tpo, kTypeChar, n + 1, blk) != kBlkGranted) {
    *status = kElemNameNoMemory;
    return;
  }
  std::memcpy(blkBytes(work, tpo, *blk), text.c_str(), text.size() + 1);
  *length = n;
  *status = 0;
}

int32_t rowAttributeShape(const WORKAREA *work, const TPOTYPE *tpo, int32_t r, int32_t *sets,
                          int32_t capacity) {
  for (int32_t i = 1; i <= tpo->NROWS; ++i) {
    if (blockIntAt(work, tpo, tpo->ROWIBLK[kRowNameNo], i) != r) continue;
    const int32_t t = blockIntAt(work, tpo, tpo->ROWIBLK[kRowTuple], i);
    if (t < 1) return 0;
    // Clamping to the capacity keeps the copy within the caller's array, and the clamped value is
    // also what is returned.
    const int32_t d = std::clamp(blockIntAt(work, tpo, tpo->ROWTUPBLK, t), 0, capacity);
    for (int32_t c = 1; c <= d && sets != nullptr; ++c) {
      sets[c - 1] = blockIntAt(work, tpo, tpo->ROWTUPBLK, t + c);
    }
    return d;
  }
  return 0;
}

void ROWPOS(const WORKAREA *work, TPOTYPE *tpo, const int32_t *r, const int32_t *d,
            const int32_t *sets, const double *values, const int32_t *top, int32_t *row) {
  const int32_t rows = tpo->NROWS;
  const int32_t first = *top - *d;
  // Counting tries rather than watching the cursor visits each row at most once and ends at once
  // when there are no rows.
  for (int32_t tries = 0; tries < rows; ++tries) {
    // With 5 rows, a cursor of 2 moves to 3, while 5, 0 or a negative value moves to 1.
    tpo->ROWCURSOR = tpo->ROWCURSOR >= rows || tpo->ROWCURSOR < 0 ? 1 : tpo->ROWCURSOR + 1;
    const int32_t i = tpo->ROWCURSOR;
    if (blockIntAt(work, tpo, tpo->ROWIBLK[kRowNameNo], i) != *r) continue;
    if (*d < 1) {
      *row = i;
      return;
    }
    // The row's index tuple: its length n, n index sets, then n member numbers.
    const int32_t t = blockIntAt(work, tpo, tpo->ROWIBLK[kRowTuple], i);
    // The length must agree before the tuple is compared, as the offset of the member numbers
    // depends on it.
    if (t < 1 || blockIntAt(work, tpo, tpo->ROWTUPBLK, t) != *d) continue;
    bool equal = true;
    for (int32_t c = 1; c <= *d && equal; ++c) {
      // With d = 2 and the tuple at 10, the sets are at 11 and 12 and the member numbers at 13 and
      // 14.
      equal = blockIntAt(work, tpo, tpo->ROWTUPBLK, t + c) == sets[c - 1] &&
              blockIntAt(work, tpo, tpo->ROWTUPBLK, t + *d + c) ==
                  wholeSubscript(std::trunc(values[first + c - 1]));
    }
    if (equal) {
      *row = i;
      return;
    }
  }
  *row = 0;
}

void PACKI2D(const TPOTYPE *, const int32_t *words, double *value) {
  static_assert(sizeof(double) == 2 * sizeof(int32_t), "a double takes two words");
  // Copying bytes needs no double alignment of the words and keeps every bit pattern.
  std::memcpy(value, words, sizeof(double));
}

void UNPKD2I(const TPOTYPE *, const double *value, int32_t *words) {
  std::memcpy(words, value, sizeof(double));
}
