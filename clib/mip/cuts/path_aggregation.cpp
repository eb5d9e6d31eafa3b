// The path aggregation worker (see path_aggregation.h).
#include "mip/cuts/path_aggregation.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/analysis/context_rows.h"
#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/binary_flow_cut.h"
#include "mip/cuts/cut_acceptance.h"
#include "mip/cuts/cut_strengthen.h"
#include "mip/cuts/direct_cut_adders.h"
#include "mip/cuts/flow_cover_row_cut.h"
#include "mip/cuts/path_column_pick.h"
#include "mip/cuts/row_aggregation.h"
#include "mip/cuts/row_cut_methods.h"
#include "mip/cuts/row_relaxation.h"
#include "mip/propagation/column_implied_bounds.h"
#include "mipdata/bb_records.h"

namespace {

// Upper limit on the magnitude of right-hand sides and coefficients the walk works with. Larger
// ones would swamp the small tolerances after a few aggregations.
constexpr double kPathBig = 1e8;
constexpr int kRowUsedByPath = 2;
constexpr int kColImpliedInteger = 0x8;
// The same bit value as kColOneBinaryUsed. A start column that carries it and would serve as a
// flow or a substitution sets abort, and the walk gives up before any aggregation.
constexpr int kColBoundCutUsed = 0x1000;
constexpr double kStartViolation = 1e-6;
// Score the held cut must exceed before a route may end the walk. The lower kLaterScore applies
// only to route A from the second round on.
constexpr double kStrongScore = 0.25;
constexpr double kLaterScore = 0.1;
constexpr double kFlowCoverT2 = 0.00055625;
// Partner rows of this length or more are set aside by the first search; the second search has its
// own limit, kSecondSearchRows.
constexpr int kShortPartnerRows = 50;
constexpr int kSecondSearchRows = 99;
constexpr int kStepLimitRaise = 20;
// A row class code the classification does not give yet; the partner rules already know it.
constexpr int kRowClassReserved21 = 21;

// The size test on col_flags matters for columns beyond the flag array, which then count as
// continuous.
bool is_integer_like(const MipBnbContext *ctx, int j) {
  if (bnb_int_index(ctx, j) >= 0) return true;
  const auto &f = ctx->lpdata.col_flags;
  return j < static_cast<int>(f.size()) && (f[j] & kColImpliedInteger);
}

// A row of -1 means that no partner was found. The index and coefficient pointers are borrowed
// from the row matrix or the pool, so a copy stays valid only as long as they do.
struct PartnerRow {
  int row = -1;  // model row, or m + k for pool cut k
  int length = 0;
  const int *cols = nullptr;  // stored indices (lmatrix_plain_index)
  const double *coefs = nullptr;
  double rhs = 0;
  double a = 0;  // coefficient of the eliminated entry
  AggregationRating rating;
  bool special = false;
};

// State of one walk. run reads the starting row into a candidate list, then alternates between
// try_routes, which looks for a cut in the present row R, and eliminate, which cancels one
// candidate by subtracting a multiple of a partner row. R, list and pos change together, and
// finish_walk stores the result and undoes the marks in the shared workspace.
struct PathWorker {
  const PathAggregationCall &call;
  MipBnbContext *ctx;
  SeparationWorkspace *ws;
  double *x;
  const double *slacks;
  CutCandidate *cut;
  int n, m;
  double D;
  int start;
  AggregatedRow R;
  // Both arrays lie in the caller's ints: list takes n + 1 slots (every column and one slack) and
  // pos the next n. pos must arrive filled with kAggregationAbsent. It holds the entry index of a
  // column in R, or the complement of that index once the column is eliminated.
  int *list, *pos;
  // A listed entry is j or ~j, and both name column j. The plain form marks a column whose reading
  // found a usable link or a near bound; eliminate uses the form to decide on the second search.
  int c = 0;         // candidates listed
  int parked = 0;    // -1 no parking, else the count parked at the tail
  int t = 0, k = 0;  // substitutable columns, flows
  // covers sums the flow cover substitutions. found is 0, then 1 once a route leaves a violated
  // row, and 2 when a route ends the walk. o counts aggregations that brought columns and were
  // tried for cuts, f the candidates without a partner, a all aggregations, and sa those from the
  // second search. L is the step limit, and h the one-based position of the slack entry, 0 for
  // none.
  int covers = 0, found = 0, o = 0, f = 0, a = 0, sa = 0, L = 0, h = 0;
  // plain records an ordinary candidate in the starting row, and route_a that the binary flow cut
  // has rewritten R. From then on partners with flows are preferred.
  bool plain = false, abort = false, route_a = false;
  double eps, s, brt;

