// The pair reductions from the conflict graph: the pass over the binary columns, the rules of a
// neighbour's rows, and the two steps over the clique rows without x and the rows of x.
#include "mippresolve/pair_reductions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mippresolve/gub_refresh.h"
#include "mippresolve/mip_clique_fixing.h"
#include "mippresolve/mip_clique_rows.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_singleton_columns.h"
#include "mippresolve/mip_substitution.h"
#include "presolve/lp_presolve.h"
#include "presolve/presolve_matrix.h"

namespace {

constexpr int kBitsOne = kPairEdgeBoth | kPairEdgeImplies;     // bound by x = 1
constexpr int kBitsZero = kPairEdgeImplied | kPairEdgeEither;  // bound by x = 0
// The smallest magnitude a tightened coefficient is given.
constexpr double kSmallestCoef = 1e-4;
// In a class-6 row, the entry above this magnitude is the odd binary.
constexpr double kOddCoefficient = 1.5;

enum Relation { kNoRelation, kSameValue, kComplement };

// What the rules found for one neighbour y.
struct Step {
  int pending = 0;  // k + 1: fix column k at 0; ~k: fix it at 1
  Relation relation = kNoRelation;
  int edge_mark = 0;  // the edge a clique row makes redundant
  bool end_walk = false;
};

// A rule's action on a row holding x and y.
enum class Act {
  kNone,
  kFixX0,
  kFixX1,
  kFixY0,
  kFixY1,
  kSame,
  kComplement,
  kRewrite,
  kDropX,
  kDropY,
  kSetY
};
struct Action {
  Act act = Act::kNone;
  double a = 0, c = 0, r = 0;  // the rewrite a x + c y <= r, or y's new coefficient c
  bool goes_on = false;        // the walk over y's rows goes on after a rewrite
};

struct PairPass {
  MipPresolveContext *ctx = nullptr;
  PresolveStack *stack = nullptr;
  MipPresolveTolerances tol;
  PresolveCounters *counters = nullptr;
  ConflictGraph *graph = nullptr;
  std::vector<int> row_mark;        // per row: 1-based position of the row in x's column
  std::vector<int> flags;           // per column: relation flags with x
  std::vector<int> count1, count0;  // per row: neighbours bound by x = 1, by x = 0
  std::vector<int> clique_count;    // per row without x: neighbours of x met in it
  std::vector<int> clique_rows;     // clique rows without x, in the order met
  std::vector<int> nodes, neighbours, relations, extension, marked, work;
  std::vector<MipColumnRelation> records;
  bool changed = false;
  int x = -1;
};

BbLpData &lp_of(const PairPass &s) {
  return *s.ctx->lp;
}

bool is_binary(const PairPass &s, int j) {
  return j >= 0 && j < lp_of(s).col_count && s.ctx->col_status[j] >= 0 &&
         mippresl_unit_binary(s.ctx, j);
}

bool is_clique_class(int cls) {
  return cls == kRowSetPacking || cls == kRowSetPackingReversed;
}

bool usable_row(const BbLpData &lp, int i) {
  return !mippresl_row_deleted(&lp, i) && !mippresl_row_excluded(&lp, i);
}

// Position of row i's entry in column j of the column-wise copy, or -1.
int column_position(const BbLpData &lp, int j, int i) {
  const SparseMatrix *cw = lp.col_matrix;
  for (int p = cw->start[j]; p < cw->start[j + 1]; ++p)
    if (cw->index[p] == i && cw->value[p] != 0.0) return p;
  return -1;
}

void recompute_row(MipPresolveContext *ctx, int i) {
  bblpdata_mark_stale(ctx->lp, i);
  mippresl_refresh_row(ctx, i);
}

// Takes the live entry of column j out of row i in both copies.
void clear_entry(MipPresolveContext *ctx, PresolveCounters *counters, int i, int p, int j) {
  BbLpData *lp = ctx->lp;
  lp->row_matrix->value[p] = 0.0;
  const int q = column_position(*lp, j, i);
  if (q >= 0) lp->col_matrix->value[q] = 0.0;
  --ctx->col_status[j];
  if (counters) --counters->nnz;
}

// ---- Marks of x's rows ----------------------------------------------------------------------

void mark_rows_of_x(PairPass *s) {
  const BbLpData &lp = lp_of(*s);
  const SparseMatrix *cw = lp.col_matrix;
  for (int p = cw->start[s->x]; p < cw->start[s->x + 1]; ++p) {
    const int i = cw->index[p];
    if (cw->value[p] == 0.0 || !usable_row(lp, i)) continue;
    s->row_mark[i] = p - cw->start[s->x] + 1;
    s->count1[i] = s->count0[i] = 0;
    s->marked.push_back(i);
  }
}

// An extension may have moved x's column: the marked rows take their new positions.
void refresh_marks(PairPass *s) {
  const SparseMatrix *cw = lp_of(*s).col_matrix;
  const int begin = cw->start[s->x];
  for (int p = begin; p < cw->start[s->x + 1]; ++p) {
    int &mark = s->row_mark[cw->index[p]];
    if (cw->value[p] != 0.0 && mark > 0) mark = p - begin + 1;
  }
}

void unmark_rows(PairPass *s) {
  for (int i : s->marked) s->row_mark[i] = 0;
  s->marked.clear();
}

// x's coefficient in marked row i.
double x_coef(const PairPass &s, int i) {
  const SparseMatrix *cw = lp_of(s).col_matrix;
  return cw->value[cw->start[s.x] + s.row_mark[i] - 1];
}

double &x_entry(const PairPass &s, int i) {
  const SparseMatrix *cw = lp_of(s).col_matrix;
  return cw->value[cw->start[s.x] + s.row_mark[i] - 1];
}

// ---- Fixings and the neighbour list ---------------------------------------------------------

int fix_at(int k, int value) {
  return value == 0 ? k + 1 : ~k;
}

// Carries out a pending fixing; 1, or 0 when the record could not be pushed.
int apply_fixing(PairPass *s, int pending, int propagate, int tag) {
  const int k = pending > 0 ? pending - 1 : ~pending;
  if (s->ctx->col_status[k] < 0) return 1;
  s->changed = true;
  return mipgub_fix_binary(s->ctx, s->stack, s->counters, k, pending > 0 ? 0 : 1, propagate, tag);
}

// The binary neighbours of x, with their relation flags.
void collect_neighbours(PairPass *s) {
  ConflictGraph *g = s->graph;
  s->neighbours.clear();
  for (int side = 0; side < 2; ++side) {
    const int node = side == 0 ? s->x : s->x + g->n;
    int count = 0;
    bnbgraph_neighbors(g, node, &count, nullptr);
    s->nodes.resize(static_cast<size_t>(count) + 1);
    bnbgraph_neighbors(g, node, &count, s->nodes.data());
    for (int e = 0; e < count; ++e) {
      const int v = s->nodes[e];
      const bool positive = v < g->n;
      const int y = positive ? v : v - g->n;
      if (y == s->x || !is_binary(*s, y)) continue;
      if (s->flags[y] == 0) s->neighbours.push_back(y);
      s->flags[y] |= side == 0 ? (positive ? kPairEdgeBoth : kPairEdgeImplies)
                               : (positive ? kPairEdgeImplied : kPairEdgeEither);
    }
  }
}

bool has_edges(const PairPass &s, int x) {
  const ConflictGraph *g = s.graph;
  int count = 0;
  return bnbgraph_neighbors(g, x, &count, nullptr) > 0 ||
         bnbgraph_neighbors(g, x + g->n, &count, nullptr) > 0;
}

// What the flags alone say, in the order of the rules. The edges read the same from y's side, so
// a relation is taken from the column of the lower index only: it is substituted once.
void rule_from_flags(const PairPass &s, int y, Step *step) {
  const int f = s.flags[y];
  auto both = [f](int a, int b) { return (f & a) && (f & b); };
  if (both(kPairEdgeBoth, kPairEdgeImplies))
    step->pending = fix_at(s.x, 0);
  else if (both(kPairEdgeBoth, kPairEdgeImplied))
    step->pending = fix_at(y, 0);
  else if (both(kPairEdgeBoth, kPairEdgeEither))
    step->relation = y > s.x ? kComplement : kNoRelation;
  else if (both(kPairEdgeImplies, kPairEdgeImplied))
    step->relation = y > s.x ? kSameValue : kNoRelation;
  else if (both(kPairEdgeImplies, kPairEdgeEither))
    step->pending = fix_at(y, 1);
  else if (both(kPairEdgeImplied, kPairEdgeEither))
    step->pending = fix_at(s.x, 1);
}

// ---- Row rules --------------------------------------------------------------------------------

// Takes the literal of column z (entry p of row i in the row-wise copy) out of a cover row: z
// goes to the value that makes its literal false.
void drop_cover_literal(PairPass *s, int i, int z, double a_z, int orient) {
  const int value = a_z * orient > 0 ? 0 : 1;
  s->ctx->rhs[i] -= a_z * value;
  const int q = column_position(lp_of(*s), z, i);
  if (q >= 0) lp_of(*s).col_matrix->value[q] = 0.0;
  mipgub_set_row_coefficient(z, i, s->ctx, s->counters, 0.0);
  recompute_row(s->ctx, i);
  if (z == s->x) s->row_mark[i] = 0;
  s->changed = true;
}

void reduce_cover_to_pair(PairPass *s, int i, int y, int orient) {
  if (lp_of(*s).term_count[i] < 4) return;
  mipgub_reduce_row_to_pair(s->ctx, s->counters, i, s->x, y, orient);
  s->row_mark[i] = 0;
  s->changed = true;
}

// A cover row: the literal implying the other leaves it, or the pair's clause replaces it.
void cover_rules(PairPass *s, int i, int y, double a_x, double a_y) {
  const int orient = lp_of(*s).row_class[i] == kRowSetCoveringReversed ? -1 : 1;
  const bool px = a_x * orient > 0, py = a_y * orient > 0;
  const int f = s->flags[y];
  auto drop_x = [&] { drop_cover_literal(s, i, s->x, a_x, orient); };
  auto drop_y = [&] { drop_cover_literal(s, i, y, a_y, orient); };
  if (px && py) {
    if (f & kPairEdgeImplies) return drop_x();
    if (f & kPairEdgeImplied) return drop_y();
    if (f & kPairEdgeEither) return reduce_cover_to_pair(s, i, y, orient);
  } else if (!px && !py) {
    if (f & kPairEdgeImplies) return drop_y();
    if (f & kPairEdgeImplied) return drop_x();
    if ((f & kPairEdgeBoth) && !(f & kPairEdgeEither)) return reduce_cover_to_pair(s, i, y, orient);
  } else if (!px && py) {
    if (f & kPairEdgeImplies) return reduce_cover_to_pair(s, i, y, orient);
    if (f & kPairEdgeImplied) return;
    if (f & kPairEdgeEither) return drop_x();
    if (f & kPairEdgeBoth) return drop_y();
  } else {
    if (f & kPairEdgeImplied) return reduce_cover_to_pair(s, i, y, orient);
    if (f & kPairEdgeEither) return drop_y();
    if (f & kPairEdgeBoth) return drop_x();
  }
}

// A clique row forbids both literals: with an edge it fixes, relates or makes the edge redundant.
void clique_rules(PairPass *s, int i, int y, double a_x, double a_y, Step *step) {
  const BbLpData &lp = lp_of(*s);
  const int cls = lp.row_class[i];
  const int orient = cls == kRowSetPackingReversed ||
                             (cls == kRowOddBinaryForcing && lp.row_sense[i] == kSenseGreater)
                         ? -1
                         : 1;
  const bool px = a_x * orient > 0, py = a_y * orient > 0;
  const int f = s->flags[y], x = s->x;
  auto fix = [&](int k, int v) {
    step->pending = fix_at(k, v);
    step->end_walk = true;
  };
  auto relate = [&](Relation r) { step->relation = r; };
  auto mark = [&](int bit) {
    if (step->edge_mark == 0) step->edge_mark = bit;
  };
  if (px && py) {
    if (f & kPairEdgeImplies) return fix(x, 0);
    if (f & kPairEdgeImplied) return fix(y, 0);
    if (f & kPairEdgeEither) return relate(kComplement);
    if (f & kPairEdgeBoth) return mark(kPairEdgeBoth);
  } else if (!px && !py) {
    if (f & kPairEdgeImplies) return fix(y, 1);
    if (f & kPairEdgeImplied) return fix(x, 1);
    if (f & kPairEdgeEither) return mark(kPairEdgeEither);
    if (f & kPairEdgeBoth) return relate(kComplement);
  } else if (!px && py) {
    if (f & kPairEdgeImplies) return relate(kSameValue);
    if (f & kPairEdgeImplied) return mark(kPairEdgeImplied);
    if (f & kPairEdgeEither) return fix(x, 1);
    if (f & kPairEdgeBoth) return fix(y, 0);
  } else {
    if (f & kPairEdgeImplies) return mark(kPairEdgeImplies);
    if (f & kPairEdgeImplied) return relate(kSameValue);
    if (f & kPairEdgeEither) return fix(y, 1);
    if (f & kPairEdgeBoth) return fix(x, 0);
  }
}

// The quantities of a general row holding x and y: b minus the smallest (A) and the largest (B)
// activity of its other entries, and which sides can be judged.
struct PairRow {
  double a_x, a_y, A, B, cA, cB;
  bool l_part, g_part;    // 'L' or 'E' with the min side complete; 'G' or 'E' with the max side
  bool l_slack, g_slack;  // 'L' row complete on its max side but the slack; 'G' on its min side
};

PairRow pair_row(const PairPass &s, int i, double a_x, double a_y) {
  const BbLpData &lp = lp_of(s);
  const int sense = lp.row_sense[i], terms = lp.term_count[i];
  PairRow r;
  r.a_x = a_x;
  r.a_y = a_y;
  r.A = lp.min_residual[i] + std::min(a_x, 0.0) + std::min(a_y, 0.0);
  r.B = lp.max_residual[i] + std::max(a_x, 0.0) + std::max(a_y, 0.0);
  r.cA = (std::fabs(r.A) + 10) * s.tol.feas_tol;
  r.cB = (std::fabs(r.B) + 10) * s.tol.feas_tol;
  r.l_part = sense != kSenseGreater && lp.min_finite[i] == terms;
  r.g_part = sense != kSenseLess && lp.max_finite[i] == terms;
  r.l_slack = sense == kSenseLess && terms == lp.max_finite[i] + 1;
  r.g_slack = sense == kSenseGreater && terms == lp.min_finite[i] + 1;
  return r;
}

Action fix_action(Act a) {
  return Action{a};
}

Action rewrite(double a, double c, double r, bool goes_on = false) {
  return Action{Act::kRewrite, a, c, r, goes_on};
}

// The tests of bit `bit` on the row's at-most side ('L' part) and its at-least side ('G' part).
Action l_tests(const PairRow &r, int bit, double tol) {
  const double ax = r.a_x, ay = r.a_y, A = r.A, B = r.B, t = tol / 10;
  switch (bit) {
    case kPairEdgeBoth:
      if (ax > A + r.cA) return fix_action(Act::kFixX0);
      if (ay > A + r.cA) return fix_action(Act::kFixY0);
      if (A < -10 * tol) return fix_action(Act::kComplement);
      if (r.l_slack && std::min(B - std::max(ax, 0.0), B - std::max(ay, 0.0)) > t)
        return rewrite(1, 1, 1);
      break;
    case kPairEdgeImplies:
      if (ax + ay > A + r.cA) return fix_action(Act::kFixX0);
      if (A < -10 * tol) return fix_action(Act::kFixY1);
      if (r.l_slack && B - std::max(ax, 0.0) - ay > -t) {
        if (B > -t) return rewrite(1, -1, 0);
        if (ax < 0 && ax < std::max(A + t, 0.0)) return fix_action(Act::kDropX);
      }
      break;
    case kPairEdgeImplied:
      if (ax + ay > A + r.cA) return fix_action(Act::kFixY0);
      if (A < -10 * tol) return fix_action(Act::kFixX1);
      if (r.l_slack && B - ax - std::max(ay, 0.0) > -t) {
        if (B > -t) return rewrite(-1, 1, 0);
        if (ay < 0 && ay < std::max(A + t, 0.0)) return fix_action(Act::kDropY);
      }
      break;
    default:
      if (ax > A + r.cA) return fix_action(Act::kFixY1);
      if (ay > A + r.cA) return fix_action(Act::kFixX1);
      if (ax + ay > A + 10 * tol) return fix_action(Act::kComplement);
      if (r.l_slack && std::min(B - std::max(ax, 0.0) - ay, B - ax - std::max(ay, 0.0)) > t)
        return rewrite(-1, -1, -1);
      break;
  }
  return Action{};
}

Action g_tests(const PairRow &r, int bit, double tol) {
  const double ax = r.a_x, ay = r.a_y, A = r.A, B = r.B, t = tol / 10;
  switch (bit) {
    case kPairEdgeBoth:
      if (ax < B - r.cB) return fix_action(Act::kFixX0);
      if (ay < B - r.cB) return fix_action(Act::kFixY0);
      if (B > 10 * tol) return fix_action(Act::kComplement);
      if (r.g_slack && std::max(A - std::min(ax, 0.0), A - std::min(ay, 0.0)) < t)
        return rewrite(1, 1, 1);
      break;
    case kPairEdgeImplies:
      if (ax + ay < B - r.cB) return fix_action(Act::kFixX0);
      if (B > 10 * tol) return fix_action(Act::kFixY1);
      if (r.g_slack && A - std::min(ax, 0.0) - ay < t) {
        if (A < t) return rewrite(1, -1, 0);
        if (ax > 0 && ax > std::min(0.0, B - t)) return fix_action(Act::kDropX);
      }
      break;
    case kPairEdgeImplied:
      if (ax + ay < B - r.cB) return fix_action(Act::kFixY0);
      if (B > 10 * tol) return fix_action(Act::kFixX1);
      if (r.g_slack && A - ax - std::min(ay, 0.0) < t) {
        if (A < t) return rewrite(-1, 1, 0, true);
        if (ay > 0 && ay > std::min(0.0, B - t)) return fix_action(Act::kDropY);
        // y = 1 forces x = 1, where the row holds whatever the others do: y's coefficient may
        // fall to the least value that keeps that so.
        const double c = std::max({A - ax, B - ax, B});
        if ((1 + tol) * ay > c) return Action{Act::kSetY, 0, c, 0, false};
      }
      break;
    default:
      if (ax < B - r.cB) return fix_action(Act::kFixY1);
      if (ay < B - r.cB) return fix_action(Act::kFixX1);
      if (ax + ay < B - 10 * tol) return fix_action(Act::kComplement);
      if (r.g_slack && std::max(A - std::min(ax, 0.0) - ay, A - ax - std::min(ay, 0.0)) < t)
        return rewrite(-1, -1, -1);
      break;
  }
  return Action{};
}

// Carries out a row action on row i (y's entry at position p of its column); false when the
// row's tests go on.
bool act_on_row(PairPass *s, int i, int y, int p, const Action &a, Step *step) {
  MipPresolveContext *ctx = s->ctx;
  BbLpData &lp = lp_of(*s);
  const int x = s->x;
  switch (a.act) {
    case Act::kNone:
      return false;
    case Act::kSame:
    case Act::kComplement:
      step->relation = a.act == Act::kSame ? kSameValue : kComplement;
      return false;
    case Act::kFixX0:
    case Act::kFixX1:
      step->pending = fix_at(x, a.act == Act::kFixX1);
      break;
    case Act::kFixY0:
    case Act::kFixY1:
      step->pending = fix_at(y, a.act == Act::kFixY1);
      break;
    case Act::kRewrite:
      mipgub_rewrite_pair_row(ctx, s->counters, i, x, y, a.a, a.c, a.r);
      s->row_mark[i] = 0;
      s->changed = true;
      if (a.goes_on) return true;
      break;
    case Act::kDropX:
      x_entry(*s, i) = 0.0;
      mipgub_set_row_coefficient(x, i, ctx, s->counters, 0.0);
      recompute_row(ctx, i);
      s->row_mark[i] = 0;
      s->changed = true;
      break;
    case Act::kDropY:
    case Act::kSetY:
      lp.col_matrix->value[p] = a.act == Act::kDropY ? 0.0 : a.c;
      mipgub_set_row_coefficient(y, i, ctx, s->counters, lp.col_matrix->value[p]);
      recompute_row(ctx, i);
      s->changed = true;
      break;
  }
  step->end_walk = true;
  return true;
}

void general_rules(PairPass *s, int i, int y, int p, double a_x, double a_y, Step *step) {
  mippresl_refresh_row(s->ctx, i);
  const PairRow r = pair_row(*s, i, a_x, a_y);
  if (!r.l_part && !r.g_part) return;
  for (int bit : {kPairEdgeBoth, kPairEdgeImplies, kPairEdgeImplied, kPairEdgeEither}) {
    if (!(s->flags[y] & bit)) continue;
    if (r.l_part && act_on_row(s, i, y, p, l_tests(r, bit, s->tol.feas_tol), step)) return;
    if (r.g_part && act_on_row(s, i, y, p, g_tests(r, bit, s->tol.feas_tol), step)) return;
  }
}

void row_rules(PairPass *s, int i, int y, int p, Step *step) {
  const BbLpData &lp = lp_of(*s);
  const double a_x = x_coef(*s, i), a_y = lp.col_matrix->value[p];
  const int cls = lp.row_class[i];
  if ((cls == kRowSetCovering || cls == kRowSetCoveringReversed) && lp.row_sense[i] != kSenseEqual)
    return cover_rules(s, i, y, a_x, a_y);
  if (is_clique_class(cls) || (cls == kRowOddBinaryForcing && (std::fabs(a_x) > kOddCoefficient ||
                                                               std::fabs(a_y) > kOddCoefficient)))
    return clique_rules(s, i, y, a_x, a_y, step);
  general_rules(s, i, y, p, a_x, a_y, step);
}

// Walks y's column: the rows of x get their counts and the rules, the clique rows without x are
// listed for the clique step.
void walk_neighbour_rows(PairPass *s, int y, Step *step) {
  const BbLpData &lp = lp_of(*s);
  const SparseMatrix *cw = lp.col_matrix;
  const int f = s->flags[y];
  for (int p = cw->start[y]; p < cw->start[y + 1] && !step->end_walk; ++p) {
    const int i = cw->index[p];
    if (cw->value[p] == 0.0 || !usable_row(lp, i)) continue;
    if (s->row_mark[i] > 0) {
      if (f & kBitsOne) ++s->count1[i];
      if (f & kBitsZero) ++s->count0[i];
      if (y >= s->x && s->ctx->col_status[s->x] >= 0) row_rules(s, i, y, p, step);
    } else if (is_clique_class(lp.row_class[i]) && s->clique_count[i]++ == 0) {
      s->clique_rows.push_back(i);
    }
  }
}

// Runs the singleton-column reduction on column j when it is left in one row.
int single_row_column(PairPass *s, int j) {
  if (s->ctx->col_status[j] != 1) return kPassNoChange;
  const int r =
      mippresl_singleton_column(s->ctx, s->stack, &s->tol, s->counters, 0, j, 0,
                                static_cast<int>(s->work.size()), s->work.data(), nullptr, nullptr);
  if (r == 1 || r == 2) s->changed = true;
  return r;
}

int edge_nodes_removed(PairPass *s, int y, int mark) {
  const int n = s->graph->n;
  const int u = mark == kPairEdgeBoth || mark == kPairEdgeImplies ? s->x : s->x + n;
  const int v = mark == kPairEdgeBoth || mark == kPairEdgeImplied ? y : y + n;
  return bnbgraph_remove_edge(s->graph, u, v);
}

// One neighbour y. Returns 0, or a final result.
int neighbour_step(PairPass *s, int y) {
  const int x = s->x;
  const int before_x = s->ctx->col_status[x], before_y = s->ctx->col_status[y];
  Step step;
  rule_from_flags(*s, y, &step);
  if (step.pending == 0) walk_neighbour_rows(s, y, &step);
  int r = s->ctx->col_status[x] != before_x ? single_row_column(s, x) : kPassNoChange;
  if (r < 0 || r > 2) return r;
  r = s->ctx->col_status[y] != before_y ? single_row_column(s, y) : kPassNoChange;
  if (r < 0 || r > 2) return r;
  if (step.pending != 0) {
    const int k = step.pending > 0 ? step.pending - 1 : ~step.pending;
    if (s->ctx->col_status[k] < 0) step.pending = 0;
  }
  if (step.pending == 0) {
    if (step.relation == kSameValue) s->relations.push_back(y);
    if (step.relation == kComplement) s->relations.push_back(~y);
    if (step.relation == kNoRelation && step.edge_mark != 0)
      edge_nodes_removed(s, y, step.edge_mark);
    return kPassNoChange;
  }
  return apply_fixing(s, step.pending, 0, kPairFixingTag) ? kPassNoChange : kPassNoMemory;
}

void note_relations(PairPass *s) {
  const BbLpData &lp = lp_of(*s);
  const int x = s->x;
  if (s->ctx->col_status[x] <= 0) return;
  for (int code : s->relations) {
    const int y = code < 0 ? ~code : code;
    if (static_cast<int>(s->records.size()) >= kPairRelationLimit) return;
    if (s->ctx->col_status[y] <= 0 || mippresl_column_nonlinear(&lp, x) ||
        mippresl_column_nonlinear(&lp, y))
      continue;
    // y = x, or y = 1 - x (x_removed = w x_kept - rho).
    MipColumnRelation rel;
    rel.kept = x;
    rel.removed = y;
    rel.w = code < 0 ? -1.0 : 1.0;
    rel.rho = code < 0 ? -1.0 : 0.0;
    s->records.push_back(rel);
  }
}

// ---- The clique rows without x ---------------------------------------------------------------

struct LiteralCounts {
  int scanned = 0, f1 = 0, f0 = 0, t1 = 0, t0 = 0;
  int last_t1 = -1, last_t0 = -1;
};

bool live_entry(const MipPresolveContext *ctx, const SparseMatrix *rw, int p) {
  return rw->value[p] != 0.0 && ctx->col_status[rw->index[p]] >= 0;
}

// Counts, over row g's literals, those each value of x makes false or true; false when a
// literal's column is no neighbour of x.
bool count_literals(const PairPass &s, int g, LiteralCounts *c) {
  const SparseMatrix *rw = lp_of(s).row_matrix;
  const int orient = mipgub_row_orientation(&lp_of(s), g);
  for (int p = rw->start[g]; p < rw->start[g + 1]; ++p) {
    if (!live_entry(s.ctx, rw, p)) continue;
    const int z = rw->index[p], f = s.flags[z];
    if (f == 0) return false;
    const bool pos = rw->value[p] * orient > 0;
    ++c->scanned;
    if (f & (pos ? kPairEdgeBoth : kPairEdgeImplies)) ++c->f1;
    if (f & (pos ? kPairEdgeImplied : kPairEdgeEither)) ++c->f0;
    if (f & (pos ? kPairEdgeImplies : kPairEdgeBoth)) {
      ++c->t1;
      c->last_t1 = z;
    }
    if (f & (pos ? kPairEdgeEither : kPairEdgeImplied)) {
      ++c->t0;
      c->last_t0 = z;
    }
  }
  return c->scanned > 0;
}

// Fixes every literal of g but those of columns keep1 and keep2 to 0.
int fix_other_literals(PairPass *s, int g, int keep1, int keep2) {
  const SparseMatrix *rw = lp_of(*s).row_matrix;
  const int orient = mipgub_row_orientation(&lp_of(*s), g);
  for (int p = rw->start[g]; p < rw->start[g + 1]; ++p) {
    const int z = rw->index[p];
    if (!live_entry(s->ctx, rw, p) || z == keep1 || z == keep2) continue;
    const int value = rw->value[p] * orient > 0 ? 0 : 1;
    if (!apply_fixing(s, fix_at(z, value), 1, kCliqueWithoutXTag)) return kPassNoMemory;
  }
  return kPassNoChange;
}

// One clique row g without x whose every literal is a neighbour of x.
int clique_row_without_x(PairPass *s, int g) {
  const BbLpData &lp = lp_of(*s);
  const bool equation = lp.row_sense[g] == kSenseEqual;
  LiteralCounts c;
  if (!count_literals(*s, g, &c)) return kPassNoChange;
  const int x = s->x;
  int pending = 0;
  if (c.f1 == c.scanned) {
    if (!equation) s->extension.push_back(g);
    pending = equation ? fix_at(x, 0) : 0;
  } else if (c.f0 == c.scanned) {
    if (!equation) s->extension.push_back(~g);
    pending = equation ? fix_at(x, 1) : 0;
  } else if (c.t1 >= 2) {
    pending = fix_at(x, 0);
  } else if (c.t0 >= 2) {
    pending = fix_at(x, 1);
  } else if (c.t1 == 1 && c.t0 == 1) {
    return fix_other_literals(s, g, c.last_t1, c.last_t0);
  }
  if (pending != 0 && !apply_fixing(s, pending, 1, kCliqueWithoutXTag)) return kPassNoMemory;
  return kPassNoChange;
}

int clique_rows_without_x(PairPass *s) {
  BbLpData &lp = lp_of(*s);
  int outcome = kPassNoChange;
  for (int g : s->clique_rows) {
    const int met = s->clique_count[g];
    s->clique_count[g] = 0;
    if (outcome != kPassNoChange || s->ctx->col_status[s->x] < 0 || !usable_row(lp, g) ||
        !is_clique_class(lp.row_class[g]))
      continue;
    mippresl_refresh_row(s->ctx, g);
    const int structural = lp.term_count[g] - (lp.row_sense[g] != kSenseEqual);
    if (structural == met) outcome = clique_row_without_x(s, g);
  }
  s->clique_rows.clear();
  if (outcome != kPassNoChange) return outcome;
  if (!s->extension.empty() && s->ctx->col_status[s->x] >= 0 &&
      mipgub_add_column_to_clique_rows(s->ctx, s->counters, s->x,
                                       static_cast<int>(s->extension.size()),
                                       s->extension.data()) == 1) {
    s->changed = true;
    refresh_marks(s);
  }
  s->extension.clear();
  return kPassNoChange;
}

// ---- The rows of x with implied columns -------------------------------------------------------

// x's row under one value of x: b minus the largest and the smallest activity of the columns
// that value leaves free, and the activity of the columns it forces to 1 (x's own term with x =
// 1 included).
struct ImpliedRow {
  double T = 0, Q = 0, R = 0;
};

ImpliedRow implied_row(const PairPass &s, int i, int bound_bits, int one_bits, bool x_one) {
  const BbLpData &lp = lp_of(s);
  const SparseMatrix *rw = lp.row_matrix;
  ImpliedRow ir;
  ir.Q = lp.max_residual[i];
  ir.R = lp.min_residual[i];
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    if (!live_entry(s.ctx, rw, p)) continue;
    const int z = rw->index[p];
    const double a = rw->value[p];
    const bool in_set = z == s.x || (s.flags[z] & bound_bits);
    if (!in_set) continue;
    ir.Q += std::max(a, 0.0);
    ir.R += std::min(a, 0.0);
    if ((z == s.x && x_one) || (z != s.x && (s.flags[z] & one_bits))) ir.T += a;
  }
  return ir;
}

