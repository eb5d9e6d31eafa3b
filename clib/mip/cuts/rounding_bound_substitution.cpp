// Bound substitution for the rounding cut methods: a check pass that decides whether the row can
// be used, and a rewrite pass in place that merges the columns meeting twice. All arithmetic is
// on the row as given (c x <= rhs read with the sign s); a = s c decides which side a column's
// bound must lie on.
#include "mip/cuts/rounding_bound_substitution.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/context/separation_workspace.h"

namespace {

constexpr double kFiniteBound = 1e8;     // a simple bound used as a substitute lies below this
constexpr double kInfiniteBound = 1e28;  // a bound at or beyond this is infinite
constexpr double kHugeCoefficient = 1e30;
constexpr double kMinTightTol = 1e-5;
constexpr double kNearOneTol = 1e-4;
constexpr double kVlbTightTol = 1e-4;

struct Policy {
  double simple_limit;  // a simple bound of a magnitude below this may be used
  bool tight_simple;    // simple bounds used only where x lies at them
  bool force;           // simple bounds where x does not lie are used and counted
  bool binary_at_one;   // round 1: a positive column's variable upper bound on a binary at 1
  bool fixed_charge;    // type 2: fixed-charge columns dropped
  bool need_forced;     // no new row unless something was forced
};

struct Literal {
  int column = -1;
  bool complement = false;
};

struct Substitution {
  MipBnbContext *ctx;
  SeparationWorkspace *ws;
  const double *x;
  int n;
  double s;
  double d;
  Policy policy;
  int *cols;
  double *coefs;
  double rhs;
  int *positions;
  int written = 0;
  int forced = 0;
  bool row_link_failed = false;  // a column defined by a row could not be substituted

  bool fixed(int j) const { return ws->lower[j] == ws->upper[j]; }
  bool integer(int j) const { return bnb_int_index(ctx, j) >= 0; }
  bool has_variable_bound(int j) const { return ws->vlb_link[j] != 0 || ws->vub_link[j] != 0; }
  bool scaled_upper(int j) const { return ws->col_marks[j] & kColMarkScaledBound; }
  bool scaled_lower(int j) const { return ws->col_marks[j] & kColMarkScaledLowerBound; }
  // The coefficients of the variable bounds, 0 where the workspace keeps none (the root's
  // variable-bound pass releases an array for which it found no coefficient).
  double vlb_coefficient(int j) const { return ws->vlb_coef ? ws->vlb_coef[j] : 0; }
  double vub_coefficient(int j) const { return ws->vub_coef ? ws->vub_coef[j] : 0; }

  // The column behind a link code; a complement only of a column inside [0, 1].
  Literal literal(int code) const {
    if (code <= 0 || code > 2 * n) return {};
    const int k = code - 1;
    const Literal lit{k < n ? k : k - n, k >= n};
    if (!integer(lit.column) || fixed(lit.column)) return {};
    if (lit.complement && (ws->lower[lit.column] < 0 || ws->upper[lit.column] > 1)) return {};
    return lit;
  }
  double value(const Literal &lit) const {
    return lit.complement ? 1 - x[lit.column] : x[lit.column];
  }

  void emit(int j, double c) {
    if (j < n && ws->col_scratch[j]) {
      coefs[positions[j]] += c;
      return;
    }
    if (j < n) {
      ws->col_scratch[j] = 1;
      positions[j] = written;
    }
    cols[written] = j;
    coefs[written++] = c;
  }
  // c (M lit) moved onto the literal's column.
  void emit_on_literal(const Literal &lit, double cm) {
    if (lit.complement) {
      rhs -= cm;
      emit(lit.column, -cm);
    } else {
      emit(lit.column, cm);
    }
  }

  void simple_bound(int j, double c) {
    const double a = s * c;
    const double bound = a > 0 ? ws->lower[j] : sepwork_vub_capacity(*ws, j);
    const bool tight = a > 0 ? x[j] <= bound + d : x[j] >= bound - d;
    const bool finite = std::fabs(bound) < policy.simple_limit;
    if (finite && (tight || !policy.tight_simple || policy.force)) {
      if (!tight && policy.force) ++forced;
      rhs -= c * bound;
      return;
    }
    emit(j, c);
  }