  PathWorker(const PathAggregationCall &cl, int D_, int start_)
      : call(cl),
        ctx(cl.trials.ctx),
        ws(cl.trials.ws),
        x(cl.trials.x),
        slacks(cl.slacks),
        cut(cl.trials.cut),
        n(ctx->lpdata.col_count),
        m(ctx->lpdata.row_count),
        D(D_ < 0 ? -1.0 : 1.0),
        start(start_),
        list(cl.ints),
        pos(cl.ints + ctx->lpdata.col_count + 1) {
    brt = ctx->cuts.bound_round_tol;
    // With brt = 1e-9 both eps and s become 1e-5; with brt = 0.01 eps is 0.01 while s stays capped
    // at 1e-3.
    eps = std::max(brt, 1e-5);
    s = std::min(1e-3, eps);
    // An agg_limit of 3 gives 6 steps and a negative one 12. Zero never gets here, since the entry
    // function returns first.
    L = cl.agg_limit < 0 ? 12 : 2 * cl.agg_limit;
  }

  double min_score() const { return call.trials.sep_tol; }
  // Such a row may be added with a multiplier of either sign, so row_qualifies skips the sign and
  // slack tests for it.
  bool is_equation_like(int r) const {
    return ctx->lpdata.row_sense[r] == kSenseEqual || (mip_row_flags(ctx, r) & kRowTight);
  }
  bool fixed(int j) const { return ws->lower[j] == ws->upper[j]; }
  bool has_link(int j) const { return ws->vlb_link[j] != 0 || ws->vub_link[j] != 0; }

  // The mark keeps a row from being aggregated twice; release clears it by reading the same list.
  void add_row(int r) {
    call.rows[(*call.n_rows)++] = r;
    ws->row_used[r] = kRowUsedByPath;
  }
  // Every exit after the first add_row or pos write has to pass here, because the next walk relies
  // on clean pos and row_used arrays. The slack entry has an index of n or more and no slot in
  // pos. The row list itself stays filled for the caller.
  void release() {
    for (int q = 0; q < R.nnz; ++q)
      if (R.cols[q] < n) pos[R.cols[q]] = kAggregationAbsent;
    for (int q = 0; q < *call.n_rows; ++q) ws->row_used[call.rows[q]] = 0;
  }

  // Step 3: the first reading of a column of the starting row.
  void classify_start(int j, double coef) {
    // Fixed columns and zero-one columns stay in the row but are never listed, so the walk does
    // not try to eliminate them.
    if (fixed(j)) return;
    const bool binary = bnb_int_index(ctx, j) >= 0 && ws->lower[j] == 0 && ws->upper[j] == 1;
    const bool implied01 =
        (ctx->lpdata.col_flags[j] & kColImpliedInteger) && ws->lower[j] == 0 && ws->upper[j] == 1;
    if (binary || implied01) return;
    // Multiplying by D lets every test below read the row as a <= row: a coefficient 2 in a >= row
    // counts as -2.
    const double w = D * coef;
    const bool vub = ws->vub_link[j] != 0, vlb = ws->vlb_link[j] != 0;
    if (!vub && !vlb) {
      plain = true;
      if (ws->lower[j] > -kActivityInfinity && w > 0) {
        if (!call.may_substitute) return push(~j);
        return list_by_distance(j, x[j] - ws->lower[j]);
      }
      if (ws->upper[j] < kActivityInfinity && w < 0 && call.may_substitute)
        return list_by_distance(j, ws->upper[j] - x[j]);
      return push(~j);
    }
    // Linked columns listed here set neither plain nor t, so a row that has only such candidates
    // ends in run without a walk.
    if (call.class27) {
      if (std::fabs(x[j]) < brt) push(j);
      return;
    }
    // Replacing the column by its variable upper bound when w < 0, or its variable lower bound
    // when w > 0, can only lower the left side of the <= reading, so the row stays valid. t counts
    // these chances.
    if ((vub && w < 0) || (vlb && w > 0)) {
      ++t;
      return push(j);
    }
    const bool marked = ctx->lpdata.col_flags[j] & kColBoundCutUsed;
    // A column with a variable upper bound and a positive coefficient acts as a flow for route A,
    // provided it is nonzero at x.
    if (call.binary_flows && vub && w > 0 && x[j] > brt) {
      ++k;
      if (marked) abort = true;
      return push(j);
    }
    if (call.may_substitute && ws->col_values[j] > brt &&
        (((vlb || ws->lower[j] > -kActivityInfinity) && w > 0) ||
         ((vub || ws->upper[j] < kActivityInfinity) && w < 0))) {
      plain = true;
      if (marked) abort = true;
      return push(j);
    }
    plain = true;
    push((w > 0 && x[j] < ws->lower[j] + eps) || (w < 0 && x[j] > ws->upper[j] - eps) ? j : ~j);
  }
  // A column that sits on its bound within brt is not listed at all, since substituting the bound
  // costs nothing. With brt = 1e-9 and s = 1e-5, a distance of 1e-6 lists j and one of 0.5 lists
  // ~j.
  void list_by_distance(int j, double d) {
    if (d < s) {
      if (std::fabs(d) > brt) push(j);
      return;
    }
    push(~j);
  }
  // There is no range check: the starting row lists each column at most once, and aggregate tests
  // c before it reads a column again.
  void push(int entry) { list[c++] = entry; }