// Sets x's coefficient in row i (column-wise position q) to v in both copies.
void set_x_coefficient(PairPass *s, int i, int q, double v) {
  lp_of(*s).col_matrix->value[q] = v;
  mipgub_set_row_coefficient(s->x, i, s->ctx, s->counters, v);
  recompute_row(s->ctx, i);
  s->changed = true;
}

// The x = 1 part: fixes x at 0 or gives x a coefficient that the implied values leave as tight.
// Returns 1 when the row is settled for x (the x = 0 part is skipped), 0 otherwise, or a final
// result.
int x_one_part(PairPass *s, int i, int q, const PairRow &r, double a) {
  const BbLpData &lp = lp_of(*s);
  const double tol = s->tol.feas_tol, ztol = s->tol.zero_tol, w = std::fabs(a) + 1;
  const int sense = lp.row_sense[i];
  const ImpliedRow ir = implied_row(*s, i, kBitsOne, kPairEdgeImplies, true);
  if (sense != kSenseGreater && r.l_part && ir.T > ir.R + (std::fabs(ir.R) + 1) * tol)
    return apply_fixing(s, fix_at(s->x, 0), 1, kCliqueWithoutXTag) ? 1 : kPassNoMemory;
  if (r.l_slack && a + ir.Q - ir.T >= w * tol + a) {
    const double c = a + ir.Q - ir.T;
    double next = std::max(a, c);
    if (a < 0) {
      const double cc = std::min(0.0, std::max(a, c));
      if (std::fabs(cc) < ztol)
        next = 0;
      else if (cc > -kSmallestCoef || a == -kSmallestCoef)
        return 0;
      else
        next = std::min(cc, -kSmallestCoef);
    }
    set_x_coefficient(s, i, q, next);
    return 1;
  }
  if (sense != kSenseLess && r.g_part && ir.T < ir.Q - (std::fabs(ir.Q) + 1) * tol)
    return apply_fixing(s, fix_at(s->x, 0), 1, kImplicationFixingTag) ? 1 : kPassNoMemory;
  if (r.g_slack && ir.R + a - ir.T <= a - w * tol) {
    const double d = ir.R + a - ir.T;
    double next = std::min(a, d);
    if (a > 0) {
      const double dd = std::max(0.0, std::min(a, d));
      if (std::fabs(dd) < ztol)
        next = 0;
      else if (dd < kSmallestCoef || a == kSmallestCoef)
        return 1;
      else
        next = std::max(dd, kSmallestCoef);
    }
    set_x_coefficient(s, i, q, next);
    return 1;
  }
  return 0;
}

