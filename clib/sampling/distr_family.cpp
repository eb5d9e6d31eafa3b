// The family's Stirling ln Γ, ZKinitializeCdfArray and the two-sided cumulative table of the
// discrete members (built by walking neighbouring mass ratios from the mode outward).
#include "sampling/distr_family.h"

#include <cmath>

#include "core/error_path.h"

namespace {

// Bounds the normalisation passes of a table build: each pass cuts its tails at an absolute
// 1e-15 and so normally settles in two; should the sum keep missing the window, the last pass
// divides by the sum instead of looping on.
constexpr int kMaxTablePasses = 20;
constexpr double kSumLow = 0.999999999999999;
constexpr double kSumHigh = 1.000000000000001;

int slot_of(double value) {
  return static_cast<int>(value);
}

// Walks down from the start value; returns the value reached (`lowest`) with its weights stored
// in the slots below `top`, or -1 when the walk ends in slot `first` (the array is too small).
int walk_down(double *array, const DistrTableLayout &layout, int top, double weight) {
  int slot = top;
  int j = layout.start;
  const int smallest_fitting = layout.start - top + layout.first;
  while (j > 0 && j > smallest_fitting) {
    weight *= layout.down(layout.params, j);
    array[--slot] = weight;
    --j;
    if (weight <= kDistrLimitDensity) break;
  }
  if (slot == layout.first) return -1;
  return j;
}

// One pass of the build from the start weight; answers 0 with the weights in place and their
// sum, or 2350.
int build_pass(double *array, const DistrTableLayout &layout, double start_weight, double *sum) {
  const int top = slot_of(array[kCdfSlotCapacity]) - 1;
  array[top] = start_weight;
  const int lowest = walk_down(array, layout, top, start_weight);
  if (lowest < 0) return ZKERR_ARRAY_OUT_OF_BOUNDS;
  const int count_down = layout.start - lowest;
  for (int i = 0; i <= count_down; ++i) array[layout.first + i] = array[top - count_down + i];
  int slot = layout.first + count_down;
  double weight = start_weight;
  int j = layout.start;
  while (j < layout.support_top) {
    if (slot + 1 >= top) return ZKERR_ARRAY_OUT_OF_BOUNDS;
    weight *= layout.up(layout.params, j);
    array[++slot] = weight;
    ++j;
    if (weight <= kDistrLimitDensity) break;
  }
  array[kCdfSlotLowest] = lowest;
  array[kCdfSlotHighest] = j;
  double total = 0.0;
  for (int s = layout.first; s <= slot; ++s) total += array[s];
  *sum = total;
  return 0;
}

void accumulate(double *array, int first, int last, double divisor) {
  double running = 0.0;
  for (int s = first; s <= last; ++s) {
    running += array[s] / divisor;
    array[s] = running;
  }
}

// Capacity check of the readers: the table must lie inside the array.
bool table_fits(const double *array) {
  const double last = array[kCdfSlotFirst] + array[kCdfSlotHighest] - array[kCdfSlotLowest];
  return last < array[kCdfSlotCapacity];
}

}  // namespace

double distr_log_gamma(double z) {
  // The shift below would never end for -inf or a huge negative z.
  if (!(z > 0)) return z == 0 ? HUGE_VAL : std::nan("");
  double product = 1.0;
  while (z < 7.0) {
    product *= z;
    z += 1.0;
  }
  const double w = 1.0 / (z * z);
  return (z - 0.5) * std::log(z) + 0.918938533204673 - z - std::log(product) +
         (((-0.000595238095238 * w + 0.000793650793651) * w - 0.002777777777778) * w +
          0.083333333333333) /
             z;
}

extern "C" ZK_API int ZKinitializeCdfArray(double *array, int size) {
  return zk_boundary([&] {
    if (!array) return ZKERR_NULL_POINTER;
    if (size < kCdfMinimumSize) return ZKERR_ARRAY_OUT_OF_BOUNDS;
    array[kCdfSlotCapacity] = size;
    array[kCdfSlotCode] = 0;
    return 0;
  });
}

void distr_table_mark_empty(double *array, int first) {
  array[kCdfSlotCode] = 0;
  const int capacity = slot_of(array[kCdfSlotCapacity]);
  for (int s = kCdfSlotParams; s < first && s < capacity; ++s) array[s] = 0;
}