  // The distance of column j from the bound on the side of w that a substitution would use.
  double substitution_distance(int j, double w) const {
    const bool lower_side = w > 0;
    const int link = lower_side ? ws->vlb_link[j] : ws->vub_link[j];
    if (link == 0) return lower_side ? x[j] - ws->lower[j] : ws->upper[j] - x[j];
    if (link < 0 || (lower_side && sepwork_vlb_coef(*ws, j) == 0)) return ws->col_values[j];
    // A link up to n names column link - 1, a larger one the complement of column link - n - 1.
    // With n = 10, link 4 reads x[3] and link 14 reads 1 - x[3].
    const bool comp = link > n;
    const int b = comp ? link - n - 1 : link - 1;
    const double z = comp ? 1 - x[b] : x[b];
    if (z == std::floor(z)) return 0;
    if (lower_side) return std::max(x[j] - sepwork_vlb_coef(*ws, j) * z, 0.0);
    const double K =
        (ws->col_marks[j] & kColMarkScaledBound) ? ws->vub_coef[j] : sepwork_vub_capacity(*ws, j);
    // With z = 0.5, K = 10 and x[j] = 4 the variable bound allows 5, so the distance is 1. A point
    // beyond the bound counts as 0.
    return std::max(z * K - x[j], 0.0);
  }

  // The reading of a column an aggregation brought or whose sign it changed.
  void classify_step(int j, double coef) {
    const double w = D * coef;
    // Links marked as scaled do not count as variable bounds here; such columns are judged by
    // their distance instead.
    const bool up = ws->vub_link[j] != 0 && !(ws->col_marks[j] & kColMarkScaledBound);
    const bool lo = ws->vlb_link[j] != 0 && !(ws->col_marks[j] & kColMarkScaledLowerBound);
    if (!up && !lo) {
      if (call.may_substitute && ((w > 0 && ws->lower[j] > -kActivityInfinity) ||
                                  (w < 0 && ws->upper[j] < kActivityInfinity)))
        return list_by_distance(j, substitution_distance(j, w));
      return push(~j);
    }
    if (call.binary_flows && up && w > 0 && x[j] > brt) {
      ++k;
      return push(j);
    }
    if ((up && w < 0) || (lo && w > 0)) {
      ++t;
      return push(j);
    }
    const bool side = w > 0 ? (ws->vlb_link[j] != 0 || ws->lower[j] > -kActivityInfinity)
                            : (ws->vub_link[j] != 0 || ws->upper[j] < kActivityInfinity);
    if ((w > 0 && !lo && x[j] < ws->lower[j] + eps) || (w < 0 && x[j] > ws->upper[j] - eps) ||
        (ws->col_values[j] > brt && side))
      return push(j);
    push(~j);
  }

  double violation() const {
    double v = 0;
    divbandb_stored_cut_violation(R.nnz, static_cast<int>(D), R.coefs, R.rhs, x, slacks, ws->lower,
                                  ws->upper, R.cols, &v, 1, 0, ctx);
    return v;
  }

  // The check of a candidate row; true when the held cut is then strong enough to end the walk.
  bool check(double v, double strong) {
    // A capacity of zero or less switches the length test off.
    if (cut->capacity > 0 && R.nnz > cut->capacity) return false;
    const int accepted = cutgen_check_cut(
        cut, static_cast<int>(D), R.nnz, R.cols, R.coefs, R.rhs, "FLOP", v, min_score(),
        ctx->settings.zero_tol, ctx->settings.inttol, ws->lower, ws->upper, x, nullptr, n, 1, ctx);
    if (accepted &&
        cutgen_strengthen_cut(cut->nnz, cut->coefs, x, slacks, nullptr, &cut->rhs, cut->cols,
                              cut->sense, ctx->cuts.cut_small_tol, "FLOP", ctx, ws, 1)) {
      // Strengthening has changed the coefficients, so the score is measured afresh on the held
      // cut.
      double score = 0;
      divbandb_stored_cut_violation(cut->nnz, cut->sense, cut->coefs, cut->rhs, x, slacks,
                                    ws->lower, ws->upper, cut->cols, &score, 1, 1, ctx);
      cut->score = score;
    }
    // The test reads the held cut and not the outcome of this call, so a cut kept from an earlier
    // round can also end the walk.
    return cut->sense != 0 && cut->score > strong;
  }

  // Route A; true to finish.
  bool binary_flow_route(int z) {
    // Route A needs flows, and at least as many as substitutable columns. Once it has succeeded it
    // stays open whatever the counts.
    if (!call.binary_flows || k <= 0 || !(k >= t || route_a)) return false;
    if (!divbandb_binary_flow_cut(ctx, ws, x, &R, pos, 10 * s, min_score(), call.vals,
                                  call.vals_size))
      return false;
    route_a = true;
    const double v = violation();
    if (v > s) found = std::max(found, 1);
    return v > min_score() && check(v, z >= 1 ? kLaterScore : kStrongScore);
  }

