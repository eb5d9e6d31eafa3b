// Bulk substitution of columns: relations between two columns and two-entry equations.
#include "mippresolve/mip_substitution.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mippresolve/mip_records.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/presolve_matrix.h"

namespace {

// A value within this of a whole number counts as whole for the integrality of a substitution.
constexpr double kWholeTol = 1e-9;
// By how much the eliminated column's values may pass its bounds.
constexpr double kBoundTol = 1e-9;

// An entry a kept column gains, placed when the matrix is laid out anew.
struct NewEntry {
  int col, row;
  double value;
};

// The state of one call.
struct Substitution {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  PresolveCounters *counters;
  double ztol, band;  // combined coefficients of magnitude in (ztol, band) are refused
  int free_slots;     // entries the column-wise copy can still take
  std::vector<NewEntry> added;
  std::vector<int> position;  // per row: the kept column's entry there, or -1
  std::vector<int> marked;    // the rows whose position is set
  bool taken = false;

  Substitution(MipPresolveContext *c, PresolveStack *s, const MipPresolveTolerances *settings,
               PresolveCounters *k)
      : ctx(c), stack(s), counters(k) {
    const MipPresolveTolerances tol = settings ? *settings : MipPresolveTolerances{};
    ztol = tol.zero_tol;
    band = std::min(0.001, std::max(tol.feas_tol, 1e-6));
    const SparseMatrix *cw = c->lp->col_matrix;
    free_slots = cw->nz_capacity - cw->start[cw->num_vectors];
    position.assign(c->lp->row_count, -1);
  }
};

bool whole(double v) {
  return std::fabs(v - std::round(v)) <= kWholeTol;
}

bool live_entry(const Substitution &S, int p) {
  const SparseMatrix *cw = S.ctx->lp->col_matrix;
  return cw->value[p] != 0.0 && !mippresl_row_deleted(S.ctx->lp, cw->index[p]);
}

void mark_rows(Substitution *S, int keep) {
  const SparseMatrix *cw = S->ctx->lp->col_matrix;
  for (int p = cw->start[keep]; p < cw->start[keep + 1]; ++p) {
    if (!live_entry(*S, p)) continue;
    S->position[cw->index[p]] = p;
    S->marked.push_back(cw->index[p]);
  }
}

void unmark_rows(Substitution *S) {
  for (int i : S->marked) S->position[i] = -1;
  S->marked.clear();
}

// Whether x_gone = alpha + beta x_keep stays whole for every whole x_keep when x_gone must be
// whole: an integer column written through a continuous one, or with a fractional multiplier or
// constant, would lose its integrality.
bool integrality_kept(const MipPresolveContext *ctx, int gone, int keep, double alpha,
                      double beta) {
  if (mippresl_integer_index(ctx, gone) < 0) return true;
  return mippresl_integer_index(ctx, keep) >= 0 && whole(alpha) && whole(beta);
}

// Whether the bounds of x_keep keep alpha + beta x_keep within the bounds of x_gone, which the
// substitution drops.
bool bounds_implied(const MipPresolveContext *ctx, int gone, int keep, double alpha, double beta) {
  const BbColumnBounds g = mippresl_column_bounds(ctx, gone), k = mippresl_column_bounds(ctx, keep);
  const bool lo_from_low = beta > 0;  // x_gone is smallest at keep's lower bound
  const bool lo_known = lo_from_low ? k.lo_finite : k.up_finite;
  const bool up_known = lo_from_low ? k.up_finite : k.lo_finite;
  if (g.lo_finite) {
    if (!lo_known) return false;
    const double lo = alpha + beta * (lo_from_low ? k.lo : k.up);
    if (lo < g.lo - kBoundTol * (1 + std::fabs(g.lo))) return false;
  }
  if (g.up_finite) {
    if (!up_known) return false;
    const double up = alpha + beta * (lo_from_low ? k.up : k.lo);
    if (up > g.up + kBoundTol * (1 + std::fabs(g.up))) return false;
  }
  return true;
}

// A kept coefficient that cancels to a residue x at or below the zero tolerance is dropped, and
// its term x * x_keep goes into the right-hand side at the value of x_keep that keeps every point
// of the row: the term's least value in a row of at most, its largest in a row of at least, its
// middle in an equation. On a column of large values even a residue of 1e-11 moves a row by more
// than the feasibility tolerance, and a row left short by it can be declared infeasible once it
// is empty. False when that value lies at an infinite bound.
bool dropped_term_value(int sense, double x, const BbColumnBounds &k, double *term) {
  *term = 0.0;
  if (x == 0.0) return true;
  if (sense == kSenseEqual) {
    if (!k.lo_finite || !k.up_finite) return false;
    *term = x * 0.5 * (k.lo + k.up);
    return true;
  }
  const bool at_upper = (x < 0) == (sense == kSenseLess);
  if (at_upper ? !k.up_finite : !k.lo_finite) return false;
  *term = x * (at_upper ? k.up : k.lo);
  return true;
}

// Whether a coefficient of the kept column (rows marked) would become a tiny non-zero value, or
// cancel to a residue whose term cannot be bounded.
bool risky_combination(const Substitution &S, int gone, int keep, double beta, int skip_row) {
  const BbLpData *lp = S.ctx->lp;
  const SparseMatrix *cw = lp->col_matrix;
  const BbColumnBounds k = mippresl_column_bounds(S.ctx, keep);
  for (int p = cw->start[gone]; p < cw->start[gone + 1]; ++p) {
    if (!live_entry(S, p) || cw->index[p] == skip_row) continue;
    const int q = S.position[cw->index[p]];
    if (q < 0) continue;
    const double x = cw->value[q] + beta * cw->value[p];
    const double e = std::fabs(x);
    if (e > S.ztol && e < S.band) return true;
    double term = 0;
    if (e <= S.ztol && !dropped_term_value(lp->row_sense[cw->index[p]], x, k, &term)) return true;
  }
  return false;
}

// The counters, marks and graph lose column j.
void take_column_out(Substitution *S, int j) {
  MipPresolveContext *ctx = S->ctx;
  ctx->col_status[j] = -1;
  mippresl_drop_graph_node(ctx, j);
  const bool binary = ctx->binary_marks && ctx->binary_marks[j];
  if (ctx->binary_marks) ctx->binary_marks[j] = 0;
  if (!S->counters) return;
  --S->counters->cols;
  if (mippresl_integer_index(ctx, j) >= 0) --S->counters->int_cols;
  if (binary) --S->counters->bin_cols;
}

void count_entries(Substitution *S, int delta) {
  if (S->counters) S->counters->nnz += delta;
}

// Writes x_gone = alpha + beta x_keep into every live row of x_gone: the rows' right-hand sides
// and sums, the kept column's coefficients (new ones wait in S->added), the costs and the
// objective constant. The rows of keep are marked.
void substitute_out(Substitution *S, int gone, int keep, double alpha, double beta) {
  MipPresolveContext *ctx = S->ctx;
  BbLpData *lp = ctx->lp;
  SparseMatrix *cw = lp->col_matrix;
  const BbColumnBounds g = mippresl_column_bounds(ctx, gone), k = mippresl_column_bounds(ctx, keep);
  for (int p = cw->start[gone]; p < cw->start[gone + 1]; ++p) {
    if (!live_entry(*S, p)) continue;
    const int i = cw->index[p];
    const double v = cw->value[p];
    cw->value[p] = 0.0;
    --ctx->col_status[gone];
    count_entries(S, -1);
    mippresl_activity_add_bounds(lp, i, v, g.lo, g.up, g.lo_finite, g.up_finite);
    const double shift = v * alpha;
    ctx->rhs[i] -= shift;
    lp->min_residual[i] -= shift;
    lp->max_residual[i] -= shift;
    lp->row_class[i] = kRowMixed;
    double x = beta * v;
    const int q = S->position[i];
    if (q >= 0) {
      const double old = cw->value[q];
      x += old;
      if (std::fabs(x) <= S->ztol) {
        double term = 0;
        dropped_term_value(lp->row_sense[i], x, k, &term);
        ctx->rhs[i] -= term;
        lp->min_residual[i] -= term;
        lp->max_residual[i] -= term;
        x = 0.0;
        --ctx->col_status[keep];
        count_entries(S, -1);
        ++S->free_slots;
        S->position[i] = -1;
      }
      mippresl_activity_change_coef(lp, i, old, x, k.lo, k.up, k.lo_finite, k.up_finite);
      cw->value[q] = x;
    } else if (std::fabs(x) > S->ztol) {
      S->added.push_back({keep, i, x});
      ++ctx->col_status[keep];
      count_entries(S, 1);
      --S->free_slots;
      mippresl_activity_remove_bounds(lp, i, x, k.lo, k.up, k.lo_finite, k.up_finite);
    }
  }
  const double c = ctx->costs[gone];
  ctx->costs[keep] += c * beta;
  lp->obj_constant += c * alpha;
  if (c != 0.0) lp->obj_flags |= kRowStale;
  take_column_out(S, gone);
  S->taken = true;
}

// Sorts column j's entries in [begin, end) by row.
void sort_by_row(SparseMatrix *cw, int begin, int end) {
  for (int p = begin + 1; p < end; ++p) {
    const int r = cw->index[p];
    const double v = cw->value[p];
    int q = p;
    for (; q > begin && cw->index[q - 1] > r; --q) {
      cw->index[q] = cw->index[q - 1];
      cw->value[q] = cw->value[q - 1];
    }
    cw->index[q] = r;
    cw->value[q] = v;
  }
}

// Compacts the column-wise copy, lays it out anew with the added entries in row order, and
// makes the row-wise copy its transpose. false when the row-wise copy has no room.
bool merge_added(Substitution *S) {
  BbLpData *lp = S->ctx->lp;
  mippresl_compact_columns(lp, S->ctx->col_status, 0);
  SparseMatrix *cw = lp->col_matrix;
  const int n = cw->num_vectors;
  if (!S->added.empty()) {
    std::stable_sort(S->added.begin(), S->added.end(),
                     [](const NewEntry &a, const NewEntry &b) { return a.col < b.col; });
    std::vector<int> gained(n, 0);
    for (const NewEntry &e : S->added) ++gained[e.col];
    int shift = static_cast<int>(S->added.size());
    for (int j = n - 1; j >= 0; --j) {
      const int begin = cw->start[j], end = cw->start[j + 1];
      const int new_end = end + shift;  // the new end of column j, its gains included
      shift -= gained[j];
      for (int p = end - 1; p >= begin; --p) {
        cw->index[p + shift] = cw->index[p];
        cw->value[p + shift] = cw->value[p];
      }
      cw->start[j + 1] = new_end;
    }
    int at = 0;
    for (int j = 0; j < n; ++j) {
      if (gained[j] == 0) continue;
      const int end = cw->start[j + 1];
      for (int p = end - gained[j]; p < end; ++p, ++at) {
        cw->index[p] = S->added[at].row;
        cw->value[p] = S->added[at].value;
      }
      sort_by_row(cw, cw->start[j], end);
    }
    S->added.clear();
  }
  return presolve_rebuild_rowwise(lp) != 0;
}

// Whether the slice of column gone can be written into the kept column's free room.
bool fits(const Substitution &S, int gone, int room) {
  const int length = S.ctx->col_status[gone];
  return length < S.free_slots && length < room;
}

// One relation: 1 substituted, 0 given up, kSubstituteNoMemory.
int try_relation(Substitution *S, const MipColumnRelation &r) {
  MipPresolveContext *ctx = S->ctx;
  const int a = r.kept, b = r.removed;
  if (r.w == 0.0 || !integrality_kept(ctx, b, a, -r.rho, r.w) ||
      !bounds_implied(ctx, b, a, -r.rho, r.w) || !fits(*S, b, S->free_slots))
    return 0;
  mark_rows(S, a);
  if (risky_combination(*S, b, a, r.w, -1)) {
    unmark_rows(S);
    return 0;
  }
  const int32_t index[1] = {a};
  const double value[1] = {r.w};
  if (!mippresl_record_substitution(ctx, S->stack, ctx->lower[b], ctx->upper[b], r.rho,
                                    SparseVectorView{1, index, value}, b, -1.0))
    return kSubstituteNoMemory;
  substitute_out(S, b, a, -r.rho, r.w);
  unmark_rows(S);
  return 1;
}

// The two live entries of row p in the row-wise copy, the one of the column in more rows first.
bool row_pair(const MipPresolveContext *ctx, int p, int *v, double *c, int *w, double *d) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  int found = 0;
  for (int q = rw->start[p]; q < rw->start[p + 1] && found < 3; ++q) {
    if (rw->value[q] == 0.0 || ctx->col_status[rw->index[q]] < 0) continue;
    if (found == 0) {
      *v = rw->index[q];
      *c = rw->value[q];
    } else {
      *w = rw->index[q];
      *d = rw->value[q];
    }
    ++found;
  }
  if (found != 2) return false;
  if (ctx->col_status[*v] < ctx->col_status[*w]) {
    std::swap(*v, *w);
    std::swap(*c, *d);
  }
  return true;
}

