// The cuts of a combined tableau row: implied bounds of its basic column, the integrality proof
// and the cut search of the row cut methods.
#include "mip/cuts/combined_row_cuts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mip/context/best_bound.h"
#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/cut_acceptance.h"
#include "mip/cuts/cut_slack_elimination.h"
#include "mip/cuts/cut_strengthen.h"
#include "mip/cuts/row_cut_methods.h"
#include "mip/cuts/row_variant_cuts.h"
#include "mip/cuts/tableau_cut_terms.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

// Bounds and values beyond this count as infinite in the bound step.
constexpr double kBig = 1e8;
constexpr double kInfinite = 1e30;
// Rows longer than these keep only the rounding-type methods.
constexpr int kLongRow = 1000;
constexpr int kVeryLongRow = 2000;
// The least score the row methods offer a cut at while the round's tolerance is above it.
constexpr double kMethodTol = 0.1;
// A cut of this violation is added whatever its length.
constexpr double kStrongViolation = 0.5;
// Bits the methods of a long row keep, and column flag of a continuous integer-valued column.
constexpr int kLongRowBits =
    kRowCutBitGomory | kRowCutBitCoefficient | kRowCutBitGcd | kRowCutBitMir;
constexpr int kColIntegerLike = 0x8;
// The two-entry rule moves a bound by at most this many units: each unit it moves holds, and a
// row whose other entry is fractional at every value would move it on without end.
constexpr int kTwoEntrySteps = 1000;

bool is_integer_entry(const MipBnbContext *ctx, int v) {
  const std::vector<int> &map = ctx->ipdata.int_map;
  return v >= 0 && v < static_cast<int>(map.size()) && map[v] >= 0;
}

bool is_integer_valued(const MipBnbContext *ctx, int j) {
  const std::vector<int> &flags = ctx->lpdata.col_flags;
  return is_integer_entry(ctx, j) ||
         (j < static_cast<int>(flags.size()) && (flags[j] & kColIntegerLike));
}

bool is_basic(const TableauRowCall &call, int v) {
  const int n = call.ctx->lpdata.col_count;
  return v < n ? call.col_status[v] >= 0 : call.row_status[v - n] >= 0;
}

// The range of entry v's variable: a column's bounds (infinite beyond 1e8), a slack's room by
// its row's direction ([0, s] for <=, [-s, 0] for >=, [0, 0] for an equation).
void entry_range(const TableauRowCall &call, int v, double *lo, double *hi) {
  MipBnbContext *ctx = call.ctx;
  const int n = ctx->lpdata.col_count, m = ctx->lpdata.row_count;
  if (v < n) {
    *lo = call.lower[v] > -kBig ? call.lower[v] : -kInfinite;
    *hi = call.ws->upper[v] < kBig ? call.ws->upper[v] : kInfinite;
    return;
  }
  const int r = v - n;
  int direction = 0;
  double s = 0;
  if (r < m) {
    direction = ctx->lpdata.row_sense[r];
    s = direction == kSenseFree ? kInfinite : cutgen_row_slack_width(ctx, r);
  } else {
    char sense = 'E';
    const int cut = r - m;
    cutpool_get_senses(ctx->model, 1, &cut, &sense);
    direction = sense == 'G' ? -1 : (sense == 'L' ? 1 : 0);
    s = direction == 0 ? 0 : cutpool_get_slack_bound(ctx->model, cut);
  }
  if (!(s < kBig)) s = kInfinite;
  *lo = direction < 0 ? -s : 0;
  *hi = direction > 0 || direction == kSenseFree ? s : 0;
  if (direction == kSenseFree) *lo = -kInfinite;
}

double nearest(double v) {
  return std::floor(v + 0.5);
}

// Whether the other entry of a two-entry row cannot take the value the row asks of it.
bool not_integral(double v, double tol) {
  v = std::fabs(v);
  return 10 * v <= kBig && std::fabs(v - nearest(v)) >= std::min(0.001, tol * (v + 10));
}

// What one scan of the row finds.
struct RowScan {
  double activity = 0;
  int basic = 0;
  int basic_entry = -1;  // position of S
  int integer = 0;
  int fractional = 0;
};