  // Route C on the row the flow cover left: the rounding cut of the row cut methods, offered
  // as "FLOP" when it beats the row itself.
  bool rounding_route(double row_violation) {
    if (call.vals_size < 2 * R.nnz) return false;
    // A separate candidate keeps the call's held cut untouched until the rounding cut has proved
    // better than the row.
    CutCandidate rounding;
    std::vector<int> cols(R.nnz + 1);
    std::vector<double> coefs(R.nnz + 1);
    rounding.cols = cols.data();
    rounding.coefs = coefs.data();
    rounding.capacity = R.nnz + 1;
    const AggregatedRowCall &tc = call.trials;
    if (!divbandb_row_cut_methods(static_cast<int>(D), R.coefs, x, slacks, R.rhs, R.nnz, R.cols,
                                  tc.lower, ws->upper, tc.buffers, kRowCutBitGomory, min_score(),
                                  ctx->cuts.cut_small_tol, n, ctx, &rounding, 0, 0, -1, ws))
      return false;
    const double score = rounding.score;
    if (!(score > row_violation && score > 0 && score > min_score())) return false;
    cutgen_check_cut(cut, rounding.sense, rounding.nnz, rounding.cols, rounding.coefs, rounding.rhs,
                     "FLOP", score, min_score(), ctx->settings.zero_tol, ctx->settings.inttol,
                     ws->lower, ws->upper, x, nullptr, n, 1, ctx);
    return cut->sense != 0 && cut->score > kStrongScore;
  }

  // Routes B and C; true to finish.
  bool flow_cover_route() {
    if (!call.may_substitute) return false;
    const FlowCoverRowTols tols{s, kFlowCoverT2, 10 * s};
    const int u =
        divbandb_flow_cover_row_cut(ctx, ws, x, &R, pos, tols, call.vals, call.vals_size, 0);
    if (u == 0) return false;
    const double v = violation();
    if (v > s) found = std::max(found, 1);
    if (v > min_score() && check(v, kStrongScore)) return true;
    covers += u;
    // The substituted columns leave t, so relaxation_route runs only when some are left.
    t -= u;
    // Rounding is tried only on a row that is not itself violated beyond s.
    return v <= s && rounding_route(v);
  }

  // Route D; true to finish.
  bool relaxation_route(int *w) {
    if (t <= 0) return false;
    int removed = 0;
    int changed = divbandb_relax_tighten_row(ctx, ws->lower, ws->upper, x, slacks, R.nnz, D, R.cols,
                                             R.coefs, &R.rhs, pos, &removed, 0, brt);
    // Removing entries changes the row, so one more pass may tighten it further.
    if (removed > 0) {
      int again = 0;
      changed += divbandb_relax_tighten_row(ctx, ws->lower, ws->upper, x, slacks, R.nnz, D, R.cols,
                                            R.coefs, &R.rhs, pos, &again, 0, brt);
    }
    if (changed <= 0) return false;
    const double v = violation();
    if (v > brt) found = std::max(found, 1);
    if (v > min_score() && check(v, kStrongScore)) return true;
    // Only while parking is on with nothing parked is the list compacted: columns no longer active
    // in the row drop out, the slack stays, and the walk restarts at the front, which gives passed
    // candidates another chance.
    if (parked == 0) {
      int kept = 0;
      for (int q = 0; q < c; ++q) {
        const int j = list[q] < 0 ? ~list[q] : list[q];
        if (j >= n || pos[j] >= 0) list[kept++] = list[q];
      }
      c = kept;
      *w = 0;
    }
    return false;
  }

  // Step 6; true to finish.
  bool try_routes(int z, int *w) {
    if (binary_flow_route(z)) return true;
    if (t == 0) return false;
    if (flow_cover_route()) return true;
    return relaxation_route(w);
  }

  AggregationState rating_state(int w) const {
    AggregationState st;
    st.row = &R;
    st.posmap = pos;
    st.list = list;
    st.from = w;
    st.to = c;
    st.sign = D;
    st.mode = 1;
    st.link_flag = 1;
    st.flow_flag = route_a;
    st.link_eps = s;
    st.x = x;
    return st;
  }

  bool rate(const PartnerRow &p, int j, double U, int w, AggregationRating *out) const {
    AggregationState st = rating_state(w);
    if (!divbandb_rate_aggregation_row(ctx, ws, st, U / p.a, p.length, p.cols, p.coefs, p.row, j,
                                       out))
      return false;
    // This bound lets aggregate append columns without checking the capacity itself.
    return R.nnz + out->fresh <= R.capacity;
  }

  // Route A's selection among partners with flows; `plain` the rule without flows.
  template <class Plain>
  static bool replaces(const AggregationRating &r, const AggregationRating &best, bool flows,
                       double zero_tol, Plain plain_rule) {
    if (!flows || (r.flows == 0 && best.flows == 0)) return plain_rule();
    if (r.flows == 0) return false;
    if (best.flows == 0) return true;
    // Between two partners with flows, the new one may not have a larger n and must have a clearly
    // smaller gap, or fewer flows at an equal gap. The plain rule is not consulted.
    return r.n <= best.n &&
           (r.flow_gap < best.flow_gap - zero_tol ||
            (r.flows < best.flows && std::fabs(r.flow_gap - best.flow_gap) < zero_tol));
  }

