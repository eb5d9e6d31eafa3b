// The flow path separator (see flow_path_cuts.h).
#include "mip/cuts/flow_path_cuts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/analysis/context_rows.h"
#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/aggregation_cuts.h"
#include "mip/cuts/cut_acceptance.h"
#include "mip/cuts/cut_strengthen.h"
#include "mip/cuts/direct_cut_adders.h"
#include "mip/cuts/disagg_cuts.h"
#include "mip/cuts/flow_cover_row_cut.h"
#include "mip/cuts/path_flow_terms.h"
#include "mip/cuts/row_relaxation.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/cuts/separator_family.h"
#include "mip/propagation/column_implied_bounds.h"
#include "mipdata/bb_records.h"

namespace {

// Coefficients, multipliers and right-hand sides of this size or beyond keep a row out of the
// aggregation, so that one large factor does not swamp the rest of the combined row.
constexpr double kBig = 1e8;
// Strict comparison: a flow at exactly 1e-4 still goes to the unlinked side in flow_sides.
constexpr double kLinkedFlow = 1e-4;  // a linked flow below this counts as unlinked
constexpr double kFarFromLower = 0.01;
constexpr double kTightenTol = 0.01;
constexpr double kStrongViolation = 0.25, kLaterViolation = 0.1;
constexpr double kExcessMargin = 0.01;
// States of ws->row_used. The first marks the rows of the search in progress and is cleared by
// release(); the second is set after a cut was added. row_qualifies refuses a partner row in
// either state.
constexpr int kRowUsedByPath = 2, kRowUsedByCut = 1;
constexpr int kLimitFromSetting = 12, kLimitRaiseCap = 20;
constexpr int kLongPartner = 50;
constexpr int kPollEvery = 100;

bool is_fixed(const SeparationWorkspace *ws, int j) {
  return ws->lower[j] == ws->upper[j];
}

bool is_binary(const MipBnbContext *ctx, const SeparationWorkspace *ws, int j) {
  return bnb_int_index(ctx, j) >= 0 && ws->lower[j] == 0 && ws->upper[j] == 1;
}

// The bound the literal of column j's upper link scales: the link's own coefficient for a
// bound by a general integer, else the capacity of the binary link.
double link_capacity(const SeparationWorkspace *ws, const PathLiteral &lit, int j) {
  return lit.scaled ? ws->vub_coef[j] : sepwork_vub_capacity(*ws, j);
}

// The partner row classes whose structure the flow cover reads better alone, and those that
// cannot take out a binary.
bool class_refused(int cls, bool binary) {
  switch (cls) {
    case kRowBinarySwitch:
    case kRowNonlinearTerms:
    case kRowBinarySwitchTight:
    case kRowOneBinaryTight:
    case 21:  // a class the classification does not give yet
    case kRowBinarySwitchWeak:
      return true;
    case kRowMixed:
    case kRowVariableBound:
    case kRowIntegerContinuous:
    case kRowIntegerManyContinuous:
      return binary;
    default:
      return false;
  }
}

// A candidate row of the search: a model row, its coefficient in the eliminated entry and its
// score.
struct Partner {
  // row stays -1 until a row is found, which is how aggregate_once recognizes a failed choice.
  // cols and coefs point into the row matrix and are not owned, so a Partner is cheap to copy.
  int row = -1;
  int length = 0;
  const int *cols = nullptr;
  const double *coefs = nullptr;
  double a = 0;
  FlowPathRowScore score;
  bool interesting() const { return score.linked_inflows > 0 || score.open_inflows > 0; }
};

Partner model_row(const MipBnbContext *ctx, int r) {
  const SparseMatrix *rm = ctx->lpdata.row_matrix;
  Partner p;
  p.row = r;
  p.length = rm->start[r + 1] - rm->start[r];
  p.cols = rm->index + rm->start[r];
  p.coefs = rm->value + rm->start[r];
  return p;
}

// Whether `cand` replaces the row taken so far (the interesting rows' rules).
bool replaces(const Partner &cand, const Partner &taken) {
  // A taken row with only open inflows is never displaced. Between rows with linked inflows the
  // smaller excess wins, and within the margin the smaller literal sum: against a taken row of
  // excess 0.50 and literal sum 0.8, a candidate of 0.505 and 0.6 replaces it, while one of 0.52
  // does not. A candidate with only open inflows needs a smaller excess than a taken row that has
  // no open inflow.
  const FlowPathRowScore &c = cand.score, &t = taken.score;
  if (t.linked_inflows == 0) return false;
  if (c.linked_inflows > 0)
    return c.excess < t.excess - kExcessMargin ||
           (c.literal_sum < t.literal_sum && c.excess <= t.excess + kExcessMargin);
  return t.open_inflows == 0 && t.excess > c.excess;
}

// The state of one search from one start row. R lives in the caller's cols and coefs, pos maps a
// column to its entry in R, and list holds the columns and slacks that may be eliminated. list and
// pos share call.ints: list takes the first n + 1 slots, pos the n after them. pos must hold
// kAggregationAbsent for columns outside the row when the search begins, and release() restores
// that, so each way out of run() has to pass through it.
struct Search {
  FlowPathCall &call;
  MipBnbContext *ctx;
  SeparationWorkspace *ws;
  double *x;
  const double *slacks;
  CutCandidate *cut;
  int n, m;
  double o;  // orientation: +1 the row reads <=, -1 >=
  int start;
  AggregatedRow R;
  int *list, *pos;
  int c = 0;       // candidates listed
  int strong = 0;  // linked inflow candidates above S
  int h = 0;       // 1 + the entry of the last slack, 0 none
  bool had_slack = false;
  int L = 0, counted = 0, aggregations = 0, fails = 0;
  bool seen = false;
  double S, t, rhs_tol, zero_tol;

