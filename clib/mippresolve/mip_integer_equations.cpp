// Divisibility bounds of integral equations (see the header for the argument).
#include "mippresolve/mip_integer_equations.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_reduction_support.h"

namespace {

// Shifted right-hand sides and terms beyond this leave the row alone.
constexpr int64_t kIntRange = 2147483645;
// Trial counts of the odd term's lower bound, and the widest range its upper bound is sought in.
constexpr int64_t kLowerSearchLimit = 1000000;
constexpr int64_t kUpperSearchRange = 10000;

// Classes of rows that other passes own or that cannot be all-integer equations of this kind.
bool class_excluded(int row_class) {
  switch (row_class) {
    case kRowUnitBinary:
    case kRowSetPacking:
    case kRowSetCovering:
    case kRowOddBinaryForcing:
    case kRowMixed:
    case kRowImplication:
    case kRowSetPackingReversed:
    case kRowContinuous:
    case kRowSetCoveringReversed:
    case kRowOddBinary:
    case kRowIntegerManyContinuous:
      return true;
    default:
      return false;
  }
}

int64_t ceil_div(int64_t x, int64_t d) {
  return x / d + (x % d != 0 ? 1 : 0);
}

// Whether x is a sum of whole units each weighing between cmin - 1 and cmin: some whole N with
// x / cmin <= N <= x / (cmin - 1).
bool units_sum_to(int64_t x, int64_t cmin) {
  return x >= 0 && ceil_div(x, cmin) <= x / (cmin - 1);
}

bool within_range(int64_t v) {
  return v >= -kIntRange && v <= kIntRange;
}

// Row i read in the shifted form, its right-hand side negated when sign is negative. False when
// the row does not qualify (the terms then mean nothing).
bool read_equation(const MipPresolveContext *ctx, int i, double sign, double zero_tol,
                   std::vector<MipEquationTerm> *terms, int64_t *b) {
  const BbLpData *lp = ctx->lp;
  const double rhs = ctx->rhs[i];
  if (!(std::fabs(rhs) < static_cast<double>(kIntRange))) return false;
  const double o = std::trunc(std::fabs(rhs) + 0.5);
  if (std::fabs(o - std::fabs(rhs)) >= zero_tol) return false;
  int64_t rest = sign * rhs < 0 ? -static_cast<int64_t>(o) : static_cast<int64_t>(o);
  terms->clear();
  const SparseMatrix *rw = lp->row_matrix;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int j = rw->index[p];
    const double a = rw->value[p];
    if (a == 0.0 || ctx->col_status[j] < 0) continue;
    const int k = mippresl_integer_index(ctx, j);
    if (k < 0) return false;
    const int64_t lower = ctx->ip->int_lower[k], upper = ctx->ip->int_upper[k];
    const bool complemented = sign * a < 0;
    if (lower <= kIntLowerInfinite || (complemented && upper >= kIntUpperInfinite)) return false;
    if (!(std::fabs(a) < static_cast<double>(kIntRange))) return false;
    const double c = std::trunc(std::fabs(a) + 0.5);
    if (std::fabs(c - std::fabs(a)) > zero_tol) return false;
    if (c == 0) continue;
    MipEquationTerm t{static_cast<int64_t>(c), upper - lower, j, complemented};
    if (t.r < 0) return false;
    rest += complemented ? t.c * upper : -t.c * lower;
    if (!within_range(rest)) return false;
    terms->push_back(t);
  }
  *b = rest;
  return true;
}

int64_t smallest_coef(const std::vector<MipEquationTerm> &terms) {
  int64_t cmin = terms.front().c;
  for (const MipEquationTerm &t : terms) cmin = std::min(cmin, t.c);
  return cmin;
}

// Moves the shifted count y of term t into [low, up] (up < 0: no upper bound); true when a bound
// moved.
bool bound_term(MipPresolveContext *ctx, const MipEquationTerm &t, int64_t low, int64_t up) {
  const int k = mippresl_integer_index(ctx, t.col);
  const int64_t lower = ctx->ip->int_lower[k], upper = ctx->ip->int_upper[k];
  int64_t new_lower = lower, new_upper = upper;
  if (t.complemented) {
    new_upper = std::min(upper, upper - low);
    if (up >= 0) new_lower = std::max(lower, upper - up);
  } else {
    new_lower = std::max(lower, lower + low);
    if (up >= 0) new_upper = std::min(upper, lower + up);
  }
  bool moved = false;
  if (new_lower > lower) {
    mippresl_set_int_lower(ctx, t.col, k, static_cast<int>(new_lower));
    moved = true;
  }
  if (new_upper < upper) {
    mippresl_set_int_upper(ctx, t.col, k, static_cast<int>(new_upper));
    moved = true;
  }
  return moved;
}