  // The coefficient a stays 0, and the caller must set it before dividing by it.
  PartnerRow model_row(int r) const {
    const SparseMatrix *rm = ctx->lpdata.row_matrix;
    PartnerRow p;
    p.row = r;
    p.length = rm->start[r + 1] - rm->start[r];
    p.cols = rm->index + rm->start[r];
    p.coefs = rm->value + rm->start[r];
    p.rhs = ws->row_rhs[r];
    return p;
  }

  // The tests both searches make of model row r with coefficient a in column j.
  bool row_qualifies(int r, double a, double U, bool dual_test) const {
    const BbLpData &lp = ctx->lpdata;
    if (r == start || lp.row_sense[r] == kSenseFree || ws->row_used[r] != 0) return false;
    // The first search asks for a row with a nonzero dual value; a row beyond the dual array
    // counts as zero and fails.
    if (dual_test) {
      const auto &dual = ctx->relax.snapshot.dual;
      if (!(std::fabs(r < static_cast<int>(dual.size()) ? dual[r] : 0) > s)) return false;
    }
    if (!(std::fabs(a) > s && std::fabs(a) <= kPathBig) || !(std::fabs(ws->row_rhs[r]) < kPathBig))
      return false;
    if (slacks && !lp.has_nonlinear && !(divbandb_row_violation(ctx, r, slacks) < kStartViolation))
      return false;
    if (is_equation_like(r)) return true;
    // An inequality may only be added in its own direction and when it is binding. For D = 1, U =
    // 2 and a row of sense 1 with a = -4 the value is 0.5, so the row passes; a = 4 gives -0.5 and
    // fails. Without slacks no inequality qualifies.
    return -D * U / (lp.row_sense[r] * a) > 0 && slacks && std::fabs(slacks[r]) < brt;
  }

  // The first search over the rows of column j; *set_aside counts the rows it leaves to the
  // second.
  PartnerRow first_search(int j, double U, int w, int *set_aside) const {
    PartnerRow best;
    int shortest = 0;
    const int len = bandb_column_length(ctx, j);
    const int *rows = bandb_column_rows(ctx, j);
    const double *vals = bandb_column_values(ctx, j);
    const bool integer = is_integer_like(ctx, j);
    for (int q = 0; q < len; ++q) {
      const int r = lmatrix_plain_index(rows[q]);
      if (r >= m || !row_qualifies(r, vals[q], U, true)) continue;
      const int cls = mip_row_class(ctx, r);
      if (cls == kRowVariableBound || cls == kRowNonlinearTerms) continue;
      PartnerRow p = model_row(r);
      // These rows are only counted. The count allows the second search, which reads the column
      // again and accepts just the three binary-switch classes.
      if (cls == kRowBinarySwitch || cls == kRowBinarySwitchTight ||
          p.length >= kShortPartnerRows || cls == kRowOneBinaryMixed || cls == kRowOneBinaryTight ||
          cls == kRowClassReserved21 || cls == kRowBinarySwitchWeak) {
        ++*set_aside;
        continue;
      }
      if (integer &&
          (cls == kRowMixed || cls == kRowIntegerContinuous || cls == kRowIntegerManyContinuous))
        continue;
      // Once a partner is held, longer rows are not rated at all, which also saves the costlier
      // rating call.
      if (best.row >= 0 && p.length > shortest) continue;
      p.a = vals[q];
      if (!rate(p, j, U, w, &p.rating) || p.rating.ints <= 0) continue;
      const AggregationRating &r1 = p.rating, &b1 = best.rating;
      const bool take =
          best.row < 0 || replaces(r1, b1, route_a, ctx->settings.zero_tol, [&] {
            // An equal n replaces the held row, so the later row wins a tie. A row with up to 3
            // more can still win if r is no higher and s is below a quarter: n = 8, s = 0.1 beats
            // n = 5, s = 0.8.
            return r1.n <= b1.n || (r1.r <= b1.r && r1.n < b1.n + 4 && b1.s > 4 * r1.s);
          });
      if (!take) continue;
      shortest = best.row < 0 ? p.length : std::min(shortest, p.length);
      best = p;
    }
    return best;
  }