  Search(FlowPathCall &cl, int sense, int start_)
      : call(cl),
        ctx(cl.trials.ctx),
        ws(cl.trials.ws),
        x(cl.trials.x),
        slacks(cl.slacks),
        cut(cl.trials.cut),
        n(ctx->lpdata.col_count),
        m(ctx->lpdata.row_count),
        o(sense == -1 ? -1.0 : 1.0),
        start(start_),
        list(cl.ints),
        pos(cl.ints + ctx->lpdata.col_count + 1) {
    rhs_tol = ctx->cuts.bound_round_tol;
    zero_tol = ctx->settings.zero_tol;
    // S is clamped to [1e-5, 1e-3] and t to [1e-6, 1e-4], whatever the settings say.
    S = std::min(0.001, std::max(1e-5, rhs_tol));
    t = std::max(1e-6, std::min(ctx->settings.inttol, 1e-4));
    // A negative setting gives 12 counted aggregations, a setting of 5 gives 10, and 0 gives none,
    // since aggregate_once then finds counted < L false at once.
    L = cl.agg_setting < 0 ? kLimitFromSetting : 2 * cl.agg_setting;
  }

  double min_violation() const { return call.trials.sep_tol; }

  // Does no room check of its own: aggregate_once and divbandb_flow_path_aggregate compare with
  // row_room before they call it.
  void add_path_row(int r) {
    call.rows[call.n_rows++] = r;
    ws->row_used[r] = kRowUsedByPath;
  }

  // Undoes the marks in the shared workspace but leaves call.rows and call.n_rows filled, because
  // divbandb_flow_path_cuts reads them afterwards to mark the rows of an added cut.
  void release() {
    for (int q = 0; q < R.nnz; ++q)
      if (R.cols[q] < n) pos[R.cols[q]] = kAggregationAbsent;
    for (int q = 0; q < call.n_rows; ++q) ws->row_used[call.rows[q]] = 0;
  }

  // Lists column j (coefficient a in the row) when it may be eliminated.
  void classify(int j, double a) {
    // The list has n + 1 slots, so c == n still leaves room for one entry.
    if (c > n) return;
    // v is the coefficient in the >= form: in a <= row (o = 1) a coefficient of -3 gives v = 3, an
    // inflow. Outflows are not listed.
    const double v = -a * o;
    const PathLiteral lit = path_flow_literal(ctx, ws, j, true);
    if (lit.b < 0 || v < 0) {
      // An unlinked inflow needs a finite lower bound. It is stored as ~j when its value lies more
      // than 0.01 above that bound, which divbandb_flow_path_pick_column prefers. The complement,
      // unlike a minus sign, also marks column 0, as -1.
      if (ws->lower[j] > -kActivityInfinity && v > 0)
        list[c++] = x[j] - ws->lower[j] > kFarFromLower ? ~j : j;
      return;
    }
    list[c++] = j;
    if (x[j] > S) ++strong;
  }

  void list_slack(int q) {
    // Kept as entry + 1 so that 0 can mean that the row has no slack. had_slack is not reset when
    // the slack is eliminated later, and finish() chooses the way of adding the cut by it.
    h = q + 1;
    had_slack = true;
    // Only the slack of a model row can be taken out, through its own row.
    const int r = R.cols[q] - n;
    if (r < m && slacks && std::fabs(slacks[r]) > rhs_tol && c <= n) list[c++] = R.cols[q];
  }