RowScan scan_row(const TableauRowCall &call, int count, const int *idx, const double *coefs) {
  const MipBnbContext *ctx = call.ctx;
  const int n = ctx->lpdata.col_count;
  const double zero_tol = ctx->settings.zero_tol, rhs_tol = ctx->cuts.bound_round_tol;
  RowScan s;
  for (int k = 0; k < count; ++k) {
    const int v = idx[k];
    const double a = coefs[k];
    if (v < n) s.activity += a * call.x[v];
    if (is_basic(call, v)) {
      ++s.basic;
      if (v >= n || std::fabs(a - 1) <= zero_tol) s.basic_entry = k;
    }
    if (is_integer_entry(ctx, v)) ++s.integer;
  }
  for (int k = 0; k < count; ++k) {
    const double a = std::fabs(coefs[k]);
    const double gap = std::fabs(nearest(a) - a);
    if (idx[k] < n ? (k != s.basic_entry && gap > zero_tol) : gap > rhs_tol) ++s.fractional;
  }
  return s;
}

// The implied bound step on the basic column S (entry `at`, coefficient Y > 0).
struct BoundStep {
  TableauRowCall *call;
  int count;
  const int *idx;
  const double *coefs;
  double rhs;
  int at;
  double q, r;  // the rounding margin and the integrality tolerance of the two-entry rule
  int other = -1;
};

// Whether the two-entry rule refuses x_S = value: the other entry is integer and the row asks a
// fractional value of it.
bool two_entry_refuses(const BoundStep &b, double value) {
  if (b.other < 0 || !is_integer_entry(b.call->ctx, b.idx[b.other])) return false;
  return not_integral((b.rhs - b.coefs[b.at] * value) / b.coefs[b.other], b.r);
}

// Lists the bound of S in the scratch record (sense -1: x_S >= value, +1: x_S <= value).
void offer_bound(const BoundStep &b, int sense, double value) {
  TableauRowCall &call = *b.call;
  MipBnbContext *ctx = call.ctx;
  int col = b.idx[b.at];
  double one = 1;
  cutgen_check_cut(call.scratch, sense, 1, &col, &one, value, "IBOU", 1.0, call.min_violation,
                   ctx->settings.zero_tol, ctx->settings.inttol, call.lower, call.ws->upper, call.x,
                   nullptr, ctx->lpdata.col_count, 1, ctx);
}

// Returns kTableauTaken when a listed bound cuts off the point, else kTableauNothing.
int implied_bounds(BoundStep b) {
  TableauRowCall &call = *b.call;
  const MipBnbContext *ctx = call.ctx;
  const int s = b.idx[b.at];
  const double y = b.coefs[b.at];
  if (!(y > 0) || !is_integer_valued(ctx, s)) return kTableauNothing;
  double least = 0, largest = 0;
  for (int k = 0; k < b.count && (least > -kInfinite || largest < kInfinite); ++k) {
    if (k == b.at) continue;
    if (b.count == 2) b.other = k;
    double lo = 0, hi = 0;
    entry_range(call, b.idx[k], &lo, &hi);
    const double a = b.coefs[k];
    const double at_least = a > 0 ? lo : hi, at_largest = a > 0 ? hi : lo;
    least = at_least <= -kInfinite || at_least >= kInfinite || least <= -kInfinite
                ? -kInfinite
                : least + a * at_least;
    largest = at_largest <= -kInfinite || at_largest >= kInfinite || largest >= kInfinite
                  ? kInfinite
                  : largest + a * at_largest;
  }
  const double lb = call.lower[s], ub = call.ws->upper[s], xs = call.x[s];
  if (largest < kInfinite) {
    const double z = (b.rhs - largest) / y;
    if (z > lb + b.q && z > -kBig && z < kBig) {
      double bound = std::ceil(z - b.q);
      if (bound <= lb) {
        bound = lb;
        if (two_entry_refuses(b, bound)) bound = lb + 1;
      }
      if (bound > lb) {
        for (int step = 0;
             step < kTwoEntrySteps && bound < std::min(kBig, ub) && two_entry_refuses(b, bound);
             ++step)
          bound += 1;
        offer_bound(b, -1, bound);
        if (bound > xs) return kTableauTaken;
      }
    }
  }
  if (least > -kInfinite) {
    const double z = (b.rhs - least) / y;
    if (z < ub - b.q && z > -kBig && z < kBig) {
      double bound = std::floor(z + b.q);
      if (bound >= ub) {
        bound = ub;
        if (two_entry_refuses(b, bound)) bound = ub - 1;
      }
      if (bound < ub) {
        for (int step = 0;
             step < kTwoEntrySteps && bound > std::max(-kBig, lb) && two_entry_refuses(b, bound);
             ++step)
          bound -= 1;
        offer_bound(b, 1, bound);
        if (bound < xs) return kTableauTaken;
      }
    }
  }
  return kTableauNothing;
}

