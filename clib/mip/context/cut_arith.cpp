// Comparators, combination rounding, greatest common divisors and the key sort of the cut code.
#include "mip/context/cut_arith.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// The combination routines give up (return their value unchanged) rather than run long.
constexpr double kMaxBigSteps = 10000;
// divbandb_real_gcd also gives up above this size, so the values it casts to int stay below 2^31
// under a small tolerance.
constexpr double kMaxSmallSteps = 1e8;

// Compares rather than subtracts, so int32 extremes cannot overflow. A NaN is neither below nor
// above anything and therefore ties with every value.
template <typename T>
int order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

template <typename Record>
const Record &as(const void *p) {
  return *static_cast<const Record *>(p);
}

// The complement ~v maps -1 to column 0 and -4 to column 3; unlike a negation it gives column 0 a
// complement of its own and cannot overflow.
int column_of_literal(int32_t v) {
  return v >= 0 ? v : ~v;
}

// Arguments the combination routines cannot round: a negative value or step, or a NaN.
bool is_unroundable(double a, double b, double c) {
  // Written as negated tests because each comparison with a NaN is false, so !(c >= 0) catches it
  // where c < 0 would not.
  return !(c >= 0) || !(a >= 0) || !(b >= 0);
}

// The whole number of `small` steps in e, not below 0 (e is at most 1e8 here).
double whole_steps(double e) {
  // The floor at 0 matters in divbandb_combo_ceil, whose last multiple of the larger step may
  // already exceed c and make e negative.
  return std::max(0.0, std::trunc(e));
}

// Moves the entry at start down until no child has a larger key, which makes [start, end) a
// max-heap below it. Both subtrees of start must already be heaps. Only index is permuted; key
// stays as it is.
void sift_down(int *index, const double *key, int start, int end) {
  int parent = start;
  for (int child = 2 * parent + 1; child < end; child = 2 * parent + 1) {
    if (child + 1 < end && key[index[child + 1]] > key[index[child]]) ++child;
    if (!(key[index[child]] > key[index[parent]])) return;
    std::swap(index[parent], index[child]);
    parent = child;
  }
}

// Both values integral within t (a value just below a whole number counts as that number).
bool both_integral(double big, double small, double t) {
  // Accepts values from t / 2 below a whole number to t above it. With t = 0.01, 2.996 passes as 3
  // and 3.008 passes too, while 2.99 truncates to 2 and fails.
  return small <= std::trunc(small + t / 2) + t && big <= std::trunc(big + t / 2) + t;
}

}  // namespace

int divbandb_cmp_int_asc(const void *a, const void *b) {
  return order(as<int32_t>(a), as<int32_t>(b));
}

int divbandb_cmp_key_asc(const void *a, const void *b) {
  return order(as<CutKeyRecord>(a).key, as<CutKeyRecord>(b).key);
}

int divbandb_cmp_fkey_asc(const void *a, const void *b) {
  return order(as<CutFkeyRecord>(a).key, as<CutFkeyRecord>(b).key);
}

int divbandb_cmp_group_fkey_asc(const void *a, const void *b) {
  const auto &p = as<CutGroupFkeyRecord>(a), &q = as<CutGroupFkeyRecord>(b);
  const int by_group = order(p.group, q.group);
  return by_group ? by_group : order(p.key, q.key);
}

int divbandb_cmp_negative_first_key_asc(const void *a, const void *b) {
  const auto &p = as<CutKeyRecord>(a), &q = as<CutKeyRecord>(b);
  // false orders before true, so the record with the negative index comes first.
  const int by_sign = order(p.index >= 0, q.index >= 0);
  return by_sign ? by_sign : order(p.key, q.key);
}

int divbandb_cmp_key_desc_index_asc(const void *a, const void *b) {
  const auto &p = as<CutKeyRecord>(a), &q = as<CutKeyRecord>(b);
  // The swapped arguments turn the ascending order into a descending one.
  const int by_key = order(q.key, p.key);
  return by_key ? by_key : order(p.index, q.index);
}

int divbandb_cmp_fkey_asc_key_desc(const void *a, const void *b) {
  const auto &p = as<CutFkeyKeyRecord>(a), &q = as<CutFkeyKeyRecord>(b);
  const int by_first = order(p.key1, q.key1);
  return by_first ? by_first : order(q.key2, p.key2);
}