  double violation() const {
    double v = 0;
    divbandb_stored_cut_violation(R.nnz, static_cast<int>(o), R.coefs, R.rhs, x, slacks, ws->lower,
                                  ws->upper, R.cols, &v, 1, 0, ctx);
    return v;
  }

  // Offers the row to the record; true when the record's cut is then strong enough to stop.
  bool offer(double v, int round) {
    // A row longer than the record can hold is not offered, and the search goes on with the record
    // as it is. A capacity of 0 or less switches this test off.
    if (cut->capacity > 0 && R.nnz > cut->capacity) return false;
    if (cutgen_check_cut(cut, static_cast<int>(o), R.nnz, R.cols, R.coefs, R.rhs, "FLOP", v,
                         min_violation(), zero_tol, ctx->settings.inttol, ws->lower, ws->upper, x,
                         nullptr, n, 1, ctx)) {
      cutgen_strengthen_cut(cut->nnz, cut->coefs, x, slacks, nullptr, &cut->rhs, cut->cols,
                            cut->sense, ctx->cuts.cut_small_tol, "FLOP", ctx, ws, 1);
      // Strengthening may change the coefficients and the right-hand side, so the score is taken
      // again from the stored cut rather than from v.
      double score = 0;
      divbandb_stored_cut_violation(cut->nnz, cut->sense, cut->coefs, cut->rhs, x, slacks,
                                    ws->lower, ws->upper, cut->cols, &score, 1, 0, ctx);
      cut->score = score;
    }
    // Before the first aggregation the record's cut must exceed 0.25 to end the search, afterwards
    // only 0.1. The test looks at the record, so a cut from an earlier round can satisfy it too.
    const double stop = round >= 1 && aggregations >= 1 ? kLaterViolation : kStrongViolation;
    return cut->sense != 0 && cut->score > stop;
  }

  // Step 1. -1 stop the search, 1 the flow cover formed a cut, 0 it did not.
  int flow_cover_step(int round) {
    // The distance kept from the bounds is ten times the least excess: S = 0.001 gives 0.01. The
    // last argument of the call, 0, leaves links scaled by general integers out of the flows.
    const FlowCoverRowTols tols{S, kFlowPathThreshold, 10 * S};
    const int u =
        divbandb_flow_cover_row_cut(ctx, ws, x, &R, pos, tols, call.vals, call.vals_size, 0);
    if (u == 0) return 0;
    // From here R is the cut itself, rewritten in place, and later aggregations build on it. A
    // violation above S sets seen, after which aggregations no longer count toward the limit L.
    const double v = violation();
    if (v > S) seen = true;
    if (v > S && v > min_violation() && offer(v, round)) return -1;
    strong -= u;
    return 1;
  }

  // Takes the candidates whose column left the row off the list.
  void drop_left_candidates() {
    int kept = 0;
    for (int q = 0; q < c; ++q) {
      const int j = list[q] < 0 ? ~list[q] : list[q];
      // Slack entries stay without a look at pos, which has slots for columns only.
      if (j >= n || pos[j] >= 0) list[kept++] = list[q];
    }
    c = kept;
  }

  int tighten(int mode) {
    int removed = 0;
    int changed = divbandb_relax_tighten_row(ctx, ws->lower, ws->upper, x, slacks, R.nnz, o, R.cols,
                                             R.coefs, &R.rhs, pos, &removed, mode, kTightenTol);
    // Once a term has left the row, the remaining ones may tighten further, so one more pass is
    // made. There is no third, even when the second removes terms again.
    if (removed > 0) {
      int again = 0;
      changed += divbandb_relax_tighten_row(ctx, ws->lower, ws->upper, x, slacks, R.nnz, o, R.cols,
                                            R.coefs, &R.rhs, pos, &again, mode, kTightenTol);
    }
    return changed;
  }

  // Step 2; true to stop the search.
  bool tighten_step(int round) {
    const int changed = tighten(2) + tighten(0);
    if (changed <= 0) return false;
    const double v = violation();
    if (v > rhs_tol) seen = true;
    const bool stop = v > rhs_tol && v > min_violation() && offer(v, round);
    // Runs whether or not the search stops, because the tightening can take columns out of the row
    // and their list entries would then point at no coefficient.
    drop_left_candidates();
    return stop;
  }

  // Undoes the ~j coding. A column that has left the row gives 0, which aggregate_once counts as a
  // failed try.
  double coefficient_of(int entry) const {
    const int j = entry < 0 ? ~entry : entry;
    if (j >= n) return h > 0 ? R.coefs[h - 1] : 0;
    return pos[j] >= 0 ? R.coefs[pos[j]] : 0;
  }