  // The second search, among the rows of classes 7, 19 and 27 the first one left aside.
  PartnerRow second_search(int j, double U, int w) const {
    PartnerRow best;
    const int len = bandb_column_length(ctx, j);
    const int *rows = bandb_column_rows(ctx, j);
    const double *vals = bandb_column_values(ctx, j);
    for (int q = 0; q < len; ++q) {
      const int r = lmatrix_plain_index(rows[q]);
      if (r >= m) continue;
      const int cls = mip_row_class(ctx, r);
      if (cls != kRowBinarySwitch && cls != kRowBinarySwitchTight && cls != kRowBinarySwitchWeak)
        continue;
      PartnerRow p = model_row(r);
      // Only strictly shorter rows can replace the held one, so here the earlier row wins a tie in
      // length.
      if (p.length > kSecondSearchRows || (best.row >= 0 && p.length >= best.length)) continue;
      if (!row_qualifies(r, vals[q], U, false)) continue;
      p.a = vals[q];
      if (!rate(p, j, U, w, &p.rating) || p.rating.ints <= 0) continue;
      const AggregationRating &r1 = p.rating, &b1 = best.rating;
      const bool take = best.row < 0 || replaces(r1, b1, route_a, ctx->settings.zero_tol, [&] {
                          return (r1.n < b1.n && r1.s < b1.s) ||
                                 (r1.n <= b1.n && r1.r < b1.r && r1.s <= b1.s) ||
                                 (r1.r <= b1.r && r1.n < b1.n + 4 && 4 * r1.s < b1.s);
                        });
      if (take) best = p, best.special = true;
    }
    return best;
  }

  // The binding pool cut linked to column j, as a last partner.
  PartnerRow pool_fallback(int j, double U, int w) const {
    PartnerRow none;
    const std::vector<int> &marks = ws->pool_binary_marks;
    if (j >= static_cast<int>(marks.size()) || marks[j] < 1) return none;
    // Marks are one-based, with 0 for no linked cut.
    const int g = marks[j] - 1;
    PoolPartnerRow pc;
    if (!divbandb_read_pool_partner(ctx, ws, g, &pc)) return none;
    PartnerRow p;
    // The offset m keeps a pool cut out of the list of used model rows, since eliminate records
    // only rows below m.
    p.row = m + g;
    p.length = pc.length;
    p.cols = pc.cols;
    p.coefs = pc.coefs;
    p.rhs = pc.rhs;
    for (int q = 0; q < pc.length; ++q)
      if (pc.cols[q] == j) p.a += pc.coefs[q];
    const double S = pc.sense == kSenseGreater ? -1.0 : 1.0;
    if (p.a == 0 || (pc.sense != kSenseEqual && !(-D * U / (S * p.a) > 0))) return none;
    if (!rate(p, j, U, w, &p.rating) || p.rating.n < pc.length - 2) return none;
    return p;
  }

  // The entry of column j that the relaxation took out of the row (its position lost).
  int entry_of_removed(int j) const {
    for (int q = 0; q < R.nnz; ++q)
      if (R.cols[q] == j) return q;
    // The caller complements the result, so this value turns back into kAggregationAbsent and the
    // column is appended as a new one.
    return ~kAggregationAbsent;
  }
  // The slack's own row is not rated, so this count takes the place of the capacity test in rate.
  int columns_to_append(const PartnerRow &p) const {
    int count = 0;
    for (int q = 0; q < p.length; ++q) {
      const int j = lmatrix_plain_index(p.cols[q]);
      count += !fixed(j) && pos[j] == kAggregationAbsent;
    }
    return count;
  }

  double coefficient_of(int entry) const {
    const int j = entry < 0 ? ~entry : entry;
    return j >= n ? (h > 0 ? R.coefs[h - 1] : 0) : R.coefs[pos[j]];
  }

  // Takes the candidate at list position p out; a parked entry shortens the parked tail.
  void remove_candidate(int p) {
    // The list holds tried candidates before w, then open ones, then the parked tail. Removing an
    // open entry moves two others to keep the tail contiguous: with c = 6, parked = 2 and p = 1,
    // entry 3 goes to slot 1 and entry 5 to slot 3.
    const int open_end = c - std::max(parked, 0);
    if (p < open_end) {
      list[p] = list[open_end - 1];
      list[open_end - 1] = list[c - 1];
    } else {
      list[p] = list[c - 1];
      --parked;
    }
    --c;
  }
  int list_position(int j, int from) const {
    for (int p = from; p < c; ++p)
      if (list[p] == j || list[p] == ~j) return p;
    return -1;
  }

