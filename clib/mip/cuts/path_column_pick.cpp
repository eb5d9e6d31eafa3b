// The path worker's column choice.
#include "mip/cuts/path_column_pick.h"

#include <algorithm>
#include <cmath>

#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/aggregated_row_cuts.h"
#include "mip/propagation/column_implied_bounds.h"

namespace {

// A column with a value of at least this counts as off its bound in the length rule.
constexpr double kPickValueFloor = 1e-6;
// How much longer (shorter) a heavier (any) column than the best may be.
constexpr int kPickLengthSlack = 5;

struct Best {
  int at = -1;
  bool must_go = false;
  int length = 0;
  double f = 0;  // weight of the best j or slack entry
  double g = 0;  // weight of the best ~j entry
};

}  // namespace

int divbandb_pick_path_column(const MipBnbContext *ctx, const SeparationWorkspace *ws,
                              const double *slacks, const AggregatedRow &row, const int *pos,
                              const int *list, int from, int to, int slack_pos, double s,
                              double eps) {
  const int n = ctx->lpdata.col_count;
  Best best;
  best.length = n;
  for (int p = from; p < to; ++p) {
    const int entry = list[p];
    const bool must_go = entry < 0;
    const int j = must_go ? ~entry : entry;
    if (j >= n) {
      const double weight = slacks ? std::fabs(slacks[j - n]) : 0.0;
      if (slack_pos < 0 || !(std::fabs(row.coefs[slack_pos]) > s)) continue;
      if (best.at >= 0 && (best.must_go || !(weight > best.f) || best.length > 1)) continue;
      best = {p, false, 1, weight, best.g};
      continue;
    }
    const int k = pos[j];
    const int length = bandb_column_length(ctx, j);
    if (k < 0) continue;
    const double value = ws->col_values[j];
    const double weight = std::fabs(value) * std::fabs(row.coefs[k]);
    if (must_go) {
      if (length <= 1) continue;
      const bool take = best.at < 0 || !best.must_go || weight > best.g + s ||
                        (std::fabs(weight - best.g) <= s && length < best.length);
      if (take) best = {p, true, length, best.f, weight};
      continue;
    }
    if (length < 2 || (best.at >= 0 && best.must_go)) continue;
    const bool take =
        best.at < 0 || (best.f < eps && (value > eps || (value < eps && length <= best.length))) ||
        (weight > best.f && length <= best.length + kPickLengthSlack) ||
        (best.f >= eps && value >= kPickValueFloor && length < best.length - kPickLengthSlack);
    if (take) best = {p, false, length, std::max(best.f, weight), best.g};
  }
  return best.at;
}