// c_k y_k + c_o y_o = b with b a multiple of the smaller coefficient: the largest count of the
// larger term that the other completes exactly within its range becomes its upper bound.
bool two_term_bound(MipPresolveContext *ctx, const std::vector<MipEquationTerm> &terms,
                    int64_t cmin, int64_t b) {
  const int k = terms[0].c != cmin ? 0 : (terms[1].c != cmin ? 1 : -1);
  if (k < 0) return false;
  const MipEquationTerm &t = terms[k], &o = terms[1 - k];
  if (b % t.c == 0) return false;
  const int64_t top = std::min(t.r, b / t.c);
  for (int64_t n = top; n >= 0 && top - n < kLowerSearchLimit; --n) {
    const int64_t left = b - n * t.c;
    if (left % o.c == 0 && left / o.c <= o.r) return n < t.r && bound_term(ctx, t, 0, n);
  }
  return false;
}

// b lies in a gap of the sums of unit-like terms and one term k is not unit-like: its count
// must leave a rest outside a gap.
bool odd_term_bounds(MipPresolveContext *ctx, const MipEquationTerm &t, int64_t cmin, int64_t b) {
  const int64_t limit = std::min(t.r, kLowerSearchLimit);
  int64_t e = 1;
  if (limit > 0) {
    for (e = 1; e <= limit; ++e) {
      const int64_t left = b - e * t.c;
      if (left < 0 || units_sum_to(left, cmin)) break;
    }
  }
  const int64_t low = std::min(t.r, e);
  int64_t up = -1;
  if (t.r > low && t.r - low < kUpperSearchRange) {
    int64_t n = t.r;
    while (n >= low && !units_sum_to(b - n * t.c, cmin)) --n;
    if (n < t.r) up = std::max(n, low);
  }
  return bound_term(ctx, t, low, up);
}

// The term that is not unit-like when there is exactly one and at least one other is; -1 else.
int single_odd_term(const std::vector<MipEquationTerm> &terms, int64_t cmin) {
  int odd = -1, odd_count = 0;
  for (size_t k = 0; k < terms.size(); ++k) {
    if (ceil_div(terms[k].c, cmin) == terms[k].c / (cmin - 1)) continue;
    odd = static_cast<int>(k);
    ++odd_count;
  }
  return odd_count == 1 && terms.size() >= 2 ? odd : -1;
}

bool tighten_row(MipPresolveContext *ctx, const std::vector<MipEquationTerm> &terms, int64_t b) {
  const int64_t cmin = smallest_coef(terms);
  if (terms.size() < 2 || cmin < 2 || b < 1) return false;
  const int64_t hi = b / (cmin - 1), lo = ceil_div(b, cmin);
  if (lo == hi && terms.size() == 2 && b % cmin == 0) return two_term_bound(ctx, terms, cmin, b);
  if (hi >= lo) return false;
  const int odd = single_odd_term(terms, cmin);
  return odd >= 0 && odd_term_bounds(ctx, terms[odd], cmin, b);
}

bool row_qualifies(const BbLpData *lp, int i) {
  return lp->row_sense[i] == kSenseEqual && !mippresl_row_deleted(lp, i) &&
         !mippresl_row_excluded(lp, i) && !class_excluded(lp->row_class[i]);
}

}  // namespace

int mippre_integer_equation_bounds(MipPresolveContext *ctx, std::vector<MipEquationTerm> *terms,
                                   double sign) {
  if (!ctx->ip || ctx->ip->int_col_count == 0) return 0;
  const double zero_tol = ctx->tolerances ? ctx->tolerances->zero_tol : 1e-10;
  const BbLpData *lp = ctx->lp;
  int changed = 0;
  for (int i = 0; i < lp->row_count; ++i) {
    if (!row_qualifies(lp, i)) continue;
    int64_t b = 0;
    if (!read_equation(ctx, i, sign, zero_tol, terms, &b) || terms->empty()) continue;
    if (tighten_row(ctx, *terms, b)) changed = 1;
  }
  return changed;
}