  // A variable bound is used where x lies at it within d on either side. The point may break a
  // bound that holds only at integral points (x <= u y read from x <= M y with u < M); a broken
  // bound is left to the simple one as well.
  bool at_variable_bound(int j, double m, const Literal &lit) const {
    return std::fabs(x[j] - m * value(lit)) <= d;
  }

  bool variable_lower_bound(int j, double c) {
    const Literal lit = literal(ws->vlb_link[j]);
    const double m = vlb_coefficient(j);
    if (lit.column < 0 || m == 0 || !at_variable_bound(j, m, lit)) return false;
    emit_on_literal(lit, c * m);
    return true;
  }

  double upper_multiplier(int j) const {
    const double scaled = vub_coefficient(j);
    return scaled_upper(j) && scaled != 0 ? scaled : sepwork_vub_capacity(*ws, j);
  }
  bool variable_upper_bound(int j, double c) {
    const Literal lit = literal(ws->vub_link[j]);
    const double m = upper_multiplier(j);
    if (lit.column < 0 || !(std::fabs(m) < kHugeCoefficient) || !at_variable_bound(j, m, lit))
      return false;
    emit_on_literal(lit, c * m);
    return true;
  }

  // x >= lower >= 0 >= -u (1 - y): a positive column keeps its binary when the binary is at 1.
  bool binary_at_one(int j, double c) {
    const Literal lit = literal(ws->vub_link[j]);
    if (lit.column < 0 || scaled_upper(j)) return false;
    const double u = sepwork_vub_capacity(*ws, j);
    const double top = lit.complement ? 1 - ws->lower[lit.column] : ws->upper[lit.column];
    const double tol = std::max(kNearOneTol, ctx->settings.inttol);
    if (ws->lower[j] < 0 || !(u < kFiniteBound) || top > 1 || x[j] > u * value(lit) + d ||
        value(lit) < top - tol)
      return false;
    if (!lit.complement) rhs += c * u;
    emit(lit.column, lit.complement ? -c * u : c * u);
    return true;
  }

  double cost(int j) const {
    const BbLpData &lp = ctx->lpdata;
    const auto end = lp.obj_index.begin() + lp.obj_count;
    const auto it = std::lower_bound(lp.obj_index.begin(), end, j);
    if (it == end || *it != j) return 0;
    return lp.obj_value[it - lp.obj_index.begin()] * lp.obj_sign;
  }
  int column_entries(int j) const {
    const SparseMatrix *cm = ctx->lpdata.col_matrix;
    return cm ? cm->start[j + 1] - cm->start[j] : 0;
  }
  bool fixed_charge(int j, double c) const {
    if (s * c <= 0 || ws->lower[j] < 0 || !scaled_upper(j)) return false;
    const Literal lit = literal(ws->vub_link[j]);
    if (lit.column < 0 || lit.complement || ws->lower[lit.column] != 0 ||
        ws->upper[lit.column] != 1)
      return false;
    return cost(lit.column) > 0 && column_entries(lit.column) == 1;
  }

  // Column j's bound on its coefficient's side given by row r, N x_j + h x_k (sense) R with R
  // the residual right-hand side: c x_j is replaced by c (R - h x_k) / N where the row implies
  // that side (an equation, or the inequality that bounds x_j from that side). A row in which j
  // is the only unfixed column leaves j in the cut row; any other row fails the substitution.
  void row_link(int j, double c, int r) {
    const SparseMatrix *rm = ctx->lpdata.row_matrix;
    if (!rm || r < 0 || r >= ctx->lpdata.row_count) {
      row_link_failed = true;
      return;
    }
    double own = 0, other_coef = 0;
    int other = -1, others = 0;
    for (int p = rm->start[r]; p < rm->start[r + 1]; ++p) {
      const int k = lmatrix_plain_index(rm->index[p]);
      if (fixed(k)) continue;
      if (k == j) {
        own = rm->value[p];
      } else {
        other = k, other_coef = rm->value[p];
        ++others;
      }
    }
    if (own != 0 && others == 0) return emit(j, c);
    const int sense = ctx->lpdata.row_sense[r];
    const double side = own != 0 ? s * c / own : 0;
    const bool implied = sense == kSenseEqual || (sense == kSenseGreater && side > 0) ||
                         (sense == kSenseLess && side < 0);
    if (own == 0 || others != 1 || !implied) {
      row_link_failed = true;
      return;
    }
    rhs -= c * ws->row_rhs[r] / own;
    emit(other, -c * other_coef / own);
  }

