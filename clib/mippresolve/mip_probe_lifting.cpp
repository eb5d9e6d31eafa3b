// Lifting a probed binary into the set packing rows and class-6 rows its probe found.
#include "mippresolve/mip_probe_lifting.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/mip_clique_rows.h"
#include "mippresolve/mip_gub_rows.h"
#include "mippresolve/mip_probe_insert.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "presolve/presolve_matrix.h"

namespace {

// Rows of x of this many terms or more hold no candidate.
constexpr int kLongRow = 500;

struct XRow {
  int row;
  bool packing;                      // reads as a set packing row
  std::vector<GubLiteral> literals;  // ordered by column, when `packing`
};

struct Lifting {
  MipPresolveContext *ctx;
  PresolveCounters *counters;
  const MipPresolveTolerances &tol;
  int x;
  MipProbeWork *w;
  std::vector<XRow> x_rows;
  int room = 0;              // free slots the lifts into set packing rows may still use
  std::vector<int> lifts;    // packing rows: r for the literal x, ~r for 1 - x
  std::vector<int> pending;  // x's rows that go once the lifts are in
  int lifted = 0;
  int changed = 0;
};

bool deleted(const Lifting &l, int r) {
  return mippresl_row_deleted(l.ctx->lp, r);
}

bool inequality(const Lifting &l, int r) {
  return !mipgub_row_is_equation(l.ctx->lp, r);
}

void read_x_rows(Lifting *l) {
  const BbLpData &lp = *l->ctx->lp;
  const SparseMatrix *cw = lp.col_matrix;
  for (int e = cw->start[l->x]; e < cw->start[l->x + 1]; ++e) {
    const int r = lmatrix_plain_index(cw->index[e]);
    if (cw->value[e] == 0 || mippresl_row_deleted(&lp, r)) continue;
    XRow row{r, false, {}};
    row.packing = mipgub_sorted_packing_literals(l->ctx, r, &row.literals);
    l->x_rows.push_back(std::move(row));
  }
}

// Whether every literal of `row` is 0 on x's side given by `up`, as the implication bits say.
bool all_false_on_side(const Lifting &l, const std::vector<GubLiteral> &row, bool up) {
  const uint8_t *bits = l.w->implication_bits;
  for (const GubLiteral &lit : row) {
    const uint8_t want = lit.sign > 0 ? (up ? kImplUpAtZero : kImplDownAtZero)
                                      : (up ? kImplUpAtOne : kImplDownAtOne);
    if ((bits[lit.col] & want) == 0) return false;
  }
  return true;
}

// Whether every literal of `small` is in `large` or is x's literal `lx`.
bool inside_with_x(const std::vector<GubLiteral> &small, const std::vector<GubLiteral> &large,
                   GubLiteral lx) {
  for (const GubLiteral &lit : small)
    if (!(lit.col == lx.col && lit.sign == lx.sign) && !mipgub_holds_literal(large, lit))
      return false;
  return true;
}

// Step one: a candidate whose literals one of x's packing rows holds, beside x's literal of the
// candidate's side, says nothing that row does not.
void delete_dominated_candidates(Lifting *l, const std::vector<ProbeLiftCandidate> &candidates) {
  std::vector<GubLiteral> lits;
  for (const XRow &s : l->x_rows) {
    if (!s.packing || deleted(*l, s.row) || l->ctx->lp->term_count[s.row] >= kLongRow) continue;
    const int x_sign = mipgub_literal_sign(s.literals, l->x);
    for (const ProbeLiftCandidate &c : candidates) {
      if (c.class6 || deleted(*l, c.row) || !inequality(*l, c.row)) continue;
      if (x_sign != (c.x_positive ? 1 : -1)) continue;
      if (!mipgub_sorted_packing_literals(l->ctx, c.row, &lits) ||
          lits.size() > s.literals.size() || !mipgub_literals_inside(lits, s.literals))
        continue;
      mippresl_delete_row(c.row, l->ctx, l->counters, 0, 0, nullptr, nullptr, nullptr, 0);
      l->changed = 1;
    }
  }
}

bool pending_row(const Lifting &l, int r) {
  return std::find(l.pending.begin(), l.pending.end(), r) != l.pending.end();
}

// Packing row R takes x's literal of its side when every one of its literals is 0 there; x's
// packing inequalities R then holds go with the lift.
void plan_packing_lift(Lifting *l, const ProbeLiftCandidate &c) {
  std::vector<GubLiteral> lits;
  if (deleted(*l, c.row) || !inequality(*l, c.row) ||
      !mipgub_sorted_packing_literals(l->ctx, c.row, &lits) ||
      mipgub_literal_sign(lits, l->x) != 0 || !all_false_on_side(*l, lits, c.x_positive))
    return;
  const GubLiteral lx{l->x, c.x_positive ? 1 : -1};
  const int code = c.x_positive ? c.row : ~c.row;
  bool lifted = false;
  for (const XRow &p : l->x_rows) {
    if (!lifted && l->room <= 0) break;
    if (!p.packing || deleted(*l, p.row) || pending_row(*l, p.row) || !inequality(*l, p.row) ||
        p.literals.size() > lits.size() || !inside_with_x(p.literals, lits, lx))
      continue;
    l->pending.push_back(p.row);
    if (!lifted) {
      l->lifts.push_back(code);
      --l->room;
      lifted = true;
    }
  }
  if (!lifted && l->w->lifting.row_extension && l->room > 0) {
    l->lifts.push_back(code);
    --l->room;
  }
}

// A class-6 row read as literals: its unit literals sum to at most m l_z, m = their count.
struct Class6Row {
  int z = -1;
  double g = 1;  // the row's sign: -1 for a greater-or-equal row
  double m = 0;  // z's coefficient times g
  GubLiteral lz{-1, 0};
};

bool read_class6(const Lifting &l, int r, Class6Row *out) {
  const MipPresolveContext *ctx = l.ctx;
  const SparseMatrix *rw = ctx->lp->row_matrix;
  Class6Row c;
  c.g = ctx->lp->row_sense[r] == kSenseGreater ? -1 : 1;
  double capacity = c.g * ctx->rhs[r];
  int units = 0;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p) {
    const int j = lmatrix_plain_index(rw->index[p]);
    const double a = rw->value[p] * c.g;
    if (a == 0 || ctx->col_status[j] < 0) continue;
    if (j == l.x || !mippresl_unit_binary(ctx, j) || ctx->lower[j] == ctx->upper[j]) return false;
    if (std::fabs(a) == 1) {
      ++units;
      if (a < 0) capacity += 1;
    } else if (std::fabs(a) > 1 && c.z < 0) {
      c.z = j;
      c.m = a;
    } else {
      return false;
    }
  }
  if (c.z < 0) return false;
  if (c.m < 0) capacity -= c.m;
  const double t = l.tol.zero_tol;
  if (std::fabs(capacity - std::fabs(c.m)) >= t || std::fabs(capacity - units) >= t) return false;
  c.lz = {c.z, c.m > 0 ? 1 : -1};
  *out = c;
  return true;
}

