// The plant-location cuts: the facility and the unit entries of the row, the pairs whose
// literals exceed 1 at the point, the proof of each pair by the row's least activity and the
// two-entry cut of each proved pair.
#include "mip/cuts/plant_location_cuts.h"

#include <cmath>
#include <utility>

#include "mip/context/bnb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/binrow_clique_cuts.h"
#include "mip/cuts/clique_growth.h"
#include "mipdata/bb_records.h"
#include "model/solver_model.h"

namespace {

// The row in its <= reading: entry k has the coefficient sign * coefs[k].
struct PlantRow {
  int n;
  const int *cols;
  const double *coefs;
  double sign;
  double rhs;
};

double signed_coef(const PlantRow &row, int k) {
  return row.sign * row.coefs[k];
}

double literal_value(const PlantRow &row, int k, const double *x) {
  const double v = x[row.cols[k]];
  return signed_coef(row, k) > 0 ? v : 1 - v;
}

// The single entry whose coefficient is not +-1, or -1 when there is none or more than one.
int find_facility(const PlantRow &row) {
  int f = -1;
  for (int k = 0; k < row.n; ++k) {
    if (std::fabs(row.coefs[k]) == 1) continue;
    if (f >= 0) return -1;
    f = k;
  }
  return f;
}

// The largest literal value among the unit entries, -1 when there is none.
double best_unit_literal(const PlantRow &row, int f, const double *x) {
  double best = -1;
  for (int k = 0; k < row.n; ++k)
    if (k != f && literal_value(row, k, x) > best) best = literal_value(row, k, x);
  return best;
}

// The least activity of the row over the working model's bounds; +-inf when a bound it needs is
// infinite (no pair is proved then).
double least_activity(const MipBnbContext *ctx, const PlantRow &row) {
  double sum = 0;
  for (int k = 0; k < row.n; ++k) {
    const int j = row.cols[k];
    const double a = signed_coef(row, k);
    const double bound = a > 0 ? ctx->model->lower[j] : ctx->model->upper[j];
    if (a == 0) continue;
    if (bound <= -kActivityInfinity || bound >= kActivityInfinity) return -INFINITY;
    sum += a * bound;
  }
  return sum;
}

// Both literals at 1 raise the least activity by |a| each (a binary's literal at 1 is the
// bound its coefficient does not take in the least activity); the pair conflicts when that
// exceeds the right-hand side beyond the rounding tolerance.
bool pair_is_proved(const MipBnbContext *ctx, const PlantRow &row, double least, int j, int f) {
  if (!cutgen_clique_is_binary(ctx, row.cols[j]) || !cutgen_clique_is_binary(ctx, row.cols[f]))
    return false;
  const double raised = least + std::fabs(row.coefs[j]) + std::fabs(row.coefs[f]);
  return raised - row.rhs > ctx->cuts.bound_round_tol * (1 + std::fabs(row.rhs));
}

bool both_used(const MipBnbContext *ctx, int a, int b) {
  const auto &flags = ctx->lpdata.col_flags;
  if (flags.empty()) return false;
  return (flags[a] & kColBinRowCliqueUsed) && (flags[b] & kColBinRowCliqueUsed);
}

// The cut over the literals of entries j and f, columns in ascending order.
int offer_pair_cut(MipBnbContext *ctx, const PlantRow &row, int j, int f, int max_cuts,
                   int *cut_count) {
  double rhs = 1;
  double cj = 1, cf = 1;
  if (signed_coef(row, j) < 0) cj = -1, rhs -= 1;
  if (signed_coef(row, f) < 0) cf = -1, rhs -= 1;
  int cols[2] = {row.cols[j], row.cols[f]};
  double coefs[2] = {cj, cf};
  if (cols[0] > cols[1]) {
    std::swap(cols[0], cols[1]);
    std::swap(coefs[0], coefs[1]);
  }
  return divbandb_add_cut(ctx, max_cuts, 1, ctx->settings.zero_tol, rhs, 2, cols, coefs, cut_count,
                          0, nullptr, 0, "PLANLOC");
}

}  // namespace

int divbandb_plant_location_cuts(MipBnbContext *ctx, int max_cuts, int n, const int *cols,
                                 const double *coefs, double rhs, const double *x, int *cut_count,
                                 double tol, int direction) {
  const double sign = direction < 0 ? -1.0 : 1.0;
  const PlantRow row{n, cols, coefs, sign, sign * rhs};
  const int f = find_facility(row);
  if (f < 0) return 0;
  const double facility = literal_value(row, f, x);
  const double best = best_unit_literal(row, f, x);
  const double t = tol + 1;
  if (best < 0 || !(best + facility > t)) return 0;
  const double least = least_activity(ctx, row);
  bool stored = false;
  for (int k = 0; k < n; ++k) {
    if (k == f || both_used(ctx, cols[k], cols[f])) continue;
    if (!(literal_value(row, k, x) + facility > t)) continue;
    if (!pair_is_proved(ctx, row, least, k, f)) continue;
    const int rc = offer_pair_cut(ctx, row, k, f, max_cuts, cut_count);
    if (rc != 1) return rc;
    stored = true;
  }
  return stored ? 1 : 0;
}