  // Step 4: the row that takes column j (coefficient Z in the row) out.
  Partner choose_row(int j, double Z) const {
    const bool binary = is_binary(ctx, ws, j);
    const int len = bandb_column_length(ctx, j);
    const int *rows = bandb_column_rows(ctx, j);
    const double *vals = bandb_column_values(ctx, j);
    Partner taken;
    bool taken_interesting = false;
    // Used only while no interesting row is found: the shortest row then wins, and it must have
    // fewer than n entries. The first interesting row displaces such a choice whatever its length.
    int fewest = n;
    for (int q = 0; q < len; ++q) {
      const int r = lmatrix_plain_index(rows[q]);
      const double a = vals[q];
      if (r >= m || !row_qualifies(r, a, Z, binary)) continue;
      Partner p = model_row(ctx, r);
      // The row is scored with the multiplier Z / a that aggregate_once will use, so the score
      // describes the row as it would stand after the elimination. A row whose new columns would
      // overflow R is passed over.
      p.a = a;
      if (!divbandb_flow_path_score_row(ctx, ws, x, R, pos, Z / a, p.length, p.cols, p.coefs, j, S,
                                        t, &p.score) ||
          R.nnz + p.score.fresh > R.capacity)
        continue;
      if (p.interesting()) {
        if (!taken_interesting || replaces(p, taken)) taken = p;
        taken_interesting = true;
      } else if (!taken_interesting && p.length < fewest) {
        taken = p;
        fewest = p.length;
      }
    }
    return taken;
  }

  bool row_qualifies(int r, double a, double Z, bool binary) const {
    const BbLpData &lp = ctx->lpdata;
    if (r == start || !(ws->row_marks[r] & kRowMarkFlowPath) || lp.row_sense[r] == kSenseFree)
      return false;
    // The comparisons are negated so that a NaN fails them as well.
    if (!(std::fabs(a) > S && std::fabs(a) <= kBig) || !(std::fabs(ws->row_rhs[r]) < kBig))
      return false;
    if (ws->row_used[r] != 0) return false;
    const int sense = lp.row_sense[r];
    // Subtracting an inequality keeps R valid only for one sign of the multiplier; an equation may
    // take either. With o = 1, Z = 2 and a = 4, a row of sense -1 gives -2 / -4 = 0.5 and passes,
    // while sense +1 gives -0.5 and is refused.
    if (sense != kSenseEqual && !(-o * Z / (sense * a) > 0)) return false;
    const SparseMatrix *rm = lp.row_matrix;
    if (rm->start[r + 1] - rm->start[r] >= kLongPartner) return false;
    return !class_refused(mip_row_class(ctx, r), binary);
  }

  // The entry of column j whose term the relaxation took out (its position lost).
  int lost_entry(int j) const {
    for (int q = 0; q < R.nnz; ++q)
      if (R.cols[q] == j) return q;
    return -1;
  }

  // Step 5 for the row p: subtracts mu times it; true when columns entered the row.
  bool subtract(const Partner &p, int eliminated, double mu) {
    // Tells whether a column that was absent from the row came in. Columns whose position was
    // merely lost do not count, and aggregate_once charges the limit L only for real newcomers.
    bool entered = false;
    std::vector<int> joined;
    for (int q = 0; q < p.length; ++q) {
      const int j = lmatrix_plain_index(p.cols[q]);
      if (j == eliminated || is_fixed(ws, j)) continue;
      // A position below -n other than kAggregationAbsent means that the relaxation took the term
      // out. If the column still has an entry k, pos becomes ~k, which is neither present nor
      // absent, so the column is handled as returning and not as fresh.
      if (pos[j] < -n && pos[j] != kAggregationAbsent) {
        const int k = lost_entry(j);
        pos[j] = k >= 0 ? ~k : kAggregationAbsent;
      }
      const bool present = pos[j] >= 0;
      const bool fresh = pos[j] == kAggregationAbsent;
      // Read before path_row_add changes the entry, since the sign test below compares the two
      // values. That call must leave pos[j] at a valid entry, because R.coefs[pos[j]] is read
      // right after it.
      const double old = present ? R.coefs[pos[j]] : 0;
      path_row_add(&R, pos, j, -mu * p.coefs[q]);
      entered |= fresh;
      if (!present) {
        if (!is_binary(ctx, ws, j)) joined.push_back(j);
        continue;
      }
      const double now = R.coefs[pos[j]];
      // An old coefficient of -2 with mu times the partner's at -3 becomes +1: in a <= row the
      // inflow has turned into an outflow, so it is no longer a candidate. A coefficient that
      // cancels is dropped likewise.
      const bool sign_change = (old > 0) != (now > 0) && std::fabs(now) > zero_tol;
      if ((sign_change || std::fabs(now) <= zero_tol) && !is_binary(ctx, ws, j)) drop_candidate(j);
    }
    for (int j : joined)
      if (std::fabs(R.coefs[pos[j]]) > zero_tol) classify(j, R.coefs[pos[j]]);
    return entered;
  }

