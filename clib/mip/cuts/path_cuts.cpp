// The flow path pass (see path_cuts.h).
#include "mip/cuts/path_cuts.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/analysis/context_rows.h"
#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/aggregation_cuts.h"
#include "mip/cuts/row_aggregation.h"
#include "mip/propagation/column_implied_bounds.h"
#include "mipdata/bb_records.h"

namespace {

// Feeds rows of ws->special_rows to divbandb_aggregate_path and records which rows a stored cut
// consumed. run() sends a variable-bound row to three_row_path(), which cancels its two columns
// with two partner rows, and other accepted classes to row_start(), which tries the row as <= and
// then as an equation. Both fill p.cols and p.coefs, call walk() and read its result; ws->row_used
// carries consumed rows from one start to the next. False from either one ends the pass, while
// true moves on to the next row.
constexpr int kRowUsedByCut = 1;
constexpr int kPollEvery = 100;
constexpr double kTightFactor = 10;
constexpr int kShortPartner = 50;
constexpr double kInsideMargin = 1e-4;
constexpr double kCoefMin = 1e-5, kCoefMax = 1e8;
constexpr int kColBoundCutUsed = 0x1000;
constexpr int kManyUncovered = 1000, kFewUncovered = 10;
constexpr double kDualZero = 1e-5;
constexpr int kLongRowShare = 20;

struct Pass {
  const PathCutsPass &p;
  MipBnbContext *ctx;
  SeparationWorkspace *ws;
  const double *x, *slacks;
  int n, m;
  int result = 0;

  int room() const { return p.walk.trials.room - *p.cut_limit_used - *p.walk.trials.round_cuts; }
  bool fixed(int j) const { return ws->lower[j] == ws->upper[j]; }
  bool is_binary(int j) const {
    return bnb_int_index(ctx, j) >= 0 && ws->lower[j] == 0 && ws->upper[j] == 1;
  }
  double slack(int r) const { return slacks ? std::fabs(slacks[r]) : 0.0; }
  bool tight(int r) const { return slack(r) < kTightFactor * ctx->cuts.bound_round_tol; }

  // Marks the rows of the worker's list behind the start row (every row without one) used.
  void mark_list(int start) {
    // The worker returns with the marks of its list cleared, so they are set again here. Position
    // 0 is the start row, if there is one, and row_start() marks that itself.
    for (int t = start >= 0 ? 1 : 0; t < *p.walk.n_rows; ++t)
      ws->row_used[p.walk.rows[t]] = kRowUsedByCut;
  }

  // The flags go into a copy of the settings, but rows and n_rows are pointers, so mark_list() can
  // read the list through p.walk afterwards. The worker rewrites p.cols; p.coefs survives for a
  // second walk.
  int walk(int e, int D, int start, double b, int may_substitute, int class27, int flows) {
    PathAggregationCall call = p.walk;
    call.may_substitute = may_substitute;
    call.class27 = class27;
    call.binary_flows = flows;
    return divbandb_aggregate_path(call, e, D, start, p.cols, p.coefs, b, p.work, p.capacity);
  }

  // The partner of the three-row path through column j (signed coefficient a in row r): a
  // tight unused row that takes j out with the right sign, the shortest below 50 entries.
  int partner(int r, int j, double a, int other, double *coef) const {
    const BbLpData &lp = ctx->lpdata;
    const int len = bandb_column_length(ctx, j);
    const int *rows = bandb_column_rows(ctx, j);
    const double *vals = bandb_column_values(ctx, j);
    int best = -1, best_len = 0;
    for (int q = 0; q < len; ++q) {
      const int row = lmatrix_plain_index(rows[q]);
      if (row >= m || row == r || row == other || ws->row_used[row] != 0) continue;
      if (mip_row_class(ctx, row) == kRowVariableBound) continue;
      const int sense = lp.row_sense[row];
      // The multiplier will be -a / vals[q], and it must turn the partner into a <= row: positive
      // for <=, negative for >=. With a = 2, an entry -4 in a <= row gives 0.5, while an entry 4
      // would give -0.5 and is refused. Equations take either sign.
      if (sense == kSenseFree || !(sense == kSenseEqual || sense * a * vals[q] < 0)) continue;
      if (!tight(row)) continue;
      const SparseMatrix *rm = lp.row_matrix;
      const int length = rm->start[row + 1] - rm->start[row];
      if (best < 0 ? length >= kShortPartner : length >= best_len) continue;
      best = row, best_len = length, *coef = vals[q];
    }
    return best;
  }