// Row i becomes rhs b - a - e with coefficient -e for x (x = 1 keeps its meaning, x = 0 is
// tightened to what the implied values allow).
void shift_x_term(PairPass *s, int i, int q, double a, double e) {
  s->ctx->rhs[i] -= a + e;
  set_x_coefficient(s, i, q, e == 0 ? 0.0 : -e);
}

int x_zero_part(PairPass *s, int i, int q, const PairRow &r, double a) {
  const BbLpData &lp = lp_of(*s);
  const double tol = s->tol.feas_tol, ztol = s->tol.zero_tol, w = std::fabs(a) + 1;
  const int sense = lp.row_sense[i];
  const ImpliedRow ir = implied_row(*s, i, kBitsZero, kPairEdgeEither, false);
  if (sense != kSenseGreater && r.l_part && ir.T > ir.R + (std::fabs(ir.R) + 1) * tol)
    return apply_fixing(s, fix_at(s->x, 1), 1, kImplicationFixingTag) ? 1 : kPassNoMemory;
  if (r.l_slack && ir.Q - ir.T >= w * tol) {
    const double v = ir.Q - a - ir.T;
    double e = std::max(v, -a);
    if (a > 0) {
      const double vv = std::min(0.0, std::max(-a, v));
      if (std::fabs(vv) < ztol)
        e = 0;
      else if (vv > -kSmallestCoef || a == kSmallestCoef)
        return 0;
      else
        e = std::min(vv, -kSmallestCoef);
    }
    shift_x_term(s, i, q, a, e);
    return 1;
  }
  if (sense != kSenseLess && r.g_part && ir.T < ir.Q - (std::fabs(ir.Q) + 1) * tol)
    return apply_fixing(s, fix_at(s->x, 1), 1, kImplicationFixingTag) ? 1 : kPassNoMemory;
  if (r.g_slack) {
    const double v = ir.R - a - ir.T;
    if (-a - w * tol < v) return 0;
    double e = std::min(-a, v);
    if (a < 0) {
      const double vv = std::max(0.0, std::min(-a, v));
      if (std::fabs(vv) < ztol)
        e = 0;
      else if (vv < kSmallestCoef || a == -kSmallestCoef)
        return 0;
      else
        e = std::max(vv, kSmallestCoef);
    }
    shift_x_term(s, i, q, a, e);
    return 1;
  }
  return 0;
}