  void drop_candidate(int j) {
    for (int q = 0; q < c; ++q)
      if (list[q] == j || list[q] == ~j) {
        // The last candidate fills the gap, so the order of the list is not kept.
        list[q] = list[--c];
        return;
      }
  }

  void raise_limit(int length) {
    // Short rows bring in few columns, so they extend the limit: a row of two entries always by
    // one, one of three only while L is below 20.
    if (length == 2 || (length <= 3 && L < kLimitRaiseCap)) ++L;
  }

  // Steps 3 to 5: one aggregation; false when the search ends.
  bool aggregate_once() {
    // list[0..w) holds the candidates that failed in this call; each chosen one is swapped to
    // position w, so the next pick starts behind it. w begins at 0 in each call, so earlier
    // failures are tried again on the changed row, whereas fails adds up over the whole search:
    // with L = 12 and nothing counted, it ends at 24.
    int w = 0;
    while (counted < L && w < c) {
      if (fails >= counted + 2 * L) return false;
      const int chosen =
          divbandb_flow_path_pick_column(ctx, ws, x, slacks, list, w, c, R, pos, h - 1, zero_tol);
      if (chosen < 0) return false;
      std::swap(list[chosen], list[w]);
      const int entry = list[w];
      const int j = entry < 0 ? ~entry : entry;
      const double Z = coefficient_of(entry);
      if (!(std::fabs(Z) > zero_tol && std::fabs(Z) < kBig)) {
        ++fails, ++w;
        continue;
      }
      Partner p;
      if (j >= n) {
        // A slack is eliminated through its own model row, where its coefficient is 1. It is not
        // among that row's columns, hence the eliminated column -1 in the scoring.
        p = model_row(ctx, j - n);
        p.a = 1;
        if (!divbandb_flow_path_score_row(ctx, ws, x, R, pos, Z, p.length, p.cols, p.coefs, -1, S,
                                          t, &p.score) ||
            R.nnz + p.score.fresh > R.capacity)
          p.row = -1;
      } else {
        p = choose_row(j, Z);
      }
      if (p.row < 0) {
        ++fails, ++w;
        continue;
      }
      // Checked before anything is changed, so that R, list and the row marks stay consistent when
      // the search ends here.
      if (call.n_rows + 1 >= m || call.n_rows + 1 > call.row_room) return false;
      if (p.row != start) add_path_row(p.row);
      // Z was read earlier, as the coefficient is lost here. A slack keeps its entry with
      // coefficient 0, while a column is dropped from the row; subtract() then skips that column
      // so it does not come back.
      if (j >= n)
        R.coefs[h - 1] = 0;
      else
        path_row_drop(&R, pos, pos[j], n);
      list[w] = list[--c];
      // For Z = 6 and p.a = 3, mu is 2: a partner right-hand side of 5 lowers R.rhs by 10, and
      // subtract() adds -2 times each partner coefficient.
      const double mu = Z / p.a;
      R.rhs -= mu * ws->row_rhs[p.row];
      raise_limit(p.length);
      const bool entered = subtract(p, j, mu);
      ++aggregations;
      if (entered && !seen) ++counted;
      return true;
    }
    return false;
  }

  int finish() {
    // The marks can go first because the cut to add is held in the record, not in R. A record of
    // sense 0 holds no cut.
    release();
    if (cut->sense == 0 || !(cut->score > min_violation())) return kFlowPathNoCut;
    const bool added =
        had_slack ? divbandb_add_cut_with_slacks(call.trials) == 1
                  : divbandb_add_column_cut(ctx, call.trials.room, cut->sense, cut->rhs, cut->nnz,
                                            cut->cols, cut->coefs, call.trials.round_cuts, cut->tag,
                                            call.trials.stats, ws->row_rhs) == 1;
    return added ? kFlowPathCutAdded : kFlowPathNoCut;
  }

