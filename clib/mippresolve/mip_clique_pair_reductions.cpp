// Reductions between a pivot clique row and the clique rows that meet it.
#include "mippresolve/mip_clique_pair_reductions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_clique_fixing.h"
#include "mippresolve/mip_clique_near_containment.h"
#include "mippresolve/mip_clique_rows.h"
#include "mippresolve/mip_gub_rows.h"
#include "mippresolve/mip_gub_support.h"
#include "mippresolve/mip_reduction_support.h"
#include "mippresolve/mip_removal.h"
#include "mippresolve/mip_singleton_columns.h"
#include "presolve/lp_presolve.h"

namespace {

using Literals = std::vector<GubLiteral>;

// A neighbour sharing one column with the pivot is read only when it is shorter than this (and
// than the pivot).
constexpr size_t kSingleShareLength = 11;
constexpr double kZeroTol = 1e-10;

GubLiteral complement(GubLiteral l) {
  return {l.col, -l.sign};
}

struct Pairs {
  MipPresolveContext *ctx;
  PresolveStack *stack;
  PresolveCounters *counters;
  const MipCliquePairArgs &args;
  MipCliquePairOutcome *out;
  bool changed = false;
  std::vector<MipNearCandidate> near;
  int qualified = 0;
};

bool live_row(const Pairs &s, int i) {
  return !mippresl_row_deleted(s.ctx->lp, i);
}

// Row i's literals, when it is a live packing row with some (an empty one says nothing, or
// that the model is infeasible).
bool read(const Pairs &s, int i, Literals *out) {
  return live_row(s, i) && mipgub_sorted_packing_literals(s.ctx, i, out) && !out->empty();
}

bool equation(const Pairs &s, int i) {
  return mipgub_row_is_equation(s.ctx->lp, i);
}

void delete_row(Pairs *s, int i) {
  if (!live_row(*s, i)) return;
  mippresl_delete_row(i, s->ctx, s->counters, 0, 0, nullptr, nullptr, nullptr, 0);
  s->changed = true;
}

void make_equation(Pairs *s, int i) {
  if (!live_row(*s, i) || equation(*s, i)) return;
  mipgub_make_equation(s->ctx, i);
  s->changed = true;
}

// 0, or 3 when the stack cannot grow.
int fix(Pairs *s, GubLiteral l, int value, int propagate) {
  const int r =
      mipgub_fix_literal(s->ctx, s->stack, s->counters, l, value, propagate, kCliquePairFixingTag);
  if (r < 0 || r == kPassNoMemory) return r;
  s->changed = s->changed || r == kPassChanged;
  return kPassNoChange;
}

int fix_all_but(Pairs *s, const Literals &lits, const Literals &skip) {
  const int r = mipgub_fix_literals_except(s->ctx, s->stack, s->counters, lits, skip, 1,
                                           kCliquePairFixingTag);
  if (r < 0 || r == kPassNoMemory) return r;
  s->changed = s->changed || r == kPassChanged;
  return kPassNoChange;
}

void add_edge(const Pairs &s, GubLiteral a, GubLiteral b) {
  ConflictGraph *g = s.ctx->graph;
  if (!g || a.col >= g->n || b.col >= g->n) return;
  bnbgraph_add_edge(g, mipgub_literal_node(g, a), mipgub_literal_node(g, b), 1,
                    6 * s.ctx->lp->col_count);
}

void sort_literals(Literals *lits) {
  std::sort(lits->begin(), lits->end(),
            [](const GubLiteral &a, const GubLiteral &b) { return a.col < b.col; });
}

// ---- Complementary pairs --------------------------------------------------------------------

// How a candidate R2 lies against P and N, which share only the column of K (opposite signs).
struct UnionShape {
  Literals from_p, from_n, outside;
  int k_sign = 0;  // R2's sign of K's column relative to P's literal: 1, -1, or 0 (absent)
  int opposite = 0;
};

UnionShape union_shape(const Literals &p, const Literals &n, const Literals &r2, GubLiteral k) {
  UnionShape u;
  for (const GubLiteral &l : r2) {
    if (l.col == k.col) {
      u.k_sign = l.sign == k.sign ? 1 : -1;
      continue;
    }
    const int sp = mipgub_literal_sign(p, l.col), sn = mipgub_literal_sign(n, l.col);
    if (sp == -l.sign || sn == -l.sign)
      ++u.opposite;
    else if (sp != 0)
      u.from_p.push_back(l);
    else if (sn != 0)
      u.from_n.push_back(l);
    else
      u.outside.push_back(l);
  }
  return u;
}

// P and N share only K, with opposite literals: the union less K is a clique. Returns 0 or a
// final result.
int union_less_k(Pairs *s, int pivot, const Literals &p, int n_row, const Literals &n,
                 GubLiteral k) {
  for (const GubLiteral &a : p)
    for (const GubLiteral &b : n)
      if (a.col != k.col && b.col != k.col) add_edge(*s, a, b);
  const size_t total = p.size() + n.size() - 2;
  Literals r2;
  for (int c = 0; c < s->args.count; ++c) {
    const int i = s->args.candidates[c];
    if (i == pivot || i == n_row || !live_row(*s, pivot) || !live_row(*s, n_row) ||
        !read(*s, i, &r2))
      continue;
    const UnionShape u = union_shape(p, n, r2, k);
    if (u.opposite > 0) continue;
    const size_t held = u.from_p.size() + u.from_n.size();
    if (u.k_sign != 0 && u.outside.empty()) {
      // R2 holds K's literal of one row beside literals of the union: the other row's literals
      // in R2 would force K's other literal.
      if (const int f = fix_all_but(s, u.k_sign > 0 ? u.from_n : u.from_p, {}); f != 0) return f;
    } else if (u.k_sign == 0 && !u.outside.empty()) {
      // Two equations P and N: the union less K holds exactly one true literal.
      if (equation(*s, pivot) && equation(*s, n_row) && held == total) {
        if (const int f = fix_all_but(s, u.outside, {}); f != 0) return f;
        delete_row(s, i);
      }
    } else if (u.k_sign == 0) {
      if (equation(*s, i)) {
        // R2 = 1 inside the union (at most 1): the rest of the union is 0, and P + N = 2.
        if (held != total) {
          Literals rest;
          for (const GubLiteral &l : p)
            if (l.col != k.col) rest.push_back(l);
          for (const GubLiteral &l : n)
            if (l.col != k.col) rest.push_back(l);
          if (const int f = fix_all_but(s, rest, r2); f != 0) return f;
        }
        make_equation(s, pivot);
        make_equation(s, n_row);
      }
      delete_row(s, i);
    }
  }
  return kPassNoChange;
}

// N holds the complement of P's literal l. Returns 0, 2 when the pivot changed so that its
// literals must be read again, or a final result.
int complementary_row(Pairs *s, int pivot, const Literals &p, int n_row) {
  Literals n;
  if (!read(*s, n_row, &n)) return kPassNoChange;
  int opposite = 0, same = 0;
  GubLiteral k{-1, 0};
  Literals shared_same;
  for (const GubLiteral &l : n) {
    const int sign = mipgub_literal_sign(p, l.col);
    if (sign == -l.sign) {
      ++opposite;
      k = complement(l);
    } else if (sign == l.sign) {
      ++same;
      shared_same.push_back(l);
    }
  }
  const size_t shared = static_cast<size_t>(opposite + same);
  if (shared == 1 && n.size() >= std::min(p.size(), kSingleShareLength)) return kPassNoChange;
  if (opposite > 2) return kPassInfeasible;
  if (opposite == 2) {
    // Exactly one of the two pairs' literals in P is 1; everything else in both rows is 0.
    Literals pairs;
    for (const GubLiteral &l : n)
      if (mipgub_literal_sign(p, l.col) == -l.sign) pairs.push_back(l);
    if (const int f = fix_all_but(s, n, pairs); f != 0) return f;
    if (const int f = fix_all_but(s, p, pairs); f != 0) return f;
    make_equation(s, pivot);
    delete_row(s, n_row);
    return kPassRepeat;
  }
  if (opposite != 1) return kPassNoChange;
  if (same > 0) {
    if (const int f = fix_all_but(s, shared_same, {}); f != 0) return f;
    return kPassRepeat;
  }
  return union_less_k(s, pivot, p, n_row, n, k);
}

int complementary_pairs(Pairs *s) {
  const int pivot = s->args.pivot;
  Literals p;
  if (!read(*s, pivot, &p)) return kPassNoChange;
  const Literals first = p;
  for (const GubLiteral &l : first) {
    if (!(s->ctx->lp->col_flags[l.col] & kColGubBothLiterals)) continue;
    for (int n_row : mipgub_rows_of_column(s->ctx, l.col, pivot, -1)) {
      if (!read(*s, pivot, &p)) return kPassRepeat;
      if (!mipgub_holds_literal(p, l)) break;
      Literals n;
      if (!read(*s, n_row, &n) || !mipgub_holds_literal(n, complement(l))) continue;
      const int r = complementary_row(s, pivot, p, n_row);
      if (r < 0 || r > 2) return r;
    }
  }
  return live_row(*s, pivot) ? kPassNoChange : kPassRepeat;
}

// ---- Candidates -----------------------------------------------------------------------------

// The literal-form right-hand side of clique row i (sum of literals at most, or equal to, it)
// when its live entries are +-1 free binaries of a packing class; false otherwise.
bool literal_rhs(const Pairs &s, int i, double *k, int *entries) {
  const BbLpData *lp = s.ctx->lp;
  if (!live_row(s, i) || !mipgub_is_gub_class(lp->row_class[i])) return false;
  const int orient = mipgub_row_orientation(lp, i);
  const SparseMatrix *rw = lp->row_matrix;
  int negatives = 0;
  *entries = 0;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    if (rw->value[p] == 0.0 || s.ctx->col_status[j] < 0) continue;
    if (std::fabs(rw->value[p]) != 1.0 || !mippresl_unit_binary(s.ctx, j)) return false;
    negatives += orient * rw->value[p] < 0;
    ++*entries;
  }
  *k = orient * s.ctx->rhs[i] + negatives;
  return true;
}