// Row p eliminating its column w through v. 1 substituted, 0 given up, kSubstituteNoMemory.
int try_doubleton(Substitution *S, int p, std::vector<char> *used, int room) {
  MipPresolveContext *ctx = S->ctx;
  const BbLpData *lp = ctx->lp;
  int v = -1, w = -1;
  double c = 0, d = 0;
  if (mippresl_row_deleted(lp, p) || lp->row_sense[p] != kSenseEqual || lp->term_count[p] != 2 ||
      !row_pair(ctx, p, &v, &c, &w, &d))
    return 0;
  if (ctx->col_status[v] < 1 || ctx->col_status[w] < 1 || mippresl_column_nonlinear(lp, v) ||
      mippresl_column_nonlinear(lp, w) || (*used)[v] || (*used)[w])
    return 0;
  (*used)[v] = (*used)[w] = 1;
  const double alpha = ctx->rhs[p] / d, beta = -c / d;
  if (!integrality_kept(ctx, w, v, alpha, beta) || !bounds_implied(ctx, w, v, alpha, beta) ||
      !fits(*S, w, room))
    return 0;
  mark_rows(S, v);
  if (risky_combination(*S, w, v, beta, p)) {
    unmark_rows(S);
    return 0;
  }
  const double rhs = ctx->rhs[p];
  // The row's entries of v and w go with the row.
  mippresl_delete_row(p, ctx, S->counters, 0, 0, nullptr, nullptr, nullptr, 0);
  const int32_t index[1] = {v};
  const double value[1] = {c};
  if (!mippresl_record_substitution(ctx, S->stack, ctx->lower[w], ctx->upper[w], rhs,
                                    SparseVectorView{1, index, value}, w, d))
    return kSubstituteNoMemory;
  substitute_out(S, w, v, alpha, beta);
  unmark_rows(S);
  return 1;
}

}  // namespace