// The node has no integer point. Only at the root, whose bounds are global, does that settle the
// solve: optimal with the incumbent, or infeasible without one.
void settle_integer_infeasible(MipBnbContext *ctx) {
  if (ctx->cuts.cut_node_depth > 0) return;
  MipSolution *mip = ctx->model->mip_solution;
  if (ctx->outcome.mip_status == 3) {
    ctx->outcome.mip_status = 4;
    if (mip) {
      mip->status = kSolStatusOptimal;
      bandb_publish_best_bound(ctx, mip->obj);
      ctx->bounds.best_bound = mip->obj * ctx->lpdata.obj_sign;
    }
  } else {
    ctx->outcome.mip_status = 2;
    if (mip) mip->status = kSolStatusInfeasible;
  }
}

void clear_record(CutCandidate *rec) {
  rec->score = 0;
  rec->sense = 0;
  rec->nnz = 0;
}

// Hands the scratch record's cut to the held cut unless the held cut keeps its own.
void hand_to_held(const TableauRowCall &call) {
  const CutCandidate *r = call.scratch;
  CutCandidate *h = call.held;
  if (std::strcmp(r->tag, "MIGC") == 0) return;
  if (h->sense != 0 && h->nnz > 0) {
    const double v = r->score, vh = h->score;
    const bool better = v > 1.001 * vh || (std::fabs(v - vh) < 1e-4 && r->nnz < h->nnz);
    if (h->hold_value != 0 || !better) return;
  }
  h->nnz = r->nnz;
  h->rhs = r->rhs;
  h->sense = r->sense;
  h->score = r->score;
  h->free_count = r->free_count;
  h->int_count = r->int_count;
  h->binary_count = r->binary_count;
  h->active_int_count = r->active_int_count;
  std::copy(r->cols, r->cols + r->nnz, h->cols);
  std::copy(r->coefs, r->coefs + r->nnz, h->coefs);
  std::memcpy(h->tag, r->tag, sizeof h->tag);
}

// The least score the row methods offer a cut at: kMethodTol, or the round's tolerance once the
// round loop has lowered it below. A rounding cut of a tableau row is scaled by its largest
// coefficient, which its continuous entries make large, so that its score stays below 0.1 on
// rows with many of them (misc06: 0.05 to 0.09 on every fractional row): with a fixed 0.1 the
// rounds found no cut there and the root bound stayed at the relaxation's.
double method_tol(const TableauRowCall &call) {
  return std::min(kMethodTol, call.min_violation);
}

// Runs the row methods on the row in both directions (the row is an equation).
void run_row_methods(TableauRowCall *call, double rhs, int count, int *idx, double *coefs,
                     const RowScan &scan, TableauArea area) {
  MipBnbContext *ctx = call->ctx;
  RowCutBuffers buffers;
  buffers.cut = area.doubles;
  // The ranges take twice the row: the lifted cover works on a copy behind them.
  buffers.ranges = area.doubles + count;
  buffers.room = 2 * count;
  buffers.work = area.doubles + 3 * count;
  buffers.work_room = area.double_room - 3 * count;
  buffers.ints = area.ints;
  buffers.int_room = area.int_room / 2;
  const int kind = scan.integer == count ? 2 : 1;
  const int n = ctx->lpdata.col_count;
  divbandb_row_cut_methods(1, coefs, call->x, nullptr, rhs, count, idx, call->lower,
                           call->ws->upper, &buffers, call->level_bits, method_tol(*call),
                           ctx->cuts.cut_small_tol, n, ctx, call->scratch, kind, 0, -1, call->ws);
  divbandb_row_cut_methods(-1, coefs, call->x, nullptr, rhs, count, idx, call->lower,
                           call->ws->upper, &buffers, call->level_bits, method_tol(*call),
                           ctx->cuts.cut_small_tol, n, ctx, call->scratch, 0, 0, -1, call->ws);
}