bool distr_table_matches(const double *array, int code, const double *params, int num_params) {
  if (array[kCdfSlotCode] != code) return false;
  for (int i = 0; i < num_params; ++i)
    if (array[kCdfSlotParams + i] != params[i]) return false;
  return true;
}

int distr_build_table(double *array, const DistrTableLayout &layout) {
  // An array ending at or before `first` has no slot for the start weight's run (nor, for
  // the larger `first`, for all parameters). A NaN capacity is refused as well.
  if (!(array[kCdfSlotCapacity] > layout.first)) {
    distr_table_mark_empty(array, layout.first);
    return ZKERR_ARRAY_OUT_OF_BOUNDS;
  }
  array[kCdfSlotCode] = layout.code;
  for (int i = 0; i < layout.num_params; ++i) array[kCdfSlotParams + i] = layout.params[i];
  array[kCdfSlotFirst] = layout.first;
  double start_weight = 1.0;
  for (int pass = 1;; ++pass) {
    double sum = 0.0;
    if (build_pass(array, layout, start_weight, &sum) != 0) {
      distr_table_mark_empty(array, layout.first);
      return ZKERR_ARRAY_OUT_OF_BOUNDS;
    }
    const int last = layout.first + slot_of(array[kCdfSlotHighest] - array[kCdfSlotLowest]);
    if (sum >= kSumLow && sum <= kSumHigh) {
      accumulate(array, layout.first, last, 1.0);
      return 0;
    }
    if (pass == kMaxTablePasses || !(sum > 0.0)) {
      accumulate(array, layout.first, last, sum > 0.0 ? sum : 1.0);
      return 0;
    }
    start_weight /= sum;
  }
}

int distr_table_prepare(double *array, const DistrTableLayout &layout) {
  if (!(array[kCdfSlotCapacity] >= kCdfMinimumSize)) return ZKERR_ARRAY_OUT_OF_BOUNDS;
  if (distr_table_matches(array, layout.code, layout.params, layout.num_params)) return 0;
  return distr_build_table(array, layout);
}

std::vector<double> distr_scratch_table() {
  std::vector<double> table(kDistrScratchSlots, 0.0);
  table[kCdfSlotCapacity] = kDistrScratchSlots;
  return table;
}

int distr_table_pdf(const double *array, int k, double *result) {
  if (!table_fits(array)) return ZKERR_ARRAY_OUT_OF_BOUNDS;
  const int lowest = slot_of(array[kCdfSlotLowest]);
  const int highest = slot_of(array[kCdfSlotHighest]);
  if (k < lowest || k > highest) {
    *result = 0.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  const int slot = slot_of(array[kCdfSlotFirst]) + (k - lowest);
  *result = k == lowest ? array[slot] : array[slot] - array[slot - 1];
  return 0;
}

int distr_table_cdf(const double *array, int k, double *result) {
  if (!table_fits(array)) return ZKERR_ARRAY_OUT_OF_BOUNDS;
  const int lowest = slot_of(array[kCdfSlotLowest]);
  const int highest = slot_of(array[kCdfSlotHighest]);
  if (k < lowest) {
    *result = 0.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  if (k > highest) {
    *result = 1.0;
    return ZKERR_DIST_VALUE_TRUNCATED;
  }
  *result = array[slot_of(array[kCdfSlotFirst]) + (k - lowest)];
  return 0;
}

int distr_table_inverse(const double *array, double p, int *result) {
  if (!table_fits(array)) return ZKERR_ARRAY_OUT_OF_BOUNDS;
  const int lowest = slot_of(array[kCdfSlotLowest]);
  const int first = slot_of(array[kCdfSlotFirst]);
  const int last = first + slot_of(array[kCdfSlotHighest]) - lowest;
  if (p == 0.0 || p <= array[first]) {
    *result = lowest;
    return 0;
  }
  if (p > array[last]) {
    *result = lowest + (last - first);
    return 0;
  }
  // The smallest slot whose entry reaches p: entries are non-decreasing, array[first] < p and
  // array[last] >= p.
  int lo = first + 1;
  int hi = last;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (p > array[mid])
      lo = mid + 1;
    else
      hi = mid;
  }
  *result = lowest + (lo - first);
  return 0;
}