int mipeli_substitute_columns(MipPresolveContext *ctx, PresolveStack *stack,
                              const MipPresolveTolerances *settings, PresolveCounters *counters,
                              MipColumnRelation *relations, int count) {
  if (count <= 0) return kSubstituteNone;
  Substitution S(ctx, stack, settings, counters);
  std::vector<int> stamp(ctx->lp->col_count, 0);
  bool any = false;
  for (int round = 0, pending = count; pending > 0; ++round) {
    pending = 0;
    S.taken = false;
    for (int t = 0; t < count; ++t) {
      MipColumnRelation &r = relations[t];
      if (r.state != kRelationPending) continue;
      const int a = r.kept, b = r.removed;
      if (a < 0 || b < 0 || a == b || ctx->col_status[a] < 1 || ctx->col_status[b] < 1) {
        r.state = kRelationDropped;
        continue;
      }
      if (stamp[a] == round + 2 || stamp[b] == round + 2) {
        ++pending;
        continue;
      }
      stamp[a] = stamp[b] = round + 2;
      r.state = kRelationTaken;
      if (try_relation(&S, r) == kSubstituteNoMemory) return kSubstituteNoMemory;
    }
    if (!S.taken) continue;
    any = true;
    if (!merge_added(&S)) return kSubstituteNoMemory;
  }
  return any ? kSubstituteMade : kSubstituteNone;
}

int mipeli_substitute_doubletons(MipPresolveContext *ctx, PresolveStack *stack,
                                 const MipPresolveTolerances *settings, PresolveCounters *counters,
                                 int record_room, const int *rows, int count) {
  Substitution S(ctx, stack, settings, counters);
  std::vector<char> used(ctx->lp->col_count, 0);
  for (int t = 0; t < count; ++t) {
    const int room = record_room - static_cast<int>(S.added.size());
    if (try_doubleton(&S, rows[t], &used, room) == kSubstituteNoMemory) return kSubstituteNoMemory;
  }
  if (!S.taken) return kSubstituteNone;
  return merge_added(&S) ? kSubstituteMade : kSubstituteNoMemory;
}