struct Shape {
  Literals outside;  // R's literals outside P
  int shared = 0;    // U: R's columns in P
  int same = 0;      // E: those with P's sign
};

Shape shape_of(const Literals &p, const Literals &r) {
  Shape sh;
  for (const GubLiteral &l : r) {
    const int sign = mipgub_literal_sign(p, l.col);
    if (sign == 0) {
      sh.outside.push_back(l);
      continue;
    }
    ++sh.shared;
    sh.same += sign == l.sign;
  }
  return sh;
}

// R inside P or P inside R. Returns 0, 1 when R went, 2 when the pivot went, or a final
// result; -2 when neither holds.
int containment(Pairs *s, const Literals &p, int r_row, const Literals &r, const Shape &sh) {
  const int pivot = s->args.pivot;
  const int rs = static_cast<int>(r.size()), ps = static_cast<int>(p.size());
  if (sh.outside.empty() && sh.shared > 0 && sh.same == rs) {
    if (!equation(*s, r_row)) {
      delete_row(s, r_row);
      return kPassChanged;
    }
    if (s->args.restricted) return kPassNoChange;
    if (const int f = fix_all_but(s, p, r); f != 0) return f;
    delete_row(s, pivot);
    return kPassRepeat;
  }
  if (sh.shared == ps && sh.same == ps) {
    if (!equation(*s, pivot)) {
      delete_row(s, pivot);
      return kPassRepeat;
    }
    if (s->args.restricted) return kPassNoChange;
    if (const int f = fix_all_but(s, r, p); f != 0) return f;
    delete_row(s, r_row);
    return kPassChanged;
  }
  return -2;
}