  // Adds -mu times the partner to the row; returns whether columns entered it.
  bool aggregate(const PartnerRow &p, int eliminated, double mu, int w) {
    // With U = 6 and a = 3, mu is 2, and a row with right side 10 less twice a partner with right
    // side 4 leaves 2.
    R.rhs -= mu * p.rhs;
    std::vector<int> renew;
    bool entered = false;
    for (int q = 0; q < p.length; ++q) {
      const int j = lmatrix_plain_index(p.cols[q]);
      // Fixed columns never enter the row, so the partner's right side has to be net of them
      // already.
      if (j == eliminated || fixed(j)) continue;
      const double delta = -mu * p.coefs[q];
      int at = pos[j];
      // A position below -n was overwritten by the relaxation, so the entry is searched for. Entry
      // 4 comes back as -5 and is restored to 4 below.
      if (at < -n && at != kAggregationAbsent) at = ~entry_of_removed(j);
      if (at == kAggregationAbsent) {
        at = R.nnz++;
        R.cols[at] = j;
        R.coefs[at] = 0;
        pos[j] = at;
        entered = true;
        R.coefs[at] += delta;
        if (!is_integer_like(ctx, j)) renew.push_back(j);
        continue;
      }
      // A column eliminated earlier returns to its old slot, where its coefficient is zero,
      // instead of being appended twice.
      if (at < 0) pos[j] = at = ~at;
      const double old = R.coefs[at];
      R.coefs[at] += delta;
      const double now = R.coefs[at];
      if (is_integer_like(ctx, j)) continue;
      // The old reading depends on the sign: going from 2 to -3 swaps the bound to substitute, so
      // the candidate is taken out and read again. One that cancels to about zero is only taken
      // out.
      const bool sign_change = (old > 0) != (now > 0) && std::fabs(now) > ctx->settings.zero_tol;
      if (sign_change || std::fabs(now) < ctx->settings.zero_tol) {
        const int lp = list_position(j, w);
        if (lp >= 0) remove_candidate(lp);
        if (sign_change) renew.push_back(j);
      }
    }
    // Reading waits until all coefficients are final. The test c <= n protects the n + 1 slots of
    // the list.
    for (int j : renew)
      if (std::fabs(R.coefs[pos[j]]) > ctx->settings.zero_tol && !fixed(j) && c <= n)
        classify_step(j, R.coefs[pos[j]]);
    return entered;
  }

  // kFailed passes over one candidate and the walk goes on; kLeave ends the walk.
  enum class Step { kAggregated, kFailed, kLeave };

  // Step 7 with the failure step 8 folded in: *next_w is where the walk goes on.
  Step eliminate(int w, int *next_w, bool *entered) {
    *next_w = w;
    // When only parked candidates are left, parking ends and they become open again. As the second
    // search requires parked < 0, they now get the attempt they were denied before.
    if (parked >= 0 && w >= c - parked) parked = -1;
    const int end = c - std::max(parked, 0);
    const int chosen =
        divbandb_pick_path_column(ctx, ws, slacks, R, pos, list, w, end, h - 1, s, eps);
    if (chosen < 0) return Step::kLeave;
    // Moving the choice to w keeps the tried candidates together at the front of the list.
    std::swap(list[chosen], list[w]);
    const int entry = list[w];
    const int j = entry < 0 ? ~entry : entry;
    const double U = coefficient_of(entry);
    if (!(std::fabs(U) > ctx->settings.zero_tol && std::fabs(U) < kPathBig))
      return fail(w, j, U, false, next_w);
    PartnerRow p;
    if (j >= n) {
      // The slack's own row, in which the raw slack has coefficient 1.
      p = model_row(j - n);
      p.a = 1;
      if (R.nnz + columns_to_append(p) > R.capacity) return fail(w, j, U, false, next_w);
    } else {
      int set_aside = 0;
      p = first_search(j, U, w, &set_aside);
      // A candidate listed in plain form gets the second search only while every aggregation so
      // far came from that search; integer-like columns never get it.
      if (p.row < 0 && set_aside > 0 && parked < 0 &&
          !((entry >= 0 && sa < a) || is_integer_like(ctx, j)))
        p = second_search(j, U, w);
      if (p.row < 0) p = pool_fallback(j, U, w);
    }
    if (p.row < 0) {
      ++f;
      bool just_parked = false;
      if (parked >= 0) {
        // The last open candidate takes slot w, which is why fail leaves w in place after parking.
        std::swap(list[w], list[c - 1 - parked]);
        ++parked;
        just_parked = true;
      }
      return fail(w, j, U, just_parked, next_w);
    }
    // This test comes before any change, so R is still a consistent row for finish_walk.
    if (*call.n_rows >= kAggregationMaxRows) return Step::kLeave;
    if (p.row < m) add_row(p.row);
    if (p.special) {
      ++sa;
      // A partner from the second search switches parking on: later candidates without a partner
      // wait at the tail until the open ones are used up.
      parked = 0;
    }
    ++a;
    const double mu = U / p.a;
    if (j >= n) {
      R.coefs[h - 1] = 0;
    } else {
      // Zero is written outright so that rounding leaves no residue, and the complemented position
      // remembers the slot in case a later partner brings the column back.
      R.coefs[pos[j]] = 0;
      pos[j] = ~pos[j];
    }
    remove_candidate(w);
    // Short partners hardly lengthen the row, so they extend the limit: two-entry rows always,
    // three-entry rows only while L is below 20.
    if (p.length == 2 || (p.length <= 3 && L < kStepLimitRaise)) ++L;
    *entered = aggregate(p, j, mu, w);
    return Step::kAggregated;
  }

  Step fail(int w, int j, double U, bool just_parked, int *next_w) {
    // A candidate already at the bound its sign would substitute gains nothing from elimination,
    // and meeting one without a partner ends the walk.
    if (j < n &&
        ((D * U > 0 && x[j] < ws->lower[j] + eps) || (D * U < 0 && x[j] > ws->upper[j] - eps)))
      return Step::kLeave;
    *next_w = just_parked ? w : w + 1;
    return Step::kFailed;
  }