  // Steps 3 to 8; false when the pass ends.
  bool three_row_path(int r) {
    const BbLpData &lp = ctx->lpdata;
    if (ctx->cuts.cut_node_depth != 0 || lp.row_sense[r] == kSenseEqual || !tight(r)) return true;
    const double M = lp.row_sense[r] == kSenseGreater ? -1 : 1;
    const SparseMatrix *rm = lp.row_matrix;
    if (divbandb_row_outside_block(ctx, ws, r)) return true;
    int y = -1, xc = -1;
    double ay = 0, ax = 0, s = 0;
    for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
      const int j = lmatrix_plain_index(rm->index[e]);
      if (fixed(j)) continue;
      const double a = M * rm->value[e];
      if (y < 0)
        y = j, ay = a;
      else
        xc = j, ax = a;
      s += rm->value[e] * x[j];
    }
    if (y < 0 || xc < 0) return true;
    // The binary may be stored first or second; if the first column is not binary, the two trade
    // places together with their coefficients.
    if (!is_binary(y)) {
      if (bnb_int_index(ctx, xc) < 0) return true;
      std::swap(y, xc);
      std::swap(ay, ax);
      if (!is_binary(y)) return true;
    }
    if (!(M * ws->row_rhs[r] - M * s < ctx->cuts.bound_round_tol)) return true;
    if (!(ws->lower[xc] + kInsideMargin < x[xc] && x[xc] < ws->upper[xc] - kInsideMargin))
      return true;
    double b = 0, c = 0;
    const int r1 = partner(r, y, ay, -1, &b);
    if (r1 < 0) return true;
    const int r2 = partner(r, xc, ax, r1, &c);
    if (r2 < 0 || r2 == r1) return true;
    int e = 0;
    // For x - 3y <= 0 with partners holding y at b = 1 (rhs 4) and x at c = -1 (rhs -2), the
    // multipliers are 3 and 1, so rhs = 0 + 12 - 2 = 10.
    double rhs = M * ws->row_rhs[r] - ay * ws->row_rhs[r1] / b - ax * ws->row_rhs[r2] / c;
    if (!merge_rows(r1, y, -ay / b, r2, xc, -ax / c, &e)) return true;
    if (room() < 1) return false;
    for (int k = 0; k < e; ++k)
      if (!(std::fabs(p.coefs[k]) >= kCoefMin && std::fabs(p.coefs[k]) <= kCoefMax)) return true;
    // Both partners are already in the sum, so they count as used while the worker runs. Without a
    // stored cut the marks are taken back and later starts may use the rows.
    ws->row_used[r1] = ws->row_used[r2] = kRowUsedByCut;
    if (walk(e, 1, -1, rhs, 1, 0, 0) == kPathCutStored) {
      result = 1;
      mark_list(-1);
    } else {
      ws->row_used[r1] = ws->row_used[r2] = 0;
    }
    return true;
  }

  // The sum f1 row1 + f2 row2 over their unfixed columns other than y (in row1) and x (in
  // row2), merged by column into the pass's buffers; an entry that row1 touched is kept only
  // above zero_tol. False when the buffers are too small.
  bool merge_rows(int r1, int y, double f1, int r2, int xc, double f2, int *e) const {
    // The two-pointer merge needs both rows in ascending column order, or a shared column could
    // appear twice. An exhausted row reports n, above every real column, so the other runs on
    // alone.
    const SparseMatrix *rm = ctx->lpdata.row_matrix;
    int i1 = rm->start[r1], i2 = rm->start[r2];
    const int end1 = rm->start[r1 + 1], end2 = rm->start[r2 + 1];
    const auto col = [&](int i) { return lmatrix_plain_index(rm->index[i]); };
    *e = 0;
    while (i1 < end1 || i2 < end2) {
      const int j1 = i1 < end1 ? col(i1) : n, j2 = i2 < end2 ? col(i2) : n;
      const int j = std::min(j1, j2);
      double v = 0;
      bool from1 = false, from2 = false;
      if (j1 == j) {
        // y is skipped only in row1, whose multiple cancels it against the starting row. If row2
        // holds y too, that term has to stay; xc is treated the same way in reverse.
        if (j != y && !fixed(j)) v += f1 * rm->value[i1], from1 = true;
        ++i1;
      }
      if (j2 == j) {
        if (j != xc && !fixed(j)) v += f2 * rm->value[i2], from2 = true;
        ++i2;
      }
      if (!from1 && !from2) continue;
      if (from1 && !(std::fabs(v) > ctx->settings.zero_tol)) continue;
      if (*e >= p.capacity) return false;
      p.cols[*e] = j;
      p.coefs[(*e)++] = v;
    }
    return true;
  }