// An equation P = {y} plus literals of R with their signs. Returns 0, 2 when y was substituted
// out (the pivot went with it), or a final result.
int equation_beside_row(Pairs *s, const Literals &p, const Literals &r, const Shape &sh) {
  const int pivot = s->args.pivot;
  GubLiteral y{-1, 0};
  int missing = 0;
  for (const GubLiteral &l : p)
    if (!mipgub_holds_literal(r, l)) {
      y = l;
      ++missing;
    }
  if (missing != 1 || sh.same + 1 != static_cast<int>(p.size())) return kPassNoChange;
  if (s->ctx->col_status[y.col] == 1) {
    // P is y's only row and R keeps the rest of P a clique: y = 1 - (rest) is a binary.
    const double a = mipgub_row_coefficient(s->ctx, pivot, y.col);
    const int r = mippresl_eliminate_free_singleton(s->ctx, s->stack, s->counters, pivot, y.col, a,
                                                    nullptr, nullptr);
    if (r == kPassNoMemory) return r;
    if (r != kPassRepeat) return kPassNoChange;
    mippresl_drop_graph_node(s->ctx, y.col);
    s->changed = true;
    return kPassRepeat;
  }
  // A literal of R outside P at 1 leaves P \ {y} at 0, so y's literal is 1.
  for (const GubLiteral &l : sh.outside) add_edge(*s, l, complement(y));
  return kPassNoChange;
}