// Whether the scratch record holds a rounding cut strong enough that the variants are not tried.
bool holds_strong_rounding(const CutCandidate *r) {
  return r->sense != 0 && r->score >= kStrongViolation &&
         (std::strcmp(r->tag, "MIGC") == 0 || std::strcmp(r->tag, "GMRY") == 0);
}

// The row variant separator on the row, read both ways (the row is an equation), the plain row
// left out since the methods had it. Its form of the row takes the front of the areas, the
// methods' buffers and the substitutions' column positions the rest.
void run_row_variants(TableauRowCall *call, double rhs, int count, const int *idx,
                      const double *coefs, TableauArea area) {
  MipBnbContext *ctx = call->ctx;
  const int n = ctx->lpdata.col_count;
  if (holds_strong_rounding(call->scratch) || area.int_room < 2 * (count + n) ||
      area.double_room < 5 * count)
    return;
  RowCutBuffers buffers;
  buffers.cut = area.doubles + count;
  buffers.ranges = area.doubles + 2 * count;
  buffers.room = 2 * count;
  buffers.work = area.doubles + 4 * count;
  buffers.work_room = area.double_room - 4 * count;
  buffers.ints = area.ints + count + n;
  buffers.int_room = (area.int_room - count - n) / 2;
  RowVariantCall v;
  v.ctx = ctx;
  v.ws = call->ws;
  v.x = call->x;
  v.lower = call->lower;
  v.buffers = &buffers;
  v.cols = area.ints;
  v.coefs = area.doubles;
  v.positions = area.ints + count;
  v.bits = call->level_bits;
  v.min_score = method_tol(*call);
  v.record = call->scratch;
  divbandb_row_variant_cuts(v, 1, 1, count, idx, coefs, rhs, 1);
}

// The scratch record's cut over columns only, with its efficacy; false when it has none left.
bool rewrite_in_columns(TableauRowCall *call, TableauArea area, double *violation) {
  MipBnbContext *ctx = call->ctx;
  CutCandidate *r = call->scratch;
  const int n = ctx->lpdata.col_count;
  if (area.int_room < n || area.double_room < n) return false;
  if (!divbandb_cut_eliminate_slacks(ctx, call->ws, &r->rhs, &r->nnz, r->cols, r->coefs, area.ints,
                                     area.doubles, r->sense, call->x) ||
      r->nnz == 0)
    return false;
  const double *upper = call->ws->upper;
  divbandb_cut_efficacy(r->nnz, r->sense, r->coefs, r->rhs, call->x, call->lower, upper, r->cols,
                        violation);
  if (divbandb_substitute_small_terms(ctx, call->ws, r->sense, &r->rhs, r->nnz, r->cols, r->coefs,
                                      call->x, *violation) > 0)
    divbandb_cut_efficacy(r->nnz, r->sense, r->coefs, r->rhs, call->x, call->lower, upper, r->cols,
                          violation);
  r->score = *violation;
  return true;
}