bool judged(const BbLpData &lp, int i) {
  const int sense = lp.row_sense[i], terms = lp.term_count[i];
  if (sense == kSenseGreater) return lp.max_finite[i] == terms;
  return lp.min_finite[i] == terms || (sense == kSenseEqual && lp.max_finite[i] == terms);
}

int rows_with_implied_columns(PairPass *s) {
  BbLpData &lp = lp_of(*s);
  const SparseMatrix *cw = lp.col_matrix;
  const int x = s->x;
  for (int q = cw->start[x]; q < cw->start[x + 1] && s->ctx->col_status[x] >= 0; ++q) {
    const int i = cw->index[q];
    const int cls = lp.row_class[i];
    if (cw->value[q] == 0.0 || s->row_mark[i] != q - cw->start[x] + 1 ||
        (s->count1[i] == 0 && s->count0[i] == 0) || is_clique_class(cls) ||
        cls == kRowOddBinaryForcing)
      continue;
    mippresl_refresh_row(s->ctx, i);
    if (!judged(lp, i)) continue;
    const double a = cw->value[q];
    const PairRow r = pair_row(*s, i, a, 0.0);
    int done = 0;
    if (s->count1[i] > 0) done = x_one_part(s, i, q, r, a);
    if (done < 0 || done > 2) return done;
    if (done == 0 && s->count0[i] > 0) {
      done = x_zero_part(s, i, q, r, a);
      if (done < 0 || done > 2) return done;
    }
    if (done) s->row_mark[i] = 0;
  }
  return kPassNoChange;
}