// The literals of P outside R that conflict with w: from the conflict graph, else from the
// first clique row of w that holds some. A neighbour of w met first in the graph that is the
// complement of such a literal (w implies a literal of P outside R, which P keeps apart from R's
// other literals) instead rewrites R as the pair of w and that neighbour, when R holds three
// literals or more and the neighbour can join: *rewritten then becomes true.
Literals conflicting_pivot_literals(Pairs *s, const Literals &p, const Literals &r, int r_row,
                                    GubLiteral w, bool *rewritten) {
  Literals found;
  auto outside_r = [&](const GubLiteral &l) {
    return mipgub_holds_literal(p, l) && mipgub_literal_sign(r, l.col) == 0;
  };
  auto take = [&](const GubLiteral &l) {
    if (outside_r(l) && !mipgub_holds_literal(found, l)) {
      found.push_back(l);
      sort_literals(&found);
    }
  };
  *rewritten = false;
  for (const GubLiteral &l : mipgub_conflicting_literals(s->ctx, w)) {
    if (outside_r(complement(l)) && r.size() >= 3 &&
        mipgub_rewrite_clique_pair(s->ctx, s->counters, r_row, w.col, l.sign > 0 ? l.col : ~l.col)) {
      *rewritten = true;
      s->changed = true;
      return {};
    }
    take(l);
  }
  if (!found.empty()) return found;
  Literals q;
  for (int qi : mipgub_rows_of_column(s->ctx, w.col, r_row, s->args.pivot)) {
    if (!read(*s, qi, &q) || !mipgub_holds_literal(q, w)) continue;
    for (const GubLiteral &l : q) take(l);
    if (!found.empty()) return found;
  }
  return found;
}

// An inequality R = {w} plus literals of P with their signs. Returns 0, 2 when P went inside
// the grown R, or a final result.
int one_literal_outside(Pairs *s, const Literals &p, int r_row, const Literals &r,
                        const Shape &sh) {
  const GubLiteral w = sh.outside.front();
  bool rewritten = false;
  const Literals found = conflicting_pivot_literals(s, p, r, r_row, w, &rewritten);
  if (rewritten || found.empty() || sh.same + found.size() != p.size()) return kPassNoChange;
  if (equation(*s, s->args.pivot)) {
    // w conflicts with every literal of P, one of which is 1.
    if (const int f = fix(s, w, 0, 1); f != 0) return f;
    delete_row(s, r_row);
    return kPassNoChange;
  }
  if (!mipgub_add_literals(s->ctx, s->counters, r_row, found)) return kPassNoChange;
  s->out->extended = 1;
  s->changed = true;
  delete_row(s, s->args.pivot);
  return kPassRepeat;
}