// x's literal whose side of the probe makes l_z 0, or sign 0 when neither side does.
GubLiteral x_literal_for(const Lifting &l, GubLiteral lz) {
  const uint8_t bits = l.w->implication_bits[lz.col];
  const bool up = lz.sign > 0 ? (bits & kImplUpAtZero) : (bits & kImplUpAtOne);
  const bool down = lz.sign > 0 ? (bits & kImplDownAtZero) : (bits & kImplDownAtOne);
  return {l.x, up ? 1 : (down ? -1 : 0)};
}

void set_coefficient(MipPresolveContext *ctx, int r, int j, int row_position, double value) {
  ctx->lp->row_matrix->value[row_position] = value;
  SparseMatrix *cw = ctx->lp->col_matrix;
  for (int e = cw->start[j]; e < cw->start[j + 1]; ++e)
    if (lmatrix_plain_index(cw->index[e]) == r) cw->value[e] = value;
}

int z_position(const MipPresolveContext *ctx, int r, int z) {
  const SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[r]; p < rw->start[r + 1]; ++p)
    if (lmatrix_plain_index(rw->index[p]) == z) return p;
  return -1;
}

// Class-6 row R absorbs x's rows l_x + l_z <= 1: l_x joins R and z's coefficient grows by one.
// Returns 3 when x's slot could not be made after the absorbed rows went, else 0.
int absorb_into_class6(Lifting *l, int r) {
  if (!l->w->lifting.class6 || deleted(*l, r) || !inequality(*l, r)) return 0;
  Class6Row c;
  if (!read_class6(*l, r, &c)) return 0;
  const GubLiteral lx = x_literal_for(*l, c.lz);
  if (lx.sign == 0) return 0;
  std::vector<int> absorbed;
  for (const XRow &p : l->x_rows)
    if (p.packing && !deleted(*l, p.row) && inequality(*l, p.row) && p.literals.size() == 2 &&
        mipgub_holds_literal(p.literals, lx) && mipgub_holds_literal(p.literals, c.lz))
      absorbed.push_back(p.row);
  MipPresolveContext *ctx = l->ctx;
  // The row's slot comes first; x's comes from its entry in an absorbed row, so the lift needs
  // no free room.
  if (absorbed.empty() || !mippresl_row_reserve(ctx->lp, ctx->col_status, r, 1)) return 0;
  for (int p : absorbed)
    mippresl_delete_row(p, ctx, l->counters, 0, 0, nullptr, nullptr, nullptr, 0);
  if (!mippresl_column_reserve(ctx->lp, ctx->col_status, l->x, 1, 1)) return 3;
  mipprobe_insert_entry(ctx, l->x, r, c.g * lx.sign);
  ++ctx->col_status[l->x];
  ++l->counters->nnz;
  // In the row's sign: the literals plus l_x at most (|m| + 1) l_z; a complemented literal
  // moves its constant to the right-hand side.
  const double m = c.m + (c.m > 0 ? 1 : -1);
  const double rhs = c.g * ctx->rhs[r] + 1 - (lx.sign < 0 ? 1 : 0) - (c.m < 0 ? 1 : 0);
  set_coefficient(ctx, r, c.z, z_position(ctx, r, c.z), c.g * m);
  ctx->rhs[r] = c.g * rhs;
  bblpdata_mark_stale(ctx->lp, r);
  mippresl_refresh_row(ctx, r);
  ++l->lifted;
  l->changed = 1;
  return 0;
}