// ---- One column x -----------------------------------------------------------------------------

int column_step(PairPass *s, int x) {
  s->x = x;
  mark_rows_of_x(s);
  collect_neighbours(s);
  int r = kPassNoChange;
  for (size_t k = 0; k < s->neighbours.size() && s->ctx->col_status[x] >= 0; ++k) {
    const int y = s->neighbours[k];
    if (!is_binary(*s, y)) continue;
    r = neighbour_step(s, y);
    if (r != kPassNoChange) break;
  }
  if (r == kPassNoChange) {
    note_relations(s);
    r = clique_rows_without_x(s);
  }
  for (int g : s->clique_rows) s->clique_count[g] = 0;
  s->clique_rows.clear();
  if (r == kPassNoChange) r = rows_with_implied_columns(s);
  unmark_rows(s);
  s->relations.clear();
  s->extension.clear();
  for (int y : s->neighbours) s->flags[y] = 0;
  if (r != kPassNoChange) return r;
  r = single_row_column(s, x);
  return r < 0 || r > 2 ? r : kPassNoChange;
}

int substitute_relations(PairPass *s) {
  if (s->records.empty()) return kPassNoChange;
  const int r = mipeli_substitute_columns(s->ctx, s->stack, &s->tol, s->counters, s->records.data(),
                                          static_cast<int>(s->records.size()));
  if (r == kSubstituteNoMemory) return kPassNoMemory;
  if (r == kSubstituteMade) s->changed = true;
  return kPassNoChange;
}

}  // namespace

