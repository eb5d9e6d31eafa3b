// The forward walk of the LP records: fixed, eliminated and merged-away columns have no place in
// the reduced model; a merged column takes the sum of its parts and an appended slack column the
// slack of its row.
#include "presolve/lp_start_point.h"

#include <algorithm>

#include "presolve/presolve_stack.h"

int genpre_map_start_point(const PresolveStack *stack, double *reduced_x, const double *x,
                           const double *s, int32_t *positions, int capacity, double *full,
                           int *records) {
  const int n = stack->orig_ncols;
  std::copy(x, x + n, full);
  std::fill(full + n, full + n + stack->appended_count, 0.0);
  *records = 0;
  const int32_t *ints = stack->int_items;
  bool readable = true;
  int count = 0;
  for (int top = stack->int_top; top > 0;) {
    int ni = 0, nd = 0;
    if (!presolve_lp_record_size(ints, top, &ni, &nd)) {
      readable = false;
      break;
    }
    if (count < capacity) positions[count] = top;
    ++count;
    top -= ni;
  }
  *records = count;
  if (!readable || count > capacity) return 0;
  bool mapped = false;
  int g = 0;
  for (int k = count - 1; k >= 0; --k) {
    const int top = positions[k];
    int ni = 0, nd = 0;
    presolve_lp_record_size(ints, top, &ni, &nd);
    const int32_t *rec = ints + top - ni;
    switch (ints[top - 1]) {
      case kRecColumnMap: {
        const int reduced = ints[top - 2];
        for (int c = 0; c < reduced; ++c)
          if (rec[c] >= 0) reduced_x[c] = full[rec[c]];
        mapped = true;
        break;
      }
      case kRecParallelColumn:
        full[ints[top - 2]] += stack->double_items[g + 5] * full[ints[top - 3]];
        break;
      case kRecSlackAdded: {
        const double slack = s[ints[top - 3]];
        full[ints[top - 2]] = ints[top - 4] >= 0 ? slack : -slack;
        break;
      }
      default:
        break;
    }
    g += nd;
  }
  if (!mapped) std::copy(full, full + n, reduced_x);
  return 1;
}