// The lifts into set packing rows go in together; the rows they hold go only then.
void insert_packing_lifts(Lifting *l) {
  if (l->lifts.empty()) return;
  const int n = static_cast<int>(l->lifts.size());
  qsort(l->lifts.data(), l->lifts.size(), sizeof(int), mipprobe_compare_literals);
  if (!mipgub_add_column_to_clique_rows(l->ctx, l->counters, l->x, n, l->lifts.data())) return;
  for (int p : l->pending)
    if (!deleted(*l, p))
      mippresl_delete_row(p, l->ctx, l->counters, 0, 0, nullptr, nullptr, nullptr, 0);
  l->lifted += n;
  l->changed = 1;
}

}  // namespace

int mipprobe_compare_literals(const void *a, const void *b) {
  const int x = *static_cast<const int *>(a), y = *static_cast<const int *>(b);
  const int rx = x < 0 ? ~x : x, ry = y < 0 ? ~y : y;
  return rx < ry ? -1 : (rx > ry ? 1 : 0);
}

int mipprobe_lift_probed_column(MipPresolveContext *ctx, PresolveCounters *counters,
                                const MipPresolveTolerances &tol, int x,
                                const std::vector<ProbeLiftCandidate> &candidates,
                                MipProbeWork *w) {
  if (candidates.empty()) return 0;
  try {
    Lifting l{ctx, counters, tol, x, w, {}, 0, {}, {}, 0, 0};
    l.room = std::min(mipprobe_free_slots(ctx->lp->row_matrix),
                      mipprobe_free_slots(ctx->lp->col_matrix));
    read_x_rows(&l);
    delete_dominated_candidates(&l, candidates);
    for (const ProbeLiftCandidate &c : candidates) {
      if (!c.class6)
        plan_packing_lift(&l, c);
      else if (absorb_into_class6(&l, c.row) != 0)
        return 3;
    }
    insert_packing_lifts(&l);
    ProbeLifting &state = w->lifting;
    state.lifted_total += l.lifted;
    state.largest = std::max(state.largest, l.lifted);
    return l.changed;
  } catch (const std::bad_alloc &) {
    return 3;
  }
}