  void rewrite(int j, double c) {
    const double a = s * c;
    if (j >= n) return emit(j, c);
    if (fixed(j)) return;
    if (!has_variable_bound(j)) {
      if (integer(j)) return emit(j, c);
      return simple_bound(j, c);
    }
    if (policy.fixed_charge && fixed_charge(j, c)) return;
    if (a > 0 && ws->vlb_link[j] < 0) return row_link(j, c, ~ws->vlb_link[j]);
    if (a < 0 && ws->vub_link[j] < 0) return row_link(j, c, ~ws->vub_link[j]);
    if (a > 0 && ws->vlb_link[j] != 0) {
      if (!variable_lower_bound(j, c)) simple_bound(j, c);
      return;
    }
    if (a < 0 && ws->vub_link[j] != 0) {
      if (!variable_upper_bound(j, c)) simple_bound(j, c);
      return;
    }
    if (a > 0 && ws->vub_link[j] != 0 && !scaled_upper(j) && policy.binary_at_one &&
        binary_at_one(j, c))
      return;
    simple_bound(j, c);
  }
};

// Clears the merge marks of the written entries and removes those not above zero_tol, in order;
// returns the count kept.
int compact_row(const MipBnbContext *ctx, SeparationWorkspace *ws, int n, int written, int *cols,
                double *coefs) {
  int kept = 0;
  for (int k = 0; k < written; ++k) {
    if (cols[k] < n) ws->col_scratch[cols[k]] = 0;
    if (!(std::fabs(coefs[k]) > ctx->settings.zero_tol)) continue;
    cols[kept] = cols[k];
    coefs[kept++] = coefs[k];
  }
  return kept;
}

struct CheckResult {
  int code = kBoundsSubstituted;
  int fixed_charges = 0;
};

CheckResult check_row(const Substitution &sub, int count, const int *cols, const double *coefs,
                      double rhs) {
  const SeparationWorkspace *ws = sub.ws;
  const int unusable = sub.s < 0 ? kBoundsUnusableGreater : kBoundsUnusableLess;
  int slacks = 0, fixed = 0, unfixed = 0, simple_continuous = 0, substitutable = 0;
  CheckResult out;
  double activity = 0;
  for (int k = 0; k < count; ++k) {
    const int j = cols[k];
    const double c = coefs[k], a = sub.s * c;
    if (j >= sub.n) {
      ++slacks;
      continue;
    }
    if (sub.fixed(j)) {
      ++fixed;
      continue;
    }
    ++unfixed;
    activity += c * sub.x[j];
    if (!sub.has_variable_bound(j)) {
      if (sub.integer(j)) continue;
      const bool finite = a > 0 ? ws->lower[j] > -kFiniteBound : ws->upper[j] < kFiniteBound;
      if (!finite) return {unusable, 0};
      ++simple_continuous;
      continue;
    }
    ++substitutable;
    if (a < 0 && ws->vub_link[j] > 0 && (ws->upper[j] >= kInfiniteBound || sub.scaled_upper(j)) &&
        sub.vub_coefficient(j) == 0)
      return {unusable, 0};
    if (a > 0 && ws->vlb_link[j] > 0 && (ws->lower[j] <= -kInfiniteBound || sub.scaled_lower(j)) &&
        sub.vlb_coefficient(j) == 0)
      return {unusable, 0};
    if (sub.policy.fixed_charge && sub.fixed_charge(j, c)) ++out.fixed_charges;
  }
  if (simple_continuous + substitutable == 0 && fixed == 0) return {kBoundsNoRow, 0};
  if (slacks == 0 && sub.s * (activity - rhs) > sub.d) return {kBoundsNoRow, 0};
  if (slacks == 0 && unfixed == simple_continuous) return {unusable, 0};
  return out;
}

int substitute(MipBnbContext *ctx, SeparationWorkspace *ws, int *count, int direction, int *cols,
               double *coefs, double *rhs, const double *x, int *positions, const Policy &policy) {
  Substitution sub{ctx,
                   ws,
                   x,
                   ctx->lpdata.col_count,
                   direction == -1 ? -1.0 : 1.0,
                   std::max(ctx->cuts.bound_round_tol, kMinTightTol),
                   policy,
                   cols,
                   coefs,
                   *rhs,
                   positions};
  const CheckResult check = check_row(sub, *count, cols, coefs, *rhs);
  if (check.code != kBoundsSubstituted) return check.code;
  if (policy.fixed_charge && check.fixed_charges == 0) {
    *count = 0;
    return kBoundsNoRow;
  }
  for (int k = 0; k < *count; ++k) sub.rewrite(cols[k], coefs[k]);
  *count = compact_row(ctx, ws, sub.n, sub.written, cols, coefs);
  if (sub.row_link_failed) {
    *count = 0;
    *rhs = 0;
    return kBoundsUnusableLess;
  }
  *rhs = sub.rhs;
  if (policy.need_forced && sub.forced == 0) {
    *count = 0;
    return kBoundsNoRow;
  }
  return kBoundsSubstituted;
}

// The variable lower bound x >= f y of column j, where it lies at x within kVlbTightTol and its
// coefficient a may be replaced by it (s a > 0); column -1 otherwise.
Literal tight_vlb(const Substitution &sub, int j, double c) {
  const double f = sub.vlb_coefficient(j);
  if (sub.s * c <= 0 || f == 0) return {};
  const Literal lit = sub.literal(sub.ws->vlb_link[j]);
  if (lit.column < 0 || std::fabs(sub.x[j] - f * sub.value(lit)) > kVlbTightTol) return {};
  return lit;
}

}  // namespace