  // Step 10: the row in its <= form over its unfixed columns; -1 when it is abandoned, else its
  // entry count; *continuous counts its continuous columns.
  int build_row(int r, bool equation_like, int *continuous) const {
    const BbLpData &lp = ctx->lpdata;
    const double D = lp.row_sense[r] == kSenseGreater ? -1 : 1;
    const SparseMatrix *rm = lp.row_matrix;
    int e = 0;
    *continuous = 0;
    if (divbandb_row_outside_block(ctx, ws, r)) return -1;
    for (int i = rm->start[r]; i < rm->start[r + 1]; ++i) {
      const int j = lmatrix_plain_index(rm->index[i]);
      if (fixed(j)) continue;
      // Keeps one entry free for the slack that slack_start() may append.
      if (e >= p.capacity - 1) return -1;
      const double a = D * rm->value[i];
      if (breaks_used_bound(j) && (equation_like || a < 0)) return -1;
      p.cols[e] = p.saved_cols[e] = j;
      p.coefs[e++] = a;
      if (bnb_int_index(ctx, j) < 0) ++*continuous;
    }
    return e;
  }

  // A column whose variable upper bound gave a cut this call, and which the point puts beyond
  // that bound.
  bool breaks_used_bound(int j) const {
    const int code = ws->vub_link[j];
    if (code <= 0 || (ws->col_marks[j] & kColMarkScaledBound) ||
        !(ctx->lpdata.col_flags[j] & kColBoundCutUsed))
      return false;
    // With n = 10, code 4 means x[3] and code 14 means 1 - x[3]. For u = 8 and z = 0.5 the bound
    // is 4, and x[j] must exceed it by more than 9 cut_small_tol.
    const int b = code > n ? code - n - 1 : code - 1;
    const double z = code > n ? 1 - x[b] : x[b];
    const double u = sepwork_vub_capacity(*ws, j);
    return x[j] - (u + 1) * ctx->cuts.cut_small_tol > z * u;
  }

  void restore(int e) const { std::copy(p.saved_cols, p.saved_cols + e, p.cols); }