int mipgub_reduce_row_to_pair(MipPresolveContext *ctx, PresolveCounters *counters, int row, int x,
                              int y, int orientation) {
  SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[row]; p < rw->start[row + 1]; ++p) {
    const int j = rw->index[p];
    if (!live_entry(ctx, rw, p) || j == x || j == y) continue;
    if (orientation * rw->value[p] < 0) ctx->rhs[row] -= rw->value[p];
    clear_entry(ctx, counters, row, p, j);
  }
  recompute_row(ctx, row);
  return rw->start[row + 1] - rw->start[row];
}

void mipgub_set_row_coefficient(int column, int row, MipPresolveContext *ctx,
                                PresolveCounters *counters, double value) {
  SparseMatrix *rw = ctx->lp->row_matrix;
  for (int p = rw->start[row]; p < rw->start[row + 1]; ++p) {
    if (rw->index[p] != column || rw->value[p] == 0.0) continue;
    rw->value[p] = value;
    bblpdata_mark_stale(ctx->lp, row);
    if (value != 0.0) return;
    --ctx->lp->term_count[row];
    --ctx->col_status[column];
    if (counters) --counters->nnz;
    return;
  }
}

void mipgub_rewrite_pair_row(MipPresolveContext *ctx, PresolveCounters *counters, int row, int x,
                             int y, double a, double c, double r) {
  BbLpData *lp = ctx->lp;
  SparseMatrix *rw = lp->row_matrix;
  for (int p = rw->start[row]; p < rw->start[row + 1]; ++p) {
    const int j = rw->index[p];
    if (!live_entry(ctx, rw, p)) continue;
    if (j != x && j != y) {
      clear_entry(ctx, counters, row, p, j);
      continue;
    }
    const double v = j == x ? a : c;
    rw->value[p] = v;
    const int q = column_position(*lp, j, row);
    if (q >= 0) lp->col_matrix->value[q] = v;
  }
  lp->row_sense[row] = kSenseLess;
  lp->row_class[row] = kRowSetPacking;
  ctx->rhs[row] = r;
  recompute_row(ctx, row);
}

