// Slack elimination: a slack s = b - a x is replaced by b - a x wherever dropping its term could
// cut off a point, which keeps the cut valid whatever the slack's value.
#include "mip/cuts/cut_slack_elimination.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/context/cut_arith.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/cut_strengthen.h"
#include "model/cut_pool.h"

namespace {

// Bounds at or beyond this size are infinite.
constexpr double kCutInfinity = 1e28;
constexpr double kDoubleEpsilon = DBL_EPSILON;
// Rounding of a rewritten cut, relative to its right-hand side, that is left to the tolerances.
constexpr double kNegligibleRounding = 1e-9;

// The largest size a column takes within its finite bounds; 0 for an infinite range, whose
// share of the rounding no bound can state.
double column_reach(const SeparationWorkspace *ws, int j) {
  const double lo = std::fabs(ws->lower[j]), up = std::fabs(ws->upper[j]);
  if (!(lo < kCutInfinity) || !(up < kCutInfinity)) return 0;
  return std::max(lo, up);
}

// The structural part of the cut as a dense vector over the listed columns. Beside the sums it
// adds up the size of every term that went into them: the substituted rows' right-hand sides
// can be far larger than the cut (1e10 in rows whose multiples cancel to a cut of 1e4), and
// their rounding then moves the cut by more than the relaxation's tolerance.
struct DenseCut {
  int *list;  // columns present, in order of arrival
  int count;
  double *dense;  // coefficient per column, meaningful where marked
  int *marks;     // ws->col_scratch: 1 for a listed column
  double rhs;
  const SeparationWorkspace *ws;
  double term_size = 0;  // sum of |terms| of the right-hand side and |a_j| times column reach
  int sums = 1;          // rows summed into the cut, the cut itself counted

  void add(int j, double value) {
    if (!marks[j]) {
      marks[j] = 1;
      dense[j] = 0;
      list[count++] = j;
    }
    dense[j] += value;
    term_size += std::fabs(value) * column_reach(ws, j);
  }
  void add_to_rhs(double value) {
    rhs += value;
    term_size += std::fabs(value);
  }
  double dropped = 0;  // the largest size the terms dropped as zeros take within their bounds