  int run(int e, double rhs) {
    R.cols = call.cols;
    R.coefs = call.coefs;
    R.nnz = e;
    R.capacity = call.capacity;
    R.rhs = rhs;
    R.direction = static_cast<int>(o);
    for (int q = 0; q < e; ++q) {
      const int j = R.cols[q];
      if (j >= n) {
        list_slack(q);
        continue;
      }
      // Fixed columns get a position too, since later steps look them up, but they do not become
      // candidates.
      pos[j] = q;
      if (!is_fixed(ws, j)) classify(j, R.coefs[q]);
    }
    bool far = false;
    for (int q = 0; q < c; ++q) far |= list[q] < 0;
    // The search needs a linked inflow above S and at least one candidate that is not of that
    // kind; with strong == c nothing else could be eliminated.
    if (strong == 0 || (strong == c && !far)) {
      release();
      return kFlowPathNoCut;
    }
    // Each round tries the flow cover, tightens the row and makes one aggregation. If the first
    // round forms no cover cut the search is over; later rounds may fail to form one and still go
    // on aggregating.
    for (int round = 0;; ++round) {
      if (round == 0 || strong > 0) {
        const int formed = flow_cover_step(round);
        if (formed < 0) break;
        if (formed == 0 && aggregations == 0) break;
      }
      if (tighten_step(round)) break;
      if (!aggregate_once()) break;
    }
    return finish();
  }
};

// Step 2 of the pass: the linked and other columns of an equation, by side.
struct FlowSides {
  int in_count = 0, out_count = 0;
  double in_x = 0, in_y = 0, out_x = 0, out_y = 0;
  int positive_other = 0, nonpositive_other = 0;
};

FlowSides flow_sides(const MipBnbContext *ctx, const SeparationWorkspace *ws, const double *x,
                     int r) {
  FlowSides s;
  const SparseMatrix *rm = ctx->lpdata.row_matrix;
  for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
    const int j = lmatrix_plain_index(rm->index[e]);
    const double a = rm->value[e];
    // A column with a single entry appears in no other row, so it cannot carry flow on to a
    // partner row.
    if (is_fixed(ws, j) || bandb_column_length(ctx, j) <= 1) continue;
    const PathLiteral lit = path_flow_literal(ctx, ws, j, true);
    if (lit.b >= 0 && x[j] > kLinkedFlow) {
      const double y = lit.value(x);
      if (a > 0)
        ++s.in_count, s.in_x += x[j], s.in_y += y;
      else
        ++s.out_count, s.out_x += x[j], s.out_y += y;
    } else if (a > 0) {
      ++s.positive_other;
    } else {
      ++s.nonpositive_other;
    }
  }
  return s;
}

struct StartRecord {
  // The shift by one gives row 0 a sign as well.
  int code;  // r + 1 the row as it stands, -(r + 1) negated
  int count;
  float key;
};

// Picks the side whose linked columns will become the inflows. With linked columns on one side
// only, another column of the opposite sign must exist. With both, the larger flow wins: in_x = 7
// against out_x = 4 gives r + 1, and equal sums give no record.
bool start_record(const FlowSides &s, int r, StartRecord *rec) {
  const bool in = s.in_count > 0, out = s.out_count > 0;
  if (out && !in) {
    if (s.positive_other == 0) return false;
    *rec = {-(r + 1), s.out_count, static_cast<float>(s.out_y)};
    return true;
  }
  if (in && !out) {
    if (s.nonpositive_other == 0) return false;
    *rec = {r + 1, s.in_count, static_cast<float>(s.in_y)};
    return true;
  }
  if (!in) return false;
  if (s.out_x < s.in_x)
    *rec = {r + 1, s.in_count, static_cast<float>(s.in_y)};
  else if (s.out_x > s.in_x)
    *rec = {-(r + 1), s.out_count, static_cast<float>(s.out_y)};
  else
    return false;
  return true;
}

// Step 4: the start row's entries with sign s into the call's row; -1 when it is abandoned.
int collect_start(FlowPathCall &call, int r, double s) {
  // Fixed columns are left out here, as in subtract(), so ws->row_rhs has to account for their
  // share already.
  MipBnbContext *ctx = call.trials.ctx;
  SeparationWorkspace *ws = call.trials.ws;
  const double *x = call.trials.x;
  const SparseMatrix *rm = ctx->lpdata.row_matrix;
  const double tol = ctx->cuts.cut_small_tol;
  int e = 0;
  for (int q = rm->start[r]; q < rm->start[r + 1]; ++q) {
    const int j = lmatrix_plain_index(rm->index[q]);
    if (is_fixed(ws, j)) continue;
    if (e >= call.capacity) return -1;
    const double a = rm->value[q] * s;
    const PathLiteral lit = path_flow_literal(ctx, ws, j, true);
    // Abandons the row when a column marked as used is a linked inflow lying above its link at the
    // point. With capacity 10 and literal value 0.3 the link allows 3, so x = 4 gives the row up;
    // the tolerance grows with the capacity, here 11 * tol.
    if (a < 0 && lit.b >= 0 && (ctx->lpdata.col_flags[j] & kColDisaggUsed) &&
        x[j] - (link_capacity(ws, lit, j) + 1) * tol > lit.value(x) * link_capacity(ws, lit, j))
      return -1;
    call.cols[e] = j;
    call.coefs[e] = a;
    ++e;
  }
  return e;
}

}  // namespace