  // Steps 9 to 16; false when the pass ends.
  bool row_start(int r) {
    const BbLpData &lp = ctx->lpdata;
    if (ws->row_used[r] != 0) return true;
    const SparseMatrix *rm = lp.row_matrix;
    // With n = 1000, a row of 49 entries passes and one of 50 does not.
    if (!(kLongRowShare * (rm->start[r + 1] - rm->start[r]) < n)) return true;
    const int ge = ws->vlb_link[n + r], le = ws->vub_link[n + r];
    if (ge == 0 && le == 0) return true;
    const int N = lp.row_sense[r];
    const bool equation_like = N == kSenseEqual || (mip_row_flags(ctx, r) & kRowTight);
    int continuous = 0;
    const int e = build_row(r, equation_like, &continuous);
    if (e < 0) return true;
    const double D = N == kSenseGreater ? -1 : 1;
    const double b = D * ws->row_rhs[r];
    if (room() < 1) return false;
    const int uncovered = continuous - std::max(ge, le);
    const auto &dual = ctx->relax.snapshot.dual;
    const double y = r < static_cast<int>(dual.size()) ? dual[r] : 0;
    // 15 continuous columns and a larger link count of 6 leave 9 uncovered, which passes even with
    // a zero dual; from 10 on the dual must exceed 1e-5 in size, and 1000 is refused regardless.
    if (!(uncovered < kManyUncovered && (std::fabs(y) > kDualZero || uncovered < kFewUncovered)))
      return true;
    const bool root = ctx->cuts.cut_node_depth == 0;
    const bool retry = e > 2 && root && ((le > 1 && N >= 0) || (ge > 1 && N < 0));
    const int class27 = mip_row_class(ctx, r) == kRowBinarySwitchWeak;
    int last = kPathNothing;
    if (le != 0 || (ge != 0 && N != 0)) {
      const int flows = le != 0 ? (N < 0 || (ge != 0 && N > 0)) : N > 0;
      last = walk(e, 1, r, b, 1, class27, flows);
      // The retry walks the same row without replacing columns by simple bounds, which can lead
      // along another path.
      if (last < kPathCutStored && retry) {
        restore(e);
        last = walk(e, 1, r, b, 0, 0, flows);
      }
    }
    // An inequality gets its second start only once min_score is down to 10 base_tol: with
    // base_tol 0.01, a min_score of 0.05 passes and 0.2 does not.
    const bool second = last != kPathCutStored &&
                        (equation_like || p.walk.trials.sep_tol <= 10 * p.base_tol) &&
                        !(ge == 0 && (le == 0 || N == 0));
    if (second) {
      const int flows = (le != 0 && N < 0) || (ge != 0 && N > 0);
      const int with_slack = slack_start(e, r, N);
      if (with_slack < 0) return true;
      // Direction -1 reads the same coefficients and b as >=, which holds for an inequality only
      // because its slack made it an equation.
      last = walk(with_slack, -1, r, b, 1, 0, flows);
      if (last != kPathCutStored && equation_like && retry) {
        slack_start(e, r, N);
        last = walk(with_slack, -1, r, b, 0, 0, flows);
      }
    }
    if (last == kPathCutStored) {
      ws->row_used[r] = kRowUsedByCut;
      result = 1;
      mark_list(r);
    }
    return true;
  }

  // The column list restored, with the raw slack n + r of an inequality appended (coefficient
  // its sense, so that the <= form and the slack make an equation); -1 without room.
  int slack_start(int e, int r, int N) const {
    restore(e);
    if (N == kSenseEqual) return e;
    if (e >= p.capacity) return -1;
    // For 3x >= 6, held as -3x <= -6, the slack entry is -1: at x = 4 the raw slack is 6 - 12 =
    // -6, and -12 + 6 = -6.
    p.cols[e] = n + r;
    p.coefs[e] = N;
    return e + 1;
  }

  int run() {
    int counted = 0;
    for (int q = p.first; q < p.end; ++q) {
      const int r = ws->special_rows[q];
      if (ctx->lpdata.row_sense[r] == kSenseFree) continue;
      // Free rows are not counted, and 100 itself fails the first test, so polling starts after
      // 200 rows and repeats every 100.
      if (counted > kPollEvery && counted % kPollEvery == 0) {
        const int stop = divbandb_poll_cut_callbacks(ctx);
        // A stop returns 0 even when an earlier row stored a cut, so the result has to be read
        // together with *err.
        if (stop) {
          *p.err = stop;
          return 0;
        }
      }
      ++counted;
      const int cls = mip_row_class(ctx, r);
      if (cls == kRowBinarySwitch || cls == kRowSkipped || cls == kRowSingleColumn ||
          cls == kRowNonlinearTerms || cls == kRowBinarySwitchTight)
        continue;
      const bool go_on = cls == kRowVariableBound ? three_row_path(r) : row_start(r);
      if (!go_on) break;
    }
    return result;
  }
};

}  // namespace

int divbandb_path_cuts(const PathCutsPass &pass) {
  if (pass.first >= pass.end) return 0;
  MipBnbContext *ctx = pass.walk.trials.ctx;
  Pass p{pass,
         ctx,
         pass.walk.trials.ws,
         pass.walk.trials.x,
         pass.walk.slacks,
         ctx->lpdata.col_count,
         ctx->lpdata.row_count};
  return p.run();
}
