// Rounding of integer bounds to the values a multiple rule allows (see int_multiple_rule.h).
#include "mip/analysis/int_multiple_rule.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "mip/context/bnb_context.h"
#include "mipdata/bb_records.h"

namespace {

// The allowed values of a * x divisible by d are the multiples of d / gcd(a, d): the next one is
// found in one step, where stepping by one could take up to d steps.
int64_t allowed_step(int a, int d) {
  return d / std::gcd(a, d);
}

int64_t floor_div(int64_t v, int64_t s) {
  return v >= 0 ? v / s : -((-v + s - 1) / s);
}

}  // namespace

void bandb_round_int_bounds_to_multiple(const MipBnbContext *, int, int a, int d, int *lower,
                                        int *upper, int lower_limit, int upper_limit) {
  if (a <= 0 || d <= 0) return;
  const int64_t cap = kIntUpperInfinite / a;
  const int64_t s = allowed_step(a, d);
  if (lower && *lower > kIntLowerInfinite && *lower < cap && *lower <= upper_limit) {
    const int64_t next = -floor_div(-int64_t{*lower}, s) * s;
    *lower = static_cast<int>(std::min({next, int64_t{upper_limit} + 1, cap}));
  }
  if (upper && *upper < kIntUpperInfinite && *upper < cap && *upper >= lower_limit) {
    const int64_t prev = floor_div(*upper, s) * s;
    *upper =
        static_cast<int>(std::max({prev, int64_t{lower_limit} - 1, int64_t{kIntMinusInfinity}}));
  }
}

void bandb_round_column_to_multiple(const MipBnbContext *ctx, int j, int a, int d, int *lower,
                                    int *upper) {
  const int p = bnb_int_index(ctx, j);
  if (p < 0) return;
  bandb_round_int_bounds_to_multiple(ctx, j, a, d, lower, upper, ctx->ipdata.int_lower[p],
                                     ctx->ipdata.int_upper[p]);
}