int divbandb_flow_path_pick_column(const MipBnbContext *ctx, const SeparationWorkspace *ws,
                                   const double *x, const double *slacks, const int *list,
                                   int first, int end, const AggregatedRow &row, const int *pos,
                                   int slack_pos, double slack_tol) {
  const int n = ctx->lpdata.col_count;
  int chosen = -1, weight = 0;
  bool far = false;
  double value = 0;
  for (int p = first; p < end; ++p) {
    const int entry = list[p];
    const int j = entry < 0 ? ~entry : entry;
    if (j >= n) {
      // The slack counts with weight 1. It loses to a far column and to one with two or more
      // entries, and otherwise needs the larger value.
      if (slack_pos < 0 || !(std::fabs(row.coefs[slack_pos]) > slack_tol)) continue;
      const double v = slacks ? std::fabs(slacks[j - n]) : 0;
      if (chosen < 0 || (!far && weight < 2 && value < v))
        chosen = p, far = false, weight = 1, value = v;
      continue;
    }
    if (pos[j] < 0) continue;
    const double v = ws->lower[j] > kBig ? x[j] - ws->lower[j] : x[j];
    const int wt = bandb_column_length(ctx, j);
    // A far column beats a near one; among far ones the larger value wins, then the longer column.
    // A near column replaces another only if it is longer and its value is no smaller: value 3
    // with 4 entries displaces value 3 with 2, but value 5 with 2 entries does not.
    bool take;
    if (entry < 0)
      take = chosen < 0 || !far || value < v || (value == v && weight < wt);
    else
      take = chosen < 0 || (!far && v >= value && wt > weight);
    if (take) chosen = p, far = entry < 0, weight = wt, value = v;
  }
  return chosen;
}

int divbandb_flow_path_score_row(const MipBnbContext *ctx, const SeparationWorkspace *ws,
                                 const double *x, const AggregatedRow &row, const int *pos,
                                 double mu, int length, const int *row_cols,
                                 const double *row_coefs, int eliminated, double S, double t,
                                 FlowPathRowScore *score) {
  *score = FlowPathRowScore{};
  const double o = row.direction < 0 ? -1.0 : 1.0;
  for (int q = 0; q < length; ++q) {
    const int j = lmatrix_plain_index(row_cols[q]);
    if (j == eliminated || is_fixed(ws, j)) continue;
    const bool present = pos[j] >= 0;
    const double old = present ? row.coefs[pos[j]] : 0;
    // The coefficient as subtract() would leave it. Nothing is written to the row or to pos, so
    // any number of rows can be scored against the same state.
    const double w = old - mu * row_coefs[q];
    if (std::fabs(w) > kBig) return 0;
    // Counted before the test for a vanishing coefficient, so the capacity check of the callers
    // also covers entries that turn out as zero.
    if (pos[j] == kAggregationAbsent) ++score->fresh;
    if (std::fabs(w) < ctx->settings.zero_tol) continue;
    const PathLiteral lit = path_flow_literal(ctx, ws, j, true);
    if (lit.b >= 0 && o * w < 0 && x[j] > S) {
      const double y = lit.value(x);
      ++score->linked_inflows;
      score->literal_sum += y;
      // Measures by how much the flow exceeds what its literal grants: o = 1, w = -2, x = 5,
      // capacity 10 and literal value 0.3 add 2 * (5 - 3) = 4. Outflows add their whole term
      // below, and choose_row prefers a small total.
      score->excess += -o * w * (x[j] - link_capacity(ws, lit, j) * y);
    } else if (lit.b < 0 && present && bnb_int_index(ctx, j) < 0 && o * w < 0 &&
               ws->col_values[j] > t) {
      ++score->open_inflows;
    } else if (!present && pos[j] != kAggregationAbsent) {
      ++score->returning;
    } else if (o * w > 0) {
      score->excess += o * w * x[j];
    }
  }
  return 1;
}

int divbandb_flow_path_aggregate(FlowPathCall &call, int e, int sense, int start, double rhs) {
  CutCandidate *cut = call.trials.cut;
  // The record is emptied before the checks, so an early return leaves no cut of an earlier search
  // in it. n_rows has to be 0 as well, since release() walks that many rows.
  cut->sense = 0;
  cut->nnz = 0;
  cut->score = 0;
  call.n_rows = 0;
  const int n = call.trials.ctx->lpdata.col_count;
  // list needs n + 1 ints and pos n, so 100 columns take 201.
  if (call.ints_size < 2 * n + 1 || !(std::fabs(rhs) < kBig) || call.row_room < 1 ||
      call.capacity < e)
    return kFlowPathNoCut;
  Search search(call, sense, start);
  if (start >= 0) search.add_path_row(start);
  return search.run(e, rhs);
}