// Adds the scratch record's accepted cut, or turns a one-entry cut into a bound.
int place_cut(TableauRowCall *call, double violation) {
  MipBnbContext *ctx = call->ctx;
  CutCandidate *r = call->scratch;
  const int n = ctx->lpdata.col_count;
  const double zero_tol = ctx->settings.zero_tol;
  const double *upper = call->ws->upper;
  cutgen_strengthen_cut(r->nnz, r->coefs, call->x, nullptr, nullptr, &r->rhs, r->cols, r->sense,
                        ctx->cuts.cut_small_tol, r->tag, ctx, call->ws, 0);
  if (r->nnz > std::max(50, n / 10)) {
    const bool priced = 4 * r->nnz <= std::min(n, 1000);
    const std::vector<double> &dj = ctx->relax.snapshot.dj;
    divbandb_drop_bound_terms(ctx, r->sense, &r->rhs, r->nnz, r->cols, r->coefs, call->x,
                              call->lower, upper, priced && !dj.empty() ? dj.data() : nullptr);
  }
  int kept = 0, last = -1;
  for (int k = 0; k < r->nnz; ++k)
    if (std::fabs(r->coefs[k]) > zero_tol) ++kept, last = k;
  if (kept == 1) {
    int col = r->cols[last];
    double coef = r->coefs[last];
    const int sense = r->sense;
    const double rhs = r->rhs;
    clear_record(r);
    cutgen_check_cut(r, sense, 1, &col, &coef, rhs, "COV", 1.0, call->min_violation, zero_tol,
                     ctx->settings.inttol, call->lower, upper, call->x, nullptr, n, 1, ctx);
    clear_record(r);
    return kTableauTaken;
  }
  if (divbandb_add_cut(ctx, call->pool_limit, r->sense, zero_tol, r->rhs, r->nnz, r->cols, r->coefs,
                       call->cut_count, 0, call->ws->row_rhs, 1, r->tag) != 1)
    return kTableauNothing;
  divbandb_count_tableau_cut(call->stats, r->tag);
  call->violation_sum += violation;
  call->nonzero_sum += r->nnz;
  return kTableauCutAdded;
}

}  // namespace

int divbandb_combined_row_cuts(TableauRowCall *call, double rhs, int complete, int count, int *idx,
                               double *coefs, double density, TableauArea area) {
  if (count == 0 || !complete) return kTableauNothing;
  MipBnbContext *ctx = call->ctx;
  const int n = ctx->lpdata.col_count;
  const double rhs_tol = ctx->cuts.bound_round_tol;
  const RowScan scan = scan_row(*call, count, idx, coefs);
  const int s = scan.basic_entry;
  double theta = 0;
  if (s >= 0 && idx[s] < n) {
    const double f = call->x[idx[s]] - std::floor(call->x[idx[s]]);
    theta = std::min(f, 1 - f);
  }
  if (scan.basic == 1 && s >= 0 && idx[s] == call->column && idx[s] < n) {
    const double q = std::max(1e-5, std::min(0.1, std::max(10 * rhs_tol, ctx->settings.inttol)));
    const double r = std::max(1e-6, rhs_tol);
    if (implied_bounds(BoundStep{call, count, idx, coefs, rhs, s, q, r}) == kTableauTaken)
      return kTableauTaken;
  }
  if (!(std::fabs(scan.activity - rhs) < rhs_tol)) return kTableauNothing;
  if (scan.fractional == 0 && scan.integer == count) {
    const double a = nearest(std::fabs(rhs));
    if (!(std::fabs(a - std::fabs(rhs)) > (1 + a) * ctx->settings.inttol)) return kTableauNothing;
    settle_integer_infeasible(ctx);
    return kTableauInfeasible;
  }
  bool skip = scan.integer == 0 || (scan.integer >= 100 && theta <= 0.05 && scan.fractional > 0);
  int bits = call->level_bits;
  if (count > kLongRow && ((scan.integer > kLongRow && !skip) || count > kVeryLongRow) &&
      (bits & kRowCutBitGomory))
    bits &= kLongRowBits;
  TableauRowCall methods = *call;
  methods.level_bits = bits;
  clear_record(call->scratch);
  if (area.double_room < 4 * count) return kTableauNothing;
  if (!skip) run_row_methods(&methods, rhs, count, idx, coefs, scan, area);
  if (area.double_room > 2 * count)
    run_row_variants(&methods, rhs, count, idx, coefs, area);
  CutCandidate *r = call->scratch;
  if (r->sense == 0 || r->nnz == 0) return kTableauNothing;
  double violation = 0;
  if (!rewrite_in_columns(call, area, &violation)) {
    clear_record(r);
    return kTableauNothing;
  }
  if (violation > call->min_violation &&
      (r->nnz < kLongRow || r->nnz < density || violation >= kStrongViolation))
    return place_cut(call, violation);
  hand_to_held(*call);
  return kTableauNothing;
}
