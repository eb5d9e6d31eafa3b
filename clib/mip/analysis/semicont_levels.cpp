// The semi-continuous levels of the integer positions (see semicont_levels.h).
#include "mip/analysis/semicont_levels.h"

#include <cmath>
#include <new>
#include <vector>

#include "mip/context/bnb_context.h"
#include "model/solver_model.h"

namespace {

constexpr int kOutOfMemory = 2001;
constexpr double kLevelTop = 2147483645.0;  // a threshold beyond it leaves the column at 0

// The least integer at or above threshold s, within tolerance tol; 0 when it restricts nothing.
int level_of(double s, double tol) {
  // The negated test also sends a NaN threshold to 0.
  if (!(s > 0)) return 0;
  // Taking tol off first keeps rounding noise from costing a whole unit: with tol 1e-6, a
  // threshold of 3.0000001 gives 3, while 2.5 still gives 3.
  const double level = std::ceil(s - tol);
  if (level <= 1) return 0;
  // Clamping before the cast keeps the conversion within int range.
  return level >= kLevelTop ? static_cast<int>(kLevelTop) : static_cast<int>(level);
}

}  // namespace

int bandb_fill_semicont_levels(MipBnbContext *ctx) {
  BbIpData &ip = ctx->ipdata;
  const SolverModel *model = ctx->model;
  ip.int_min_level.clear();
  if (!model || model->num_semicont <= 0 || ip.int_col_count <= 0) return 0;
  const double tol = ctx->settings.inttol;
  for (int k = 0; k < model->num_semicont; ++k) {
    const int j = model->semicont_cols[k];
    const int p = j >= 0 && j < ctx->lpdata.col_count ? bnb_int_index(ctx, j) : -1;
    const int level = level_of(model->semicont_lower[k], tol);
    if (p < 0 || level == 0) continue;
    try {
      // The array is allocated only at the first level above 1 and is sized like int_lower, so
      // position p indexes both.
      if (ip.int_min_level.empty()) ip.int_min_level.assign(ip.int_lower.size(), 0);
    } catch (const std::bad_alloc &) {
      return kOutOfMemory;
    }
    ip.int_min_level[p] = level;
  }
  return 0;
}

int bandb_semicont_level(const MipBnbContext *ctx, int p) {
  const std::vector<int> &level = ctx->ipdata.int_min_level;
  // The size test makes an empty array read as no level, and a lower bound other than 0 switches
  // the level off.
  return p < static_cast<int>(level.size()) && ctx->ipdata.int_lower[p] == 0 ? level[p] : 0;
}

void bandb_apply_semicont_level(const MipBnbContext *ctx, int p, bool lower_moved, bool upper_moved,
                                int *lower, int *upper) {
  bandb_apply_level(bandb_semicont_level(ctx, p), lower_moved, upper_moved, lower, upper);
}

void bandb_apply_level(int level, bool lower_moved, bool upper_moved, int *lower, int *upper) {
  if (level == 0) return;
  // With level 3, a moved lower bound takes [1, 5] to [3, 5] and a moved upper bound takes [0, 2]
  // to [0, 0]. If both moved, [1, 2] becomes [3, 0], a crossed range holding no value.
  if (lower_moved && *lower > 0 && *lower < level) *lower = level;
  if (upper_moved && *upper > 0 && *upper < level) *upper = 0;
}