int divbandb_cmp_literal_index(const void *a, const void *b) {
  return order(column_of_literal(as<int32_t>(a)), column_of_literal(as<int32_t>(b)));
}

// Tries each count i of the larger step and fills the rest with smaller steps. For steps 5 and 3
// and c = 11, i = 0 gives 9, i = 1 gives 5 + 6 = 11 and i = 2 gives 10, so the result is 11.
double divbandb_combo_floor(double a, double b, double c) {
  if (is_unroundable(a, b, c)) return c;
  const double big = std::max(a, b), small = std::min(a, b);
  if (big == 0) return c;
  const double q = c / big;
  // Must come before the cast: a huge or infinite quotient does not fit an int.
  if (q > kMaxBigSteps) return c;
  const int k = static_cast<int>(q);
  double best = k * big;
  if (!(small > 0)) return best;
  for (int i = 0; i <= k; ++i) {
    const double e = (c - i * big) / small;
    // e shrinks as i grows, so a give-up happens at i = 0, before other combinations are tried.
    if (e > kMaxSmallSteps) return c;
    best = std::max(best, i * big + whole_steps(e) * small);
  }
  return best;
}

// Rounds the remainder up for each count of the larger step and keeps the smallest result. For
// steps 5 and 3 and c = 7, i = 0 gives 9, i = 1 gives 8 and i = 2 gives 10, so the result is 8.
double divbandb_combo_ceil(double a, double b, double c) {
  if (is_unroundable(a, b, c)) return c;
  // The slack keeps rounding noise in c from costing a whole step: with c = 6 + 1e-10 and steps 5
  // and 3 the result stays 6, slightly below c.
  const double reach = c - (std::fabs(c) + 1) * 1e-10;
  const double big = std::max(a, b), small = std::min(a, b);
  if (big == 0 || c / big > kMaxBigSteps) return c;
  int k = static_cast<int>(c / big);
  double best = k * big;
  // Raising k also extends the loop below to the first multiple of the larger step that reaches c.
  if (reach > best) best = ++k * big;
  if (!(small > 0)) return best;
  for (int i = 0; i <= k; ++i) {
    const double e = (c - i * big) / small;
    if (e > kMaxSmallSteps) return c;
    const double m = whole_steps(e);
    double v = m * small + i * big;
    if (reach > v) v = (m + 1) * small + i * big;
    best = std::min(best, v);
  }
  return best;
}

int64_t divbandb_gcd(int a, int b) {
  // Widened before the absolute value is taken, since |INT_MIN| has no int. The order of a and b
  // does not matter: when p < q the first step just swaps them.
  int64_t p = std::llabs(static_cast<int64_t>(a)), q = std::llabs(static_cast<int64_t>(b));
  while (q != 0) p = std::exchange(q, p % q);
  return p;
}

void divbandb_sort_by_key(int count, int *index, const double *key) {
  if (count < 2) return;
  // Builds the heap from the last parents up to the root, so the subtrees are heaps by the time
  // sift_down needs them.
  for (int start = count / 2; start >= 0; --start) sift_down(index, key, start, count);
  // The largest remaining key goes to the end and leaves the heap, so the array fills from the
  // back in ascending order.
  for (int end = count - 1; end > 0; --end) {
    std::swap(index[0], index[end]);
    sift_down(index, key, 0, end);
  }
}

// Scales both values by ten until they are integral, then divides their integer divisor by the
// scale. 0.75 and 0.5 pass at scale 100 as 75 and 50, whose divisor 25 gives 0.25.
double divbandb_real_gcd(double a, double b, double c) {
  double big = std::max(std::fabs(a), std::fabs(b)), small = std::min(std::fabs(a), std::fabs(b));
  if (std::fabs(big - small) < std::min(1e-10, c)) return big;
  if (small == 0) return 0;
  // Taken once from the unscaled smaller value; the loop scales the values but not t.
  const double t = c * small;
  double scale = 1;
  for (int test = 0; test < 5; ++test) {
    if (big > kMaxSmallSteps) return 0;
    if (both_integral(big, small, t)) {
      // Adding t before truncating turns a value just below a whole number into that number, in
      // line with both_integral.
      const auto whole = [t](double v) { return static_cast<int>(std::trunc(v + t)); };
      return static_cast<double>(divbandb_gcd(whole(big), whole(small))) / scale;
    }
    big *= 10;
    small *= 10;
    scale *= 10;
  }
  return 0;
}