  int finish_walk() {
    const bool any =
        (cut->sense != 0 && cut->score > min_score()) || o > 0 || covers > 0 || found != 0;
    int result = kPathNothing;
    if (any && found != 0) {
      if (cut->score > min_score() && cut->sense != 0) {
        // A row that contains a slack entry needs the adder that handles slacks; the other one
        // takes structural columns only.
        if (h != 0)
          result = divbandb_add_cut_with_slacks(call.trials) ? kPathCutStored : kPathNothing;
        else
          result = divbandb_add_column_cut(ctx, call.trials.room, cut->sense, cut->rhs, cut->nnz,
                                           cut->cols, cut->coefs, call.trials.round_cuts, cut->tag,
                                           call.trials.stats, ws->row_rhs) == 1
                       ? kPathCutStored
                       : kPathNothing;
      }
    } else if (any) {
      // Reached when no route found a violated row but some progress was made; the aggregated row
      // then gets a last attempt.
      result = divbandb_aggregated_row_final_cut(call.trials, R, 1, 0);
    }
    release();
    return result;
  }

  // in_cols is the same array as R.cols, so the column copy changes nothing, while the
  // coefficients go to the work array and the caller's stay intact.
  int run(const int *in_cols, const double *in_coefs, int e, double b) {
    for (int q = 0; q < e; ++q) {
      R.cols[q] = in_cols[q];
      R.coefs[q] = in_coefs[q];
    }
    R.nnz = e;
    R.rhs = b;
    for (int q = 0; q < e; ++q) {
      const int j = R.cols[q];
      if (j >= n) {
        // Only one slack position is remembered, so the starting row may hold at most one slack.
        h = q + 1;
        if (slacks && std::fabs(slacks[j - n]) > brt) push(j);
        continue;
      }
      pos[j] = q;
      classify_start(j, R.coefs[q]);
    }
    if (c == 0 || (!plain && t == 0 && k == 0) || abort) {
      release();
      return kPathNothing;
    }
    bool try_cuts = true;
    int w = 0;
    for (int z = 0;; ++z) {
      // With L = 12 the walk stops after 12 counted aggregations, or after 24 failures if none was
      // counted.
      if (o >= L || f >= o + 2 * L) break;
      const int t_start = t;
      if (try_cuts && try_routes(z, &w)) {
        found = 2;
        break;
      }
      bool entered = false, aggregated = false;
      // The first round tries the starting row as it is; it eliminates at once only if route A has
      // already rewritten the row.
      if (z >= 1 || route_a) {
        int next_w = w;
        const Step st = eliminate(w, &next_w, &entered);
        if (st == Step::kLeave) break;
        // After a failed elimination the row is unchanged, so the routes are not repeated on it.
        try_cuts = st == Step::kAggregated;
        aggregated = try_cuts;
        if (!aggregated) {
          w = next_w;
          if (!(w < c)) break;
          continue;
        }
        // An aggregation that brought no new column skips the trial below, except at every tenth
        // one or while covers exceeds t.
        if (!entered && t_start >= covers && a % 10 != 0 && z > 0) {
          if (!(w < c)) break;
          continue;
        }
      }
      // Once a route has left a violated row these trials stop and o no longer grows; the
      // failures, the row limit or the end of the list then stop the walk.
      if (found == 0) {
        AggregationRows rows{call.rows, *call.n_rows, nullptr};
        divbandb_try_aggregated_row_cuts(call.trials, &R, rows, z, 1);
        if (aggregated && entered) ++o;
      }
      if (!(w < c)) break;
    }
    return finish_walk();
  }
};

}  // namespace

int divbandb_aggregate_path(const PathAggregationCall &call, int e, int D, int start, int *cols,
                            const double *coefs, double b, double *work, int capacity) {
  // The held cut and the row count are reset before any early return, so a refused call leaves no
  // stale result.
  CutCandidate *cut = call.trials.cut;
  cut->sense = 0;
  cut->nnz = 0;
  cut->score = 0;
  *call.n_rows = 0;
  MipBnbContext *ctx = call.trials.ctx;
  const int n = ctx->lpdata.col_count;
  // The list needs n + 1 integers and pos n more: 201 for 100 columns.
  if (call.agg_limit == 0 || call.ints_size < 2 * n + 1 || !(std::fabs(b) < kPathBig) ||
      capacity < e)
    return kPathNothing;
  // A negative start means the row is no single model row, so there is no violation to test and
  // nothing to mark as used.
  if (start >= 0) {
    if (call.slacks && divbandb_row_violation(ctx, start, call.slacks) > kStartViolation &&
        !ctx->lpdata.has_nonlinear)
      return kPathNothing;
  }
  PathWorker wk(call, D, start);
  // Aggregation appends columns to the caller's array, so both cols and work must have room for
  // capacity entries.
  wk.R.cols = cols;
  wk.R.coefs = work;
  wk.R.capacity = capacity;
  wk.R.direction = D < 0 ? -1 : 1;
  // Marking comes before run, whose exits all clear the mark again.
  if (start >= 0) wk.add_row(start);
  return wk.run(cols, coefs, e, b);
}