  // A bound on how far the rounding of the sums can have moved the cut at any point of the
  // columns' bounds: each sum of k terms is off by at most k units in the last place of the
  // sum of their sizes. A cut that took in no row was not summed at all.
  double rounding() const {
    return dropped + (sums > 1 ? 2.0 * (sums + 1) * kDoubleEpsilon * term_size : 0);
  }
};

// Moves the slack entries behind the structural ones; returns the structural count.
int partition_slacks(int n, int nnz, int *cols, double *coefs) {
  int end = nnz;
  for (int k = 0; k < end;) {
    if (cols[k] < n) {
      ++k;
      continue;
    }
    --end;
    std::swap(cols[k], cols[end]);
    std::swap(coefs[k], coefs[end]);
  }
  return end;
}

// The sign the raw slack of row r (model rows first, then pool cuts) keeps: 1 never negative, -1
// never positive, 0 always 0, kSlackFree any sign.
constexpr int kSlackFree = 2;

int slack_sense_code(MipBnbContext *ctx, int r) {
  const int m = ctx->lpdata.row_count;
  if (r < m) {
    const int sense = ctx->lpdata.row_sense[r];
    if (sense == kSenseLess || sense == kSenseGreater) return sense;
    return sense == kSenseEqual ? 0 : kSlackFree;
  }
  const int k = r - m;
  char sense = 0;
  cutpool_get_senses(ctx->model, 1, &k, &sense);
  if (sense == 'G') return -1;
  if (sense == 'L') return 1;
  return 0;
}

// A slack term may be dropped when it can only lower (<= cut) or raise (>= cut) the left-hand
// side; an equation's slack is 0 and always goes. An equation cut keeps no slack of an
// inequality, nor does any cut keep the slack of a free row.
bool slack_droppable(int cut_sense, int row_code, double c) {
  if (row_code == 0) return true;
  if (row_code == kSlackFree || cut_sense == 0) return false;
  return cut_sense * row_code * c >= 0;
}

bool fixed_column(const SeparationWorkspace *ws, int j) {
  return ws->lower[j] == ws->upper[j];
}

void substitute_model_row(const MipBnbContext *ctx, const SeparationWorkspace *ws, int i, double d,
                          DenseCut *cut) {
  const SparseMatrix *rm = ctx->lpdata.row_matrix;
  ++cut->sums;
  cut->add_to_rhs(d * ws->row_rhs[i]);
  for (int p = rm->start[i]; p < rm->start[i + 1]; ++p) {
    const int j = lmatrix_plain_index(rm->index[p]);
    if (!fixed_column(ws, j)) cut->add(j, d * rm->value[p]);
  }
}

void substitute_pool_cut(MipBnbContext *ctx, const SeparationWorkspace *ws, int k, double d,
                         DenseCut *cut) {
  int length = 0;
  int *columns = nullptr;
  double *values = nullptr;
  double b = 0;
  cutpool_get_cut(ctx->model, k, nullptr, nullptr, nullptr, &length, &columns, &values, &b);
  ++cut->sums;
  cut->add_to_rhs(d * b);
  for (int p = 0; p < length; ++p) {
    const int j = columns[p];
    if (!fixed_column(ws, j))
      cut->add(j, d * values[p]);
    else if (ws->lower[j] != 0)
      cut->add_to_rhs(-d * values[p] * ws->lower[j]);
  }
}

// Gathers the listed columns, sorted, with their coefficients above zero_tol; restores marks.
int gather_cut(const MipBnbContext *ctx, DenseCut *cut, int *cols, double *coefs) {
  std::qsort(cut->list, cut->count, sizeof(int), divbandb_cmp_literal_index);
  int out = 0;
  for (int p = 0; p < cut->count; ++p) {
    const int j = cut->list[p];
    cut->marks[j] = 0;
    if (!(std::fabs(cut->dense[j]) > ctx->settings.zero_tol)) {
      cut->dropped += std::fabs(cut->dense[j]) * column_reach(cut->ws, j);
      continue;
    }
    cols[out] = j;
    coefs[out++] = cut->dense[j];
  }
  return out;
}

// The rewritten cut's right-hand side, moved by the rounding of its sums and the terms dropped
// as zeros to the side where the cut only weakens. A bound within kNegligibleRounding of the
// right-hand side is left to the tolerances every cut is held to: moving a cut of integral
// coefficients and sides off its integer would cost it its rounding. An equation cut cannot be
// moved: it is given up.
bool loosen_by_rounding(const DenseCut &cut, int sense, double *rhs) {
  const double slack = cut.rounding();
  *rhs = cut.rhs;
  if (slack <= kNegligibleRounding * std::max(1.0, std::fabs(cut.rhs))) return true;
  if (sense == 0) return false;
  *rhs += sense > 0 ? slack : -slack;
  return true;
}

}  // namespace

int divbandb_cut_eliminate_slacks(MipBnbContext *ctx, SeparationWorkspace *ws, double *rhs,
                                  int *nnz, int *cols, double *coefs, int *positions, double *dense,
                                  int sense, const double *x) {
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  int pool_count = 0;
  cutpool_get_status(ctx->model, &pool_count, nullptr);
  const int structural = partition_slacks(n, *nnz, cols, coefs);
  DenseCut cut{positions, 0, dense, ws->col_scratch, *rhs, ws};
  cut.term_size = std::fabs(*rhs);
  for (int k = 0; k < structural; ++k) cut.add(cols[k], coefs[k]);
  for (int k = structural; k < *nnz; ++k) {
    const int r = cols[k] - n;
    const bool model_row = r < m;
    if (!model_row && r - m >= pool_count) {
      gather_cut(ctx, &cut, cols, coefs);
      *nnz = 0;
      return 0;
    }
    if (slack_droppable(sense, slack_sense_code(ctx, r), coefs[k])) continue;
    if (model_row)
      substitute_model_row(ctx, ws, r, -coefs[k], &cut);
    else
      substitute_pool_cut(ctx, ws, r - m, -coefs[k], &cut);
  }
  *nnz = gather_cut(ctx, &cut, cols, coefs);
  if (!loosen_by_rounding(cut, sense, rhs)) {
    *nnz = 0;
    return 0;
  }
  cutgen_strengthen_cut(*nnz, coefs, x, nullptr, nullptr, rhs, cols, sense, ctx->cuts.cut_small_tol,
                        nullptr, ctx, ws, 0);
  return 1;
}
