// Implications between GUB rows through one binary column.
#include "mippresolve/mip_gub_implications.h"

#include <cmath>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_row_tests.h"
#include "presolve/lp_presolve.h"

namespace {

// A row of class 6 holds its odd binary with a coefficient of this magnitude or more.
constexpr double kOddCoefficient = 1.5;
// The product counts stored entries, not live ones: two rows of 11 entries give 10 * 10 = 100 and
// still get edges, rows of 11 and 12 give 110 and get none.
constexpr int kEdgeProductLimit = 100;

// State of one call, shared by the steps below. They return non-zero only for a final result,
// which stops the walk; an ordinary change is kept in `result`, so a step's return of 0 does not
// mean that nothing changed.
struct Walk {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  const MipPresolveTolerances *settings;
  PresolveCounters *counters;
  const MipGubImplicationArgs &args;
  MipFixedColumns *fixed;
  int result = kPassNoChange;
};

bool live_entry(const MipPresolveContext *ctx, const SparseMatrix *rw, int p) {
  return rw->value[p] != 0.0 && mipgub_column_live(ctx, rw->index[p]);
}

// The sign that reads a listed row's literals: -1 for class 15 or a greater-or-equal row.
double listed_sign(const BbLpData *lp, int a) {
  // For -x - w >= -1 the sign is -1, and -1 * -1 > 0 reads the literals as x and w, as in x + w <=
  // 1.
  return lp->row_class[a] == kRowSetPackingReversed || lp->row_sense[a] == kSenseGreater ? -1.0
                                                                                         : 1.0;
}

// A row of class 6 qualifies only as an inequality in which x's coefficient exceeds 1.5 in
// magnitude; with a coefficient of 1, x would be a unit literal, which the row does not set
// against the other unit literals.
bool comparable_row(const MipPresolveContext *ctx, const MipGubImplicationArgs &args, int a) {
  const BbLpData *lp = ctx->lp;
  if (a < 0 || mippresl_row_deleted(lp, a)) return false;
  if (args.row_marks && args.row_marks[a] != 0) return false;
  const int cls = lp->row_class[a];
  if (mipgub_is_gub_class(cls)) return true;
  return cls == kRowOddBinaryForcing && lp->row_sense[a] != kSenseEqual &&
         std::fabs(mipgub_row_coefficient(ctx, a, args.x)) > kOddCoefficient;
}

// Fixes column w so that its literal (sign `literal` of its coefficient) is 0.
int fix_false(Walk *s, int w, double literal, int tag) {
  if (!mipgub_column_live(s->ctx, w)) return kPassNoChange;
  // Literal w is made false by w = 0, literal 1 - w by w = 1. On failure w is not listed.
  if (!mipgub_fix_binary(s->ctx, s->stack, s->counters, w, literal > 0 ? 0 : 1, 1, tag))
    return kPassNoMemory;
  // With its mark gone, w no longer counts as a literal of row a when further GUB rows are
  // compared. The caller's list must have room for it.
  s->args.literal_marks[w] = 0;
  s->fixed->list[s->fixed->count++] = w;
  s->result = kPassChanged;
  return kPassNoChange;
}

// Fixes every live literal of row i to 0 but those of x and w (sign `sign` reads the row).
int fix_others(Walk *s, int i, double sign, int w, int tag) {
  const SparseMatrix *rw = s->ctx->lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (!live_entry(s->ctx, rw, p) || k == s->args.x || k == w) continue;
    if (fix_false(s, k, sign * rw->value[p], tag) == kPassNoMemory) return kPassNoMemory;
  }
  return kPassNoChange;
}

// Rows a and p make w's literal and x's an exact choice. Returns 0 or a final result.
int exact_choice(Walk *s, int a, double e, int p, double o, int w) {
  MipPresolveContext *ctx = s->ctx;
  BbLpData *lp = ctx->lp;
  const bool forcing_row = lp->row_class[a] == kRowOddBinaryForcing;
  s->result = kPassChanged;
  // With a: x + w + u <= 1 and p: (1 - x) + (1 - w) + v <= 1, p needs x + w >= 1 + v, so x + w = 1
  // and u = v = 0. A row of class 6 keeps its other literals, since it does not tie them to w.
  if (!forcing_row) {
    if (mipgub_live_count(lp, a) > 2 && fix_others(s, a, e, w, kGubChoiceRowTag) != 0)
      return kPassNoMemory;
    mipgub_make_equation(ctx, a);
  }
  if (mipgub_live_count(lp, p) > 2 && fix_others(s, p, o, w, kGubChoicePartnerTag) != 0)
    return kPassNoMemory;
  const double t = s->settings ? s->settings->feas_tol : MipPresolveTolerances{}.feas_tol;
  const double r = s->settings ? s->settings->zero_tol : MipPresolveTolerances{}.zero_tol;
  // The fixings changed both rows, so their stored data are renewed before the test reads them.
  // The test comes before p is deleted, so that a contradiction in p still counts.
  for (int row : {p, a}) {
    bblpdata_mark_stale(lp, row);
    mippresl_refresh_row(ctx, row);
    if (mippresl_row_redundancy_test(lp, row, t, r) < 0) return kPassInfeasible;
  }
  if (forcing_row) {
    mipgub_make_equation(ctx, p);
    return kPassNoChange;
  }
  // Row a now says that exactly one of the two literals is true, hence exactly one of their
  // complements in p.
  const int d = mippresl_delete_row(p, ctx, s->counters, 0, 0, nullptr, nullptr, nullptr, 0);
  return d < 0 || d > 2 ? d : kPassNoChange;
}