int divbandb_flow_path_cuts(FlowPathCall &call) {
  MipBnbContext *ctx = call.trials.ctx;
  SeparationWorkspace *ws = call.trials.ws;
  const std::vector<int> &listed = ws->flow_path_rows;
  const int count = static_cast<int>(listed.size());
  if (count < 2 || count > 2 * call.vals_size) return 0;
  std::vector<StartRecord> records;
  for (int r : listed) {
    // Only an equation can be read as <= after multiplying it by either sign, which the start
    // records rely on.
    if (ctx->lpdata.row_sense[r] != kSenseEqual) continue;
    StartRecord rec{};
    if (start_record(flow_sides(ctx, ws, call.trials.x, r), r, &rec)) records.push_back(rec);
  }
  // Rows with few linked columns come first, then those with the smaller literal sum; the stable
  // sort keeps the listed order on ties.
  std::stable_sort(records.begin(), records.end(), [](const StartRecord &a, const StartRecord &b) {
    return a.count != b.count ? a.count < b.count : a.key < b.key;
  });
  int found = 0, visited = 0;
  for (const StartRecord &rec : records) {
    if (++visited % kPollEvery == 0 && call.err) {
      const int stop = divbandb_poll_cut_callbacks(ctx);
      if (stop) {
        *call.err = stop;
        break;
      }
    }
    const int r = std::abs(rec.code) - 1;
    // A positive code negates the row, so the linked columns of the chosen side get negative
    // coefficients. In the <= form passed on below (sense 1) those are the inflows.
    const double s = rec.code > 0 ? -1.0 : 1.0;
    if (divbandb_row_outside_block(ctx, ws, r)) continue;
    if (call.trials.room - *call.trials.round_cuts - call.reserved < 1) break;
    const int e = collect_start(call, r, s);
    if (e < 0) continue;
    if (divbandb_flow_path_aggregate(call, e, 1, r, s * ws->row_rhs[r]) != kFlowPathCutAdded)
      continue;
    ++found;
    // The search has already reset these marks to 0; setting them again keeps the rows of an added
    // cut from serving as partners for later start rows.
    for (int q = 0; q < call.n_rows; ++q) ws->row_used[call.rows[q]] = kRowUsedByCut;
  }
  return found;
}

namespace {

constexpr int kFlowPathKeepCuts = 3;  // fewer flow path cuts on an early pass switch them off
constexpr int kFlowPathEarlyPasses = 3;

}  // namespace

int divbandb_flow_path_run(const MipView &view, SeparatorCall &call) {
  const SeparationCall &c = *call.pass;
  SeparationWorkspace *ws = c.ws;
  if (ws->flow_path_rows.empty()) return 0;
  SeparationScratch *s = c.scratch;
  FlowPathCall fp;
  fp.trials = divbandb_aggregated_row_trials(c);
  fp.slacks = mip_relaxation_slacks(view.records);
  fp.vals = s->path_vals.data();
  fp.vals_size = static_cast<int>(s->path_vals.size());
  fp.ints = s->agg_ints.data();
  fp.ints_size = static_cast<int>(s->agg_ints.size());
  fp.rows = s->agg_rows.data();
  fp.row_room = static_cast<int>(s->agg_rows.size());
  fp.cols = s->agg_cols.data();
  fp.coefs = s->agg_coefs.data();
  // Columns and coefficients are filled in parallel, so the shorter buffer sets the limit.
  fp.capacity = static_cast<int>(std::min(s->agg_cols.size(), s->agg_coefs.size()));
  fp.agg_setting = c.agg_limit;
  fp.reserved = *c.reserve;
  fp.err = c.err;
  const int before = *c.round_cuts;
  const int found = divbandb_flow_path_cuts(fp);
  int f = 0;
  if (found > 0) {
    // Counts by the change of the round's counter and not by found, and the same starting value is
    // used to charge the reserve.
    f = *c.round_cuts - before;
    divbandb_charge_reserve(c, before);
  }
  // Applies to passes 0 to 2, and also when no cut was found: fewer than three cuts there clear
  // the flag, while from pass 3 on a poor yield leaves it alone.
  if (c.pass_no < kFlowPathEarlyPasses && f < kFlowPathKeepCuts) ws->flow_path_active = 0;
  return *c.err;
}