// Candidate R. Returns 0, 2 when the pivot went, or a final result.
int candidate(Pairs *s, int r_row) {
  const int pivot = s->args.pivot;
  double k = 0;
  int entries = 0;
  if (r_row == pivot || !literal_rhs(*s, r_row, &k, &entries)) return kPassNoChange;
  if (k < -kZeroTol) return kPassInfeasible;
  if (std::fabs(k) <= kZeroTol) {
    if (entries == 0) delete_row(s, r_row);
    return kPassNoChange;
  }
  Literals p, r;
  if (!read(*s, pivot, &p) || !read(*s, r_row, &r)) return kPassNoChange;
  const Shape sh = shape_of(p, r);
  const int rs = static_cast<int>(r.size()), ps = static_cast<int>(p.size());
  if (sh.shared >= rs || sh.shared >= ps) {
    const int c = containment(s, p, r_row, r, sh);
    return c == -2 || c == kPassChanged ? kPassNoChange : c;
  }
  if (sh.shared < 2) return kPassNoChange;
  const bool qualifies = s->args.restricted ? equation(*s, r_row) && rs >= 3 && rs <= sh.shared + 1
                                            : ps <= sh.shared + 1;
  if (qualifies && s->args.near_rows > 0) {
    if (!s->args.restricted && equation(*s, pivot)) {
      const int b3 = equation_beside_row(s, p, r, sh);
      if (b3 != kPassNoChange) return b3;
    }
    if (static_cast<int>(s->near.size()) < kNearCandidateLimit) {
      const int count = s->ctx->lp->term_count[r_row];
      const bool tight = equation(*s, r_row) && count <= sh.shared + 1;
      s->near.push_back({r_row, tight ? -count : count - 1});
    }
    ++s->qualified;
    return kPassNoChange;
  }
  if (equation(*s, r_row) || sh.shared + 1 != rs || sh.same != sh.shared) return kPassNoChange;
  return one_literal_outside(s, p, r_row, r, sh);
}

}  // namespace

int mipgub_clique_pair_reductions(MipPresolveContext *ctx, PresolveStack *stack,
                                  PresolveCounters *counters, const MipCliquePairArgs &args,
                                  MipCliquePairOutcome *out) {
  *out = MipCliquePairOutcome{};
  if (args.pivot < 0 || !mipgub_is_gub_row(ctx->lp, args.pivot) || args.count <= 0)
    return kPassNoChange;
  Pairs s{ctx, stack, counters, args, out, false, {}, 0};
  if (!args.restricted) {
    const int r = complementary_pairs(&s);
    if (r < 0 || r > 2) return r;
    if (!live_row(s, args.pivot)) return kPassRepeat;
  }
  for (int c = 0; c < args.count; ++c) {
    const int r = candidate(&s, args.candidates[c]);
    if (r < 0 || r > 2) return r;
    if (r == kPassRepeat || !live_row(s, args.pivot)) return kPassRepeat;
  }
  if (s.qualified >= 1 && s.qualified <= kNearCandidateLimit) {
    MipNearContainmentArgs near;
    near.pivot = args.pivot;
    near.candidates = s.near.data();
    near.count = static_cast<int>(s.near.size());
    near.restricted = args.restricted;
    near.row_limit = args.near_rows;
    Literals p;
    const int size = read(s, args.pivot, &p) ? static_cast<int>(p.size()) : 0;
    const int r = mipgub_clique_near_containment(ctx, stack, counters, near, &out->extended);
    if (r < 0 || r > 2) return r;
    if (r == kPassRepeat) return kPassRepeat;
    if (r == kPassChanged) return kPassChanged;
    if (!args.restricted) out->structural_cap = size - 1;
  }
  return s.changed ? kPassChanged : kPassNoChange;
}