// Row a against GUB row p, in which x has the opposite literal. 0 or a final result.
int compare_rows(Walk *s, int a, double e, int p) {
  MipPresolveContext *ctx = s->ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const double o = mipgub_row_orientation(ctx->lp, p);
  const int x = s->args.x;
  for (int q = rw->start[p]; q < rw->start[p + 1]; ++q) {
    const int w = rw->index[q];
    const int mark = s->args.literal_marks[w];
    if (!live_entry(ctx, rw, q) || w == x || mark == 0) continue;
    const double d = rw->value[q];
    // Same literal in both rows: x + w <= 1 and (1 - x) + w <= 1 add up to 2w <= 1, so w = 0.
    if (mark * o * d > 0) {
      if (fix_false(s, w, o * d, kGubSameLiteralTag) == kPassNoMemory) return kPassNoMemory;
      // The comparison rests on x being free, so it ends once x is no longer live.
      if (!mipgub_column_live(ctx, x)) return kPassNoChange;
      continue;
    }
    // One opposite literal settles the pair: the other live literals of p are fixed there, so the
    // rest of p needs no look.
    return exact_choice(s, a, e, p, o, w);
  }
  return kPassNoChange;
}

// Each live column of a gets the sign of its literal there.
void mark_literals(const MipPresolveContext *ctx, int a, double e, int *marks) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[a]; p < rw->start[a + 1]; ++p)
    if (live_entry(ctx, rw, p)) marks[rw->index[p]] = e * rw->value[p] > 0 ? 1 : -1;
}

// The implied conflicts between a's literals beside x and p's literals outside a.
void record_edges(Walk *s, int a, double e, int p) {
  MipPresolveContext *ctx = s->ctx;
  ConflictGraph *g = ctx->graph;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  const int len_a = rw->start[a + 1] - rw->start[a], len_p = rw->start[p + 1] - rw->start[p];
  if ((len_a - 1) * (len_p - 1) > kEdgeProductLimit) return;
  const double o = mipgub_row_orientation(ctx->lp, p);
  const int x = s->args.x, n = g->n, limit = 6 * ctx->lp->col_count;
  for (int q = rw->start[p]; q < rw->start[p + 1]; ++q) {
    const int v = rw->index[q];
    if (!live_entry(ctx, rw, q) || v == x || s->args.literal_marks[v] != 0 || v >= n) continue;
    // Literal v is node v and 1 - v is node v + n: with n = 10, the complement of column 3 is node
    // 13. Columns from n upwards have no node and were passed over.
    const int node_v = rw->value[q] * o > 0 ? v : v + n;
    for (int k = rw->start[a]; k < rw->start[a + 1]; ++k) {
      const int w = rw->index[k];
      if (!live_entry(ctx, rw, k) || w == x || w == v || w >= n) continue;
      // From x + w <= 1 in a and (1 - x) + v <= 1 in p follows w + v <= 1, the edge added here.
      bnbgraph_add_edge(g, rw->value[k] * e > 0 ? w : w + n, node_v, 1, limit);
    }
  }
}

// Treats listed row a. 0 or a final result.
int treat_row(Walk *s, int a) {
  MipPresolveContext *ctx = s->ctx;
  const BbLpData *lp = ctx->lp;
  const int x = s->args.x;
  const double a_x = mipgub_row_coefficient(ctx, a, x);
  if (a_x == 0.0) return kPassNoChange;
  // Marked before the comparisons, so a later column given the same marks passes the row over.
  if (s->args.row_marks) s->args.row_marks[a] = 1;
  const double e = listed_sign(lp, a);
  mark_literals(ctx, a, e, s->args.literal_marks);
  const SparseMatrix *cw = lp->col_matrix;
  int r = kPassNoChange;
  for (int t = cw->start[x]; t < cw->start[x + 1] && r == kPassNoChange; ++t) {
    const int p = cw->index[t];
    if (!mipgub_column_live(ctx, x)) break;
    if (cw->value[t] == 0.0 || p == a || !mipgub_is_gub_row(lp, p)) continue;
    // A negative product means opposite literals of x: x + w <= 1 against -x + v <= 0 gives 1 * -1
    // = -1 when both signs are 1.
    if (e * a_x * mipgub_row_orientation(lp, p) * cw->value[t] >= 0) continue;
    r = compare_rows(s, a, e, p);
  }
  if (r == kPassNoChange && s->args.record_edges && ctx->graph &&
      lp->row_class[a] != kRowOddBinaryForcing && mipgub_column_live(ctx, x) &&
      !mippresl_row_deleted(lp, a)) {
    // Edges wait until the comparisons are over, so that columns fixed there get none.
    for (int t = cw->start[x]; t < cw->start[x + 1]; ++t) {
      const int p = cw->index[t];
      if (cw->value[t] == 0.0 || p == a || !mipgub_is_gub_row(lp, p)) continue;
      if (e * a_x * mipgub_row_orientation(lp, p) * cw->value[t] < 0) record_edges(s, a, e, p);
    }
  }
  const SparseMatrix *rw = lp->row_matrix;
  // Runs for final results too, and over fixed columns as well, because the next row and the
  // caller rely on marks that are all zero.
  for (int p = rw->start[a]; p < rw->start[a + 1]; ++p) s->args.literal_marks[rw->index[p]] = 0;
  return r;
}

}  // namespace

int mipgub_gub_implications(MipPresolveContext *ctx, PresolveStack *stack,
                            const MipPresolveTolerances *settings, PresolveCounters *counters,
                            const MipGubImplicationArgs &args, MipFixedColumns *fixed) {
  Walk s{ctx, stack, settings, counters, args, fixed};
  for (int k = 0; k < args.row_count; ++k) {
    if (!mipgub_column_live(ctx, args.x)) break;
    if (!comparable_row(ctx, args, args.rows[k])) continue;
    const int r = treat_row(&s, args.rows[k]);
    if (r != kPassNoChange) return r;
  }
  return s.result;
}