int mipgub_pair_reductions(MipPresolveContext *ctx, PresolveStack *stack,
                           const MipPresolveTolerances *settings, PresolveCounters *counters,
                           int refresh) {
  if (!ctx->graph || !ctx->ip || ctx->ip->int_col_count == 0) return kPassNoChange;
  BbLpData &lp = *ctx->lp;
  const size_t n = static_cast<size_t>(lp.col_count), m = static_cast<size_t>(lp.row_count);
  PairPass s;
  s.ctx = ctx;
  s.stack = stack;
  s.tol = settings ? *settings : MipPresolveTolerances{};
  s.counters = counters;
  s.graph = ctx->graph;
  s.work.assign(n + 1, 0);
  if (refresh) {
    int status = 0;
    if (mipgub_refresh_lp_data(ctx, &s.tol, s.work.data(), &status) != 0) return kPassNoMemory;
    std::fill(s.work.begin(), s.work.end(), 0);
    if (status < 0) return kPassInfeasible;
  }
  s.row_mark.assign(m, 0);
  s.flags.assign(n, 0);
  s.count1.assign(m, 0);
  s.count0.assign(m, 0);
  s.clique_count.assign(m, 0);
  const BbIpData &ip = *ctx->ip;
  for (int q = 0; q < ip.int_col_count; ++q) {
    const int x = ip.int_col_list[q];
    if (!is_binary(s, x) || x >= s.graph->n || !has_edges(s, x)) continue;
    const int r = column_step(&s, x);
    if (r != kPassNoChange) return r;
  }
  if (s.changed && !mippresl_compact_columns(&lp, ctx->col_status, 1)) return kPassNoMemory;
  const int r = substitute_relations(&s);
  if (r != kPassNoChange) return r;
  return s.changed ? kPassChanged : kPassNoChange;
}