int divbandb_substitute_tight_vlb(MipBnbContext *ctx, SeparationWorkspace *ws, int *count,
                                  int direction, int *cols, double *coefs, double *rhs,
                                  const double *x) {
  Substitution sub{ctx,  ws,    x,    ctx->lpdata.col_count, direction == -1 ? -1.0 : 1.0, 0, {},
                   cols, coefs, *rhs, ws->col_list};
  int upper_linked = 0, lower_tight = 0;
  for (int k = 0; k < *count; ++k) {
    const int j = cols[k];
    if (j >= sub.n || sub.fixed(j)) continue;
    if (ws->vub_link[j] >= 1)
      ++upper_linked;
    else if (tight_vlb(sub, j, coefs[k]).column >= 0)
      ++lower_tight;
  }
  if (upper_linked == 0 || lower_tight == 0) {
    *count = 0;
    return kBoundsNoRow;
  }
  for (int k = 0; k < *count; ++k) {
    const int j = cols[k];
    const double c = coefs[k];
    if (j >= sub.n) {
      sub.emit(j, c);
      continue;
    }
    if (sub.fixed(j)) continue;
    const Literal lit = tight_vlb(sub, j, c);
    if (lit.column >= 0)
      sub.emit_on_literal(lit, c * sub.vlb_coefficient(j));
    else
      sub.emit(j, c);
  }
  *count = compact_row(ctx, ws, sub.n, sub.written, cols, coefs);
  *rhs = sub.rhs;
  return kBoundsSubstituted;
}

int divbandb_substitute_tight_bounds(MipBnbContext *ctx, SeparationWorkspace *ws, int *count,
                                     int direction, int *cols, double *coefs, double *rhs,
                                     const double *x, int *positions, int round, int retry) {
  const bool forcing = round == 1;
  const Policy policy{kFiniteBound, true, forcing, forcing, false, forcing && retry != 0};
  return substitute(ctx, ws, count, direction, cols, coefs, rhs, x, positions, policy);
}

int divbandb_substitute_finite_bounds(MipBnbContext *ctx, SeparationWorkspace *ws, int *count,
                                      int direction, int *cols, double *coefs, double *rhs,
                                      const double *x, int *positions, int type) {
  const bool forcing = type == 1;
  const Policy policy{
      forcing ? kFiniteBound : kInfiniteBound, forcing, forcing, false, type == 2, forcing};
  return substitute(ctx, ws, count, direction, cols, coefs, rhs, x, positions, policy);
}
