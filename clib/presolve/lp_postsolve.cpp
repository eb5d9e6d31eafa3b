// The LP postsolve: the replay of the records, the measures of the mapped solution and the
// statuses the original model reports.
#include "presolve/lp_postsolve.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "core/param_blocks.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "presolve/lp_nonlinear_solution.h"
#include "presolve/lp_quadratic_terms.h"
#include "presolve/presolve_stack.h"
#include "zunka.h"

namespace {

// A bound is absent from 1e30 on. The smaller 1e28 serves the split of merged columns, where
// bounds are scaled and shifted before they are compared.
constexpr double kInf = 1e30;
constexpr double kSoftInf = 1e28;

bool finite_lower(double l) {
  return l > -kInf;
}
bool finite_upper(double u) {
  return u < kInf;
}

// The values, reduced costs and statuses of original and appended columns, and of rows, as the
// replay writes them.
struct Replay {
  const PresolveStack *stack;
  const SolverModel *model;
  const OriginalVectors &out;
  // Column indices below n are original ones; from n on they mean columns appended during
  // presolve, whose values live in the stack.
  int n, m;
  // sigma is the objective sense, multiplied into duals and reduced costs so that the sign tests
  // read as for a minimisation. w is the feasibility tolerance on values and tau the optimality
  // tolerance on duals.
  double sigma, w, tau;
  bool basis;
  // Per original column, the quadratic terms' part of the objective's gradient at the mapped
  // point (null for a model without quadratic terms): the stored costs of the records are
  // linear, the duals they give need the whole gradient.
  const double *cost_shift = nullptr;
  // Without a basis, cb and rb hand out this one variable, so the replay routines may write
  // statuses unconditionally. What is read back is then just the last status written, so a
  // decision based on a status has to test basis first.
  int32_t dummy_status = 0;

  // Appended columns have no entry in cost_shift and keep their stored cost.
  double cost_of(int j, double stored) const {
    return cost_shift && j < n ? stored + cost_shift[j] : stored;
  }

  // The stack keeps the appended values first and their reduced costs behind them. With n = 10 and
  // three appended columns, column 11 has its value at position 1 and its reduced cost at position
  // 4.
  double &x(int j) const { return j < n ? out.x[j] : stack->appended_values[j - n]; }
  double &d(int j) const {
    return j < n ? out.d[j] : stack->appended_values[stack->appended_count + j - n];
  }
  int32_t &cb(int j) {
    if (!basis) return dummy_status;
    return j < n ? out.col_basis[j] : stack->appended_basis[j - n];
  }
  int32_t &rb(int i) {
    if (!basis) return dummy_status;
    return out.row_basis[i];
  }
};

// Record tops, moved below each record once it is read.
struct Cursor {
  const int32_t *ints;
  const double *doubles;
  // Both are counts, one past the last unread item, so i(1) is the record's top item, its kind.
  // Fixed fields sit at the top of a record and its variable-length lists below them, which is why
  // a list's start is computed downwards from the top.
  int it, dt;
  int32_t i(int back) const { return ints[it - back]; }
  double d(int back) const { return doubles[dt - back]; }
};

// Spreads the reduced rows over their original indices. With it = 20 and count = 3 the list is
// ints[15..17], the count ints[18] and the kind ints[19]. Vectors the reduced solution lacks count
// as zero, and a missing basis leaves the statuses at their initial value.
void replay_row_map(Replay &r, const Cursor &c, const ReducedVectors &in) {
  const int count = c.i(2);
  const int32_t *orig = c.ints + c.it - 2 - count;
  for (int k = count - 1; k >= 0; --k) {
    const int row = orig[k];
    r.out.y[row] = in.y ? in.y[k] : 0.0;
    r.out.s[row] = in.s ? in.s[k] : 0.0;
    if (r.basis && in.row_basis) r.rb(row) = in.row_basis[k];
  }
}

void replay_column_map(Replay &r, const Cursor &c, const ReducedVectors &in) {
  const int count = c.i(2);
  const int32_t *orig = c.ints + c.it - 2 - count;
  for (int k = 0; k < count; ++k) {
    const int col = orig[k];
    // A negative entry marks a reduced column without a counterpart to write to.
    if (col < 0) continue;
    r.x(col) = in.x ? in.x[k] : 0.0;
    r.d(col) = in.d ? in.d[k] : 0.0;
    if (r.basis && in.col_basis) r.cb(col) = in.col_basis[k];
  }
}

// Column j stood for the slack of row i, so the slack is its value with the record's sign: x_j = 4
// and sign -1 give -4.
void replay_slack_added(Replay &r, const Cursor &c) {
  const int sign = c.i(4), i = c.i(3), j = c.i(2);
  r.out.s[i] = r.x(j) * (sign >= 0 ? 1 : -1);
  if (!r.basis) return;
  const int32_t sj = r.cb(j);
  const bool carries = sj >= 0 || sj == kBasisSuperbasic;
  if (j < r.n) {
    r.rb(i) = carries ? sj : kBasisAtLower;
  } else if (r.rb(i) < 0) {
    r.rb(i) = carries ? sj : kBasisAtLower;
    // The status moves from the appended column to the row instead of being copied; otherwise one
    // basic position would be counted twice.
    if (carries) r.cb(j) = kBasisAtLower;
  }
}

// Undoes the use of column j as the slack of row i: x_j is its bound plus s_i / a. With bound 4, a
// = 2 and slack 6 this is (8 + 6) / 2 = 7. The slack must have been restored by the records above
// this one.
void replay_slack_removed(Replay &r, const Cursor &c) {
  const int sign = c.i(4), i = c.i(3), j = c.i(2);
  const double a = c.d(2), bound = c.d(1);
  r.x(j) = (bound * a + r.out.s[i]) / a;
  if (!r.basis) return;
  const int32_t s = r.rb(i);
  // A basic or superbasic slack means that the column itself is off its bound, so the column takes
  // that status and the row becomes nonbasic. An appended column takes it just when the row's dual
  // or slack is clearly nonzero.
  bool exchange = s >= 0 || s == kBasisSuperbasic;
  if (j >= r.n)
    exchange = exchange && (std::fabs(r.out.y[i]) > r.tau || std::fabs(r.out.s[i]) > r.w);
  if (exchange) {
    r.cb(j) = s;
    r.rb(i) = kBasisAtLower;
  } else {
    // The column rests on the bound it was shifted by, which is the upper one when sign and a have
    // opposite signs.
    r.cb(j) = (sign < 0 && a > 0) || (sign > 0 && a < 0) ? kBasisAtUpper : kBasisAtLower;
  }
}

// Row b had been replaced by row a minus f times row b. Expanding ya * a + yb * (a - f * b) gives
// the duals of the two original rows: ya = 1, yb = 2 and f = 3 become 3 and -6. Both old duals are
// read before either is overwritten.
void replay_row_combination(Replay &r, const Cursor &c) {
  const int count = c.i(5), row_a = c.i(4), row_b = c.i(3);
  const double f = c.d(1);
  const double ya = r.out.y[row_a], yb = r.out.y[row_b];
  r.out.y[row_a] = ya + yb;
  r.out.y[row_b] = -yb * f;
  if (!r.basis) return;
  const int32_t *cols = c.ints + c.it - 5 - count;
  int basic = 0;
  for (int k = 0; k < count; ++k) basic += r.cb(cols[k]) >= 0;
  // When the listed columns hold a basic one, the basic status passes from row a to row b; the
  // number of basic positions stays the same.
  if (basic >= 1 && r.rb(row_a) >= 0 && r.rb(row_b) < 0) {
    r.rb(row_b) = r.rb(row_a);
    r.rb(row_a) = kBasisAtLower;
  }
}

// Repairs the basis after a row that had forced its columns onto bounds is put back. The row's
// dual enters their reduced costs first, then at most one column becomes basic in exchange for the
// row. Nothing happens without a basis or when the record names a second row.
void replay_forcing_row(Replay &r, const Cursor &c, int ni, int nd) {
  const int a = c.i(4), second = c.i(3), i = c.i(2);
  if (second >= 0 || !r.basis) return;
  const int32_t *cols = c.ints + c.it - ni;
  const double *coefs = c.doubles + c.dt - nd;
  const double y = r.out.y[i];
  int superbasic = -1, superbasics = 0, basics = 0;
  for (int k = 0; k < a; ++k) {
    const int col = cols[k];
    r.d(col) -= coefs[k] * y;
    const int32_t s = r.cb(col);
    if (s == kBasisSuperbasic) {
      ++superbasics;
      superbasic = col;
    }
    basics += s >= 0;
  }
  // A column of the row is basic already, so no exchange is needed.
  if (basics != 0) return;
  int chosen = -1;
  // A lone superbasic column is the natural one to enter. With none, and a dual that is not
  // negligible, the column with the smallest reduced cost below |y| enters: y = 5 and reduced
  // costs 7, 3 and 0.5 pick the third. Several superbasic columns leave the statuses as they are.
  if (superbasics == 1) {
    chosen = superbasic;
  } else if (superbasics == 0 && std::fabs(y) > r.tau) {
    double best = std::fabs(y);
    for (int k = 0; k < a; ++k) {
      const double dc = std::fabs(r.d(cols[k]));
      if (dc < best) best = dc, chosen = cols[k];
    }
  }
  if (chosen < 0) return;
  r.cb(chosen) = 0;
  r.rb(i) = kBasisAtLower;
}

// Restores a column fixed at a value and decides where its reduced cost goes. If a row gave the
// bound the column sits on, the original column may not be at a bound of its own, so that row's
// dual has to absorb the reduced cost.
void replay_column_at_value(Replay &r, const Cursor &c) {
  const int field = c.i(4);
  const bool flagged = field < 0;
  // The complement carries a flag without losing the count, even a count of zero: field -4 means
  // flagged with k = 3, and field -1 flagged with k = 0.
  const int k = flagged ? ~field : field;
  const int row_u = c.i(6), row_l = c.i(5), row_x = c.i(3), j = c.i(2);
  const int32_t *rows = c.ints + c.it - (k + 6);
  const double *coefs = c.doubles + c.dt - (k + 4);
  const double old_lower = c.d(4), old_upper = c.d(3), cost = c.d(2), value = c.d(1);
  r.x(j) = value;
  // p becomes the reduced cost before the two bound-giving rows are counted. The duals of the
  // other listed rows must be final here, which the top-down replay provides.
  double a_l = 0, a_u = 0, a_x = 0, p = r.cost_of(j, cost);
  for (int q = 0; q < k; ++q) {
    const int row = rows[q];
    if (row == row_l) a_l = coefs[q];
    if (row == row_u) a_u = coefs[q];
    if (row == row_x) a_x = coefs[q];
    if (row != row_l && row != row_u) p -= coefs[q] * r.out.y[row];
  }
  double *y = r.out.y;
  const double s = r.sigma;
  double dj;
  // One row gave both bounds, so its dual takes everything: p = 6 and a_l = 2 give y = 3 and a
  // reduced cost of 0.
  if (row_l >= 0 && row_l == row_u) {
    y[row_l] = p / a_l;
    dj = 0;
  } else if (row_l < 0 && row_u < 0) {
    dj = p;
  } else if (row_u < 0) {
    // With a row behind the lower bound alone, a negative scaled reduced cost belongs to the
    // column's own upper bound and stays. Otherwise the row absorbs it: s = 1, p = 6, a_l = 2 and
    // y = 0 give y = 3.
    const double mm = p - a_l * y[row_l];
    if (s * mm < 0) {
      dj = mm;
    } else {
      y[row_l] = p / a_l;
      dj = 0;
    }
  } else if (row_l < 0) {
    // The mirror case, a row behind the upper bound alone, ends with a scaled reduced cost that is
    // not negative, up to rounding. With s = 1 and a_u = 2, p = -6 and y = 0 give y = -3 and dj =
    // 0, while p = 6 and y = 5 would leave -4, so y drops to 0 and dj is 6.
    if (s * p < 0 &&
        ((a_u > 0 && s * y[row_u] > s * p / a_u) || (a_u <= 0 && s * p / a_u > s * y[row_u])))
      y[row_u] = p / a_u;
    double mm = p - a_u * y[row_u];
    if (s * mm < 0) {
      if (s * p > 0) {
        y[row_u] = 0;
        mm = p;
      } else {
        y[row_u] = p / a_u;
        mm = p - a_u * y[row_u];
      }
    }
    dj = mm;
  } else {
    // Two different rows gave the bounds. A remainder that is negligible relative to p is kept;
    // otherwise its sign picks the row whose bound is active, the upper one for a negative
    // remainder, and that row's dual is solved for.
    const double mm = p - a_u * y[row_u] - a_l * y[row_l];
    if (std::fabs(mm) < (std::fabs(p) + 1) * r.tau) {
      dj = mm;
    } else {
      if (s * mm < 0)
        y[row_u] = (p - a_l * y[row_l]) / a_u;
      else
        y[row_l] = (p - a_u * y[row_u]) / a_l;
      dj = 0;
    }
  }
  // The reduced cost stored leaves the forcing row's term out; the true one decides the status.
  r.d(j) = row_x >= 0 ? dj + a_x * y[row_x] : dj;
  if (!r.basis) return;
  const double d0 = dj;
  int32_t status = value <= old_lower + r.w ? kBasisAtLower : kBasisSuperbasic;
  // Where both bounds lie within the tolerance, the sign of the reduced cost decides: positive
  // stays at the lower bound, zero or negative goes to the upper.
  if (value >= old_upper - r.w && !(s * d0 > 0 && status == kBasisAtLower)) status = kBasisAtUpper;
  // The bounds came from this row alone, so a column inside its old bounds, or one with a
  // negligible reduced cost, enters the basis and the row leaves it.
  if (flagged && row_l >= 0) {
    const bool inside = status == kBasisSuperbasic;
    if (inside || std::fabs(d0) < r.tau) {
      r.cb(j) = 0;
      r.rb(row_l) = kBasisAtLower;
      return;
    }
  } else if (status == kBasisSuperbasic && std::fabs(value) <= r.w && old_lower <= -kInf &&
             old_upper >= kInf) {
    status = kBasisFreeZero;
  }
  r.cb(j) = status;
}

// x_j from the equation it was eliminated through: (rhs - the other terms) / a_ij, kept within
// j's bounds; the sum runs over the row's listed columns other than j.
double value_from_row(Replay &r, int j, const int32_t *cols, const double *coefs, int count,
                      double rhs, double lower, double upper, double *a_ij) {
  // For 2 x_j + 3 x_k = 12 with x_k = 2 this gives (12 - 6) / 2 = 3. The other columns' values
  // must be restored already, and j must be in the list, because its coefficient is the divisor.
  double sum = 0;
  *a_ij = 0;
  for (int k = 0; k < count; ++k) {
    if (cols[k] == j)
      *a_ij = coefs[k];
    else
      sum += coefs[k] * r.x(cols[k]);
  }
  return std::max(lower, std::min(upper, (rhs - sum) / *a_ij));
}

double dual_from_column(const Replay &r, double cost, const int32_t *rows, const double *coefs,
                        int count, double a) {
  // Solves for the dual that makes the column's reduced cost zero: cost 8, one other row with
  // coefficient 1 and dual 2, and a = 3 give (8 - 2) / 3 = 2. The list must leave out the row
  // being solved for.
  double sum = cost;
  for (int k = 0; k < count; ++k) sum -= coefs[k] * r.out.y[rows[k]];
  return sum / a;
}

// The dual objective of one side of the choice in an elimination: V and the dual violation E.
void dual_side(double base, double g, double lower, double upper, double *v, double *e) {
  *v = base;
  *e = 0;
  // A positive g earns g times the lower bound: g = 2 and lower 3 add 6. If just the upper bound
  // is finite, the same g is a violation of 2 instead. A column without finite bounds changes
  // neither result.
  if (g > 0) {
    if (finite_upper(upper) && !finite_lower(lower))
      *e = g;
    else if (finite_lower(lower))
      *v += g * lower;
  } else {
    if (!finite_upper(upper) && finite_lower(lower))
      *e = -g;
    else if (finite_upper(upper))
      *v += g * upper;
  }
}

bool near_bound(double x, double lower, double upper, double tol_l, double tol_u) {
  return (finite_lower(lower) && x < lower + tol_l) || (finite_upper(upper) && x > upper - tol_u);
}

// Brings back column j, eliminated through equation i. Its value follows from the row. The row's
// dual can zero the reduced cost of j (y1) or, when a partner j2 had taken over j's cost and
// bounds, that of j2 (y2), and the rest of the routine chooses between the two.
void replay_elimination(Replay &r, const Cursor &c) {
  const int i = c.i(2), j2 = c.i(3), j = c.i(4), nrow = c.i(5), a = c.i(6);
  const int n2 = j2 >= 0 ? c.i(7) : 0;
  // From the bottom a record holds the row's a entries, the nrow - 1 other entries of j and, with
  // a partner, its n2 - 1 other entries, then the fixed fields. In doubles the partner's cost,
  // upper and lower bound follow its entries: a = 3, nrow = 2 and n2 = 2 put them at 5, 6 and 7.
  const int ni = a + nrow + 5 + (j2 >= 0 ? n2 : 0);
  const int nd = a + nrow + 3 + (j2 >= 0 ? n2 + 2 : 0);
  const int32_t *ib = c.ints + c.it - ni;
  const double *db = c.doubles + c.dt - nd;
  const double cost = c.d(4), rhs = c.d(3), up = c.d(2), low = c.d(1);
  double a_ij = 0;
  const double xj = value_from_row(r, j, ib, db, a, rhs, low, up, &a_ij);
  r.x(j) = xj;
  r.d(j) = 0;
  const double y1 = dual_from_column(r, r.cost_of(j, cost), ib + a, db + a, nrow - 1, a_ij);
  // Without a partner there is no choice: j is basic with reduced cost zero, and the equation is
  // nonbasic.
  if (j2 < 0) {
    r.out.y[i] = y1;
    r.rb(i) = kBasisAtLower;
    r.cb(j) = 0;
    return;
  }
  double a_ij2 = 0;
  for (int k = 0; k < a; ++k)
    if (ib[k] == j2) a_ij2 = db[k];
  const int g0 = a + nrow - 1;
  const double cost2 = db[g0 + n2 - 1], up2 = db[g0 + n2], low2 = db[g0 + n2 + 1];
  const double x2 = r.x(j2);
  const double y2 = dual_from_column(r, r.cost_of(j2, cost2), ib + g0, db + g0, n2 - 1, a_ij2);
  // The column not chosen keeps a reduced cost proportional to dd. With y1 = 1, y2 = 4, a_ij = 2
  // and a_ij2 = 5, choosing y1 leaves 5 * 3 = 15 on j2, and choosing y2 leaves -2 * 3 = -6 on j.
  const double dd = y2 - y1, s = r.sigma;
  auto choose_y1 = [&] {
    r.out.y[i] = y1;
    r.d(j) = 0;
    r.d(j2) = a_ij2 * dd;
  };
  auto choose_y2 = [&] {
    r.out.y[i] = y2;
    r.d(j2) = 0;
    r.d(j) = -a_ij * dd;
  };
  const double gj = -s * a_ij * dd, gj2 = s * a_ij2 * dd;
  // Compares the dual objective under both choices. y1 wins with the larger value when neither
  // choice violates dual feasibility, or when y2 has the larger violation.
  auto prefer_y1 = [&] {
    double v1, e1, v2, e2;
    dual_side(s * rhs * y2, gj, low, up, &v2, &e2);
    dual_side(s * rhs * y1, gj2, low2, up2, &v1, &e1);
    return (v1 > v2 && e1 < 1e-10 && e2 < 1e-10) || (e2 > e1 && e2 > 1e-10);
  };
  const bool free1 = !finite_lower(low) && !finite_upper(up);
  const bool free2 = !finite_lower(low2) && !finite_upper(up2);
  // Without statuses the values decide: the column at a bound may carry a reduced cost, and the
  // one away from its bounds should have none. That default is reversed when the reduced cost
  // would push towards a missing upper bound and the other column is close to a bound of its own.
  // If the positions do not settle it, the dual objectives do.
  if (!r.basis) {
    const bool at1 = near_bound(xj, low, up, r.w * std::max(1.0, std::fabs(low)),
                                r.w * std::max(1.0, std::fabs(up)));
    const bool at2 = near_bound(x2, low2, up2, r.w * std::max(1.0, std::fabs(low2)),
                                r.w * std::max(1.0, std::fabs(up2)));
    auto bound_side = [](double x, double lower, double upper, double g, double g_other) {
      const bool lower_ok = (g_other > 0 || 10 * std::fabs(g) > std::fabs(g_other)) &&
                            finite_lower(lower) &&
                            x < lower + 1e-4 * std::max(1.0, std::fabs(lower));
      const bool upper_ok = (g_other < 0 || 10 * std::fabs(g) > std::fabs(g_other)) &&
                            finite_upper(upper) &&
                            x > upper - 1e-4 * std::max(1.0, std::fabs(upper));
      return lower_ok || upper_ok;
    };
    bool y1_chosen;
    if ((at1 && !at2) || (!at1 && free2))
      y1_chosen = gj < 0 && !finite_upper(up) && bound_side(x2, low2, up2, gj, gj2);
    else if (!at1 && (at2 || (free1 && !free2)))
      y1_chosen = !(gj2 < 0 && !finite_upper(up2) && bound_side(xj, low, up, gj2, gj));
    else
      y1_chosen = prefer_y1();
    if (y1_chosen)
      choose_y1();
    else
      choose_y2();
    return;
  }
  // The restored equation is nonbasic and brings one more basic position, so the branches below
  // make one of j and j2 basic in addition to what the reduced basis held.
  r.rb(i) = kBasisAtLower;
  const int32_t s2 = r.cb(j2);
  auto free_or_superbasic = [&](double x, bool is_free) {
    return is_free && std::fabs(x) < r.w ? kBasisFreeZero : kBasisSuperbasic;
  };
  // A basic partner stays basic and j joins it, so both reduced costs are zero.
  if (s2 >= 0) {
    r.out.y[i] = y2;
    r.cb(j) = 0;
    r.d(j) = r.d(j2) = 0;
  } else if (s2 == kBasisFreeZero || s2 == kBasisSuperbasic) {
    const bool at1 = near_bound(xj, low, up, r.w, r.w);
    const bool at2 = near_bound(x2, low2, up2, r.w, r.w);
    if (at1 && !at2) {
      choose_y2();
      r.cb(j2) = 0;
      r.cb(j) = finite_lower(low) && xj < low + 1e-10 ? kBasisAtLower : kBasisAtUpper;
    } else if (at2 && !at1) {
      choose_y1();
      r.cb(j) = 0;
      r.cb(j2) = finite_lower(low2) && x2 < low2 + 1e-10 ? kBasisAtLower : kBasisAtUpper;
    } else if (prefer_y1()) {
      choose_y1();
      r.cb(j) = 0;
      r.cb(j2) = free_or_superbasic(x2, free2);
    } else {
      choose_y2();
      r.cb(j2) = 0;
      r.cb(j) = free_or_superbasic(xj, free1);
    }
  } else {
    // The partner's bound in the reduced model may be its own or one derived from j. If the value
    // still meets its own bound, the partner keeps its status and j becomes basic.
    const bool still = s2 == kBasisAtLower ? x2 <= low2 + r.w : x2 >= up2 - r.w;
    if (still) {
      choose_y1();
      r.cb(j) = 0;
      return;
    }
    // Otherwise the bound came from j. Take x_j + 2 x_2 = 10 with x_j <= 4, which gives x_2 >= 3:
    // a partner at that lower bound means that j is at its upper one, as the positive ratio 2
    // says.
    const double ratio = a_ij2 / a_ij;
    const int32_t t = s2 == kBasisAtLower ? (ratio > 0 ? kBasisAtUpper : kBasisAtLower)
                                          : (ratio < 0 ? kBasisAtUpper : kBasisAtLower);
    const double l = a_ij2 * dd, u = -a_ij * dd;
    // A reduced cost of j whose sign does not fit status t is a reason to look at the partner's
    // own bounds again, this time with a tolerance that grows with the bound: for a bound of 99 it
    // is ten times w.
    const bool wrong = (t == kBasisAtLower && s * u < 0) || (t == kBasisAtUpper && s * u > 0);
    int32_t at = 0;
    if (x2 <= low2 + r.w * (std::fabs(low2) + 1) / 10) {
      if (s * l >= r.tau || (wrong && (s * l >= 0 || std::fabs(u) > std::fabs(l))))
        at = kBasisAtLower;
    } else if (x2 >= up2 - r.w * (std::fabs(up2) + 1) / 10) {
      if (s * l <= r.tau || (wrong && (s * l <= 0 || std::fabs(u) > std::fabs(l))))
        at = kBasisAtUpper;
    }
    // If a bound of the partner fits, the partner is nonbasic there and j basic; otherwise j takes
    // the derived bound t and the partner becomes basic.
    if (at != 0) {
      choose_y1();
      r.cb(j) = 0;
      r.cb(j2) = at;
    } else {
      choose_y2();
      r.cb(j2) = 0;
      r.cb(j) = t;
    }
  }
}

// The elimination without a choice, for a column with one quadratic term. Its cost at the point is
// the stored cost plus q times the partner's value, as 1 + 2 * 3 = 7, so the partner's value must
// be restored first. Statuses are not touched here.
void replay_quadratic_elimination(Replay &r, const Cursor &c) {
  const int i = c.i(2), partner = c.i(3), j = c.i(4), nrow = c.i(5), b = c.i(6);
  const int32_t *ib = c.ints + c.it - (b + nrow + 5);
  const double *db = c.doubles + c.dt - (b + nrow + 4);
  const double q = c.d(5), cost = c.d(4), rhs = c.d(3), up = c.d(2), low = c.d(1);
  double a_ij = 0;
  r.x(j) = value_from_row(r, j, ib, db, b, rhs, low, up, &a_ij);
  r.d(j) = 0;
  // The shift holds q x_p, the column's one quadratic term.
  const double gradient = r.cost_shift ? r.cost_of(j, cost) : cost + q * r.x(partner);
  r.out.y[i] = dual_from_column(r, gradient, ib + b, db + b, nrow - 1, a_ij);
}

int32_t merged_status(double v, double lower, double upper, double w) {
  // The exact comparison with lower keeps a column fixed at 5 from being reported at its upper
  // bound; it falls through to the lower one.
  if (v >= upper - w && v != lower) return kBasisAtUpper;
  if (v <= lower + w) return kBasisAtLower;
  if (std::fabs(v) <= w && upper >= kInf && lower <= -kInf) return kBasisFreeZero;
  return kBasisSuperbasic;
}

// Splits a merged column X = x1 + f * x2 back into its two parts. The bounds of x2 limit x1 to
// [lo, hi]: X = 10, f = 2 and x2 in [0, 3] allow x1 in [4, 10].
void replay_parallel_column(Replay &r, const Cursor &c) {
  const int j2 = c.i(3), j1 = c.i(2);
  const double lo2 = c.d(5), up2 = c.d(4), lo1 = c.d(3), up1 = c.d(2), f = c.d(1);
  const double big_x = r.x(j1), big_d = r.d(j1);
  double lo, hi;
  if (f > 0) {
    lo = up2 >= kSoftInf ? -kInf : big_x - f * up2;
    hi = lo2 <= -kSoftInf ? kInf : big_x - f * lo2;
  } else {
    hi = up2 >= kSoftInf ? kInf : big_x - f * up2;
    lo = lo2 <= -kSoftInf ? -kInf : big_x - f * lo2;
  }
  double v;
  // Prefers values that put one of the columns on a bound. Continuing with x1 in [0, 6]: hi = 10
  // is too large, lo = 4 lies above x1's lower bound, so x1 = 4 and x2 = 3, its upper bound. Zero
  // is left for when no finite limit exists.
  if (std::fabs(up1 - lo1) < 1e-9 && lo1 > lo && hi <= lo1 + 1e-9 && lo1 > -kSoftInf)
    v = lo1;
  else if (hi <= up1 + 1e-6 && hi < kSoftInf)
    v = hi;
  else if (lo > lo1)
    v = lo;
  else if (lo1 > -kSoftInf)
    v = lo1;
  else if (up1 > hi)
    v = hi;
  else if (up1 < kSoftInf)
    v = up1;
  else
    v = 0;
  const double x2 = (big_x - v) / f;
  r.x(j2) = x2;
  // Parallel columns with costs in the same proportion have proportional reduced costs.
  r.d(j2) = f * big_d;
  r.x(j1) = v;
  if (!r.basis) return;
  const int32_t t1 = merged_status(v, lo1, up1, r.w);
  const int32_t s = r.cb(j1);
  // A basic merged column leaves exactly one basic part. It is j1 when x1 lies inside its bounds
  // and x2 does not; otherwise j2 is basic, and j1 is superbasic or at the bound it reached.
  if (s >= 0) {
    if (t1 == kBasisSuperbasic) {
      const int32_t t2 = merged_status(x2, lo2, up2, r.w);
      if (t2 != kBasisSuperbasic) {
        r.cb(j2) = t2;
        r.cb(j1) = 0;
      } else {
        r.cb(j2) = s;
        r.cb(j1) = kBasisSuperbasic;
      }
    } else {
      r.cb(j2) = s;
      r.cb(j1) = t1;
    }
    return;
  }
  // A nonbasic merged status is checked against x2's own bounds, because the split may have moved
  // x2 off the bound or onto the opposite one. A free status passes to j2 unchanged.
  int32_t t2 = s;
  const double w = r.w;
  if (s == kBasisSuperbasic) {
    if (x2 > lo2 + w)
      t2 = x2 > up2 - w ? kBasisAtUpper : kBasisSuperbasic;
    else
      t2 = x2 < up2 - w ? kBasisAtLower : kBasisSuperbasic;
  } else if (s == kBasisAtLower) {
    t2 = x2 > up2 - w ? kBasisAtUpper : x2 > lo2 + w ? kBasisSuperbasic : kBasisAtLower;
  } else if (s == kBasisAtUpper) {
    t2 = x2 < lo2 + w ? kBasisAtLower : x2 < up2 - w ? kBasisSuperbasic : kBasisAtUpper;
  }
  r.cb(j1) = t1;
  r.cb(j2) = t2;
}

// A model may have no bound arrays; its columns then run from 0 to infinity.
double model_lower(const SolverModel *model, int j) {
  return model->lower ? model->lower[j] : 0.0;
}
double model_upper(const SolverModel *model, int j) {
  return model->upper ? model->upper[j] : kInf;
}

// Nonbasic columns sit on their bounds; slacks and reduced costs follow from x and y.
void finish(Replay &r) {
  const SolverModel *model = r.model;
  const OriginalVectors &o = r.out;
  // Snapping removes rounding from the replayed values. It has to precede the loops below, because
  // the slacks and quadratic terms are computed from the final x.
  if (r.basis) {
    for (int j = 0; j < r.n; ++j) {
      if (o.col_basis[j] == kBasisAtLower) o.x[j] = model_lower(model, j);
      if (o.col_basis[j] == kBasisAtUpper) o.x[j] = model_upper(model, j);
    }
  }
  for (int i = 0; i < r.m; ++i) o.s[i] = model->rhs[i];
  for (int j = 0; j < r.n; ++j) {
    double dj = model->obj_coef[j];
    const int begin = model->col_begin[j];
    // Without col_len the columns are stored back to back, and the next column's start ends this
    // one.
    const int end = begin + (model->col_len ? model->col_len[j] : model->col_begin[j + 1] - begin);
    for (int p = begin; p < end; ++p) {
      const int i = model->a_rows[p];
      o.s[i] -= model->a_values[p] * o.x[j];
      dj -= model->a_values[p] * o.y[i];
    }
    o.d[j] = dj;
  }
  genpre_subtract_quadratic_activity(model, o.x, o.s);
  genpre_add_quadratic_dual_terms(model, o.x, o.y, o.d);
}

// A caller suppresses the basis by passing null status arrays, even when the stack could map one.
bool basis_wanted(const PresolveStack *stack, const OriginalVectors &out) {
  return stack->basis_mapped && out.col_basis && out.row_basis;
}

double primal_objective(const SolverModel *model, const double *x) {
  double v = model->obj_const;
  for (int j = 0; j < model->num_cols; ++j) v += model->obj_coef[j] * x[j];
  return v + genpre_quadratic_value(model, -1, x);
}

double dual_objective(const SolverModel *model, const OriginalVectors &v) {
  double obj = model->obj_const + genpre_quadratic_dual_value(model, v.x, v.y);
  for (int i = 0; i < model->num_rows; ++i) obj += v.y[i] * model->rhs[i];
  for (int j = 0; j < model->num_cols; ++j) {
    const double l = model_lower(model, j), u = model_upper(model, j);
    // A reduced cost that points at an infinite bound adds nothing here; genpre_measure_solution
    // reports it as dual infeasibility.
    const double dj = v.d[j];
    if (dj > 0 && finite_lower(l))
      obj += dj * l;
    else if (dj < 0 && finite_upper(u))
      obj += dj * u;
  }
  return obj;
}

OriginalVectors first_set(LpSolution *sol) {
  return {sol->x, sol->slacks, sol->y, sol->dj, sol->col_basis, sol->row_basis};
}
// The second set has no basis, so its replay takes the branches that work from values.
OriginalVectors second_set(LpSolution *sol) {
  return {sol->ipm_x, sol->ipm_slacks, sol->ipm_y, sol->ipm_dj, nullptr, nullptr};
}

bool status_in(int32_t s, std::initializer_list<int32_t> set) {
  return std::find(set.begin(), set.end(), s) != set.end();
}

// Replays every record of the stack from the top down into r's vectors; 0 when a record of an
// unknown size stopped it.
int replay_records(Replay &r, const ReducedVectors &in) {
  const PresolveStack *stack = r.stack;
  const OriginalVectors &out = r.out;
  // Clearing the vectors first lets the same stack be replayed twice into them, as
  // genpre_replay_stack does for quadratic models.
  if (r.basis) {
    std::fill(out.col_basis, out.col_basis + r.n, kBasisAtLower);
    std::fill(out.row_basis, out.row_basis + r.m, kBasisAtLower);
    if (stack->appended_basis)
      std::fill(stack->appended_basis, stack->appended_basis + stack->appended_count,
                kBasisAtLower);
  }
  // Whatever no record mentions stays at zero.
  std::fill(out.x, out.x + r.n, 0.0);
  std::fill(out.y, out.y + r.m, 0.0);
  std::fill(out.d, out.d + r.n, 0.0);
  if (stack->appended_values)
    std::fill(stack->appended_values, stack->appended_values + 2 * stack->appended_count, 0.0);
  Cursor c{stack->int_items, stack->double_items, stack->int_top, stack->double_top};
  int result = 1;
  while (c.it > 0) {
    int ni = 0, nd = 0;
    // The size is read from the record's top, and the range checks keep the cursor from running
    // below the start of either array. What was replayed before a stop stays in the vectors.
    if (!presolve_lp_record_size(c.ints, c.it, &ni, &nd) || ni > c.it || nd > c.dt) {
      result = 0;
      break;
    }
    switch (c.i(1)) {
      case kRecRowMap:
        replay_row_map(r, c, in);
        break;
      case kRecColumnMap:
        replay_column_map(r, c, in);
        break;
      case kRecRowRemoved:
        // A removed row does not bind: its dual is zero and its slack basic. Records further down
        // the stack may then give it a dual and another status.
        out.y[c.i(2)] = 0;
        out.s[c.i(2)] = 0;
        r.rb(c.i(2)) = 0;
        break;
      case kRecSlackAdded:
        replay_slack_added(r, c);
        break;
      case kRecSlackRemoved:
        replay_slack_removed(r, c);
        break;
      case kRecRowCombination:
        replay_row_combination(r, c);
        break;
      case kRecForcingRow:
        replay_forcing_row(r, c, ni, nd);
        break;
      case kRecColumnAtValue:
        replay_column_at_value(r, c);
        break;
      case kRecElimination:
        replay_elimination(r, c);
        break;
      case kRecQuadraticElimination:
        replay_quadratic_elimination(r, c);
        break;
      case kRecParallelColumn:
        replay_parallel_column(r, c);
        break;
      // A kind with a known size but no case of its own is stepped over.
      default:
        break;
    }
    // The cursor moves after the case has run, because the fields and lists are addressed from the
    // record's top.
    c.it -= ni;
    c.dt -= nd;
  }
  return result;
}

}  // namespace

// Returns 1 when the whole stack was replayed and 0 when it stopped or memory ran out, unlike the
// error codes used elsewhere, where 0 is success. finish runs in both cases.
int genpre_replay_stack(const PresolveStack *stack, const SolverModel *model,
                        const OriginalVectors &out, const ReducedVectors &in) {
  const LpParamBlock *p = model->lp_params;
  Replay r{stack,
           model,
           out,
           stack->orig_ncols,
           stack->orig_nrows,
           stack->obj_sense,
           p->solver_feastol,
           p->solver_opttol,
           basis_wanted(stack, out)};
  int result = replay_records(r, in);
  if (model->qc_nz > 0) {
    // The primal values do not depend on the duals: the first replay gives the point at which
    // the quadratic terms' gradient is taken, a second one the duals with it.
    std::unique_ptr<double[]> shift(new (std::nothrow) double[r.n]());
    // Zero-initialised because the gradient terms are added to it. The array lives to the end of
    // this block, so code after it, finish included, must not go through cost_of.
    if (shift) {
      genpre_add_quadratic_dual_terms(model, out.x, out.y, shift.get());
      r.cost_shift = shift.get();
      result = replay_records(r, in);
    } else {
      result = 0;
    }
  }
  finish(r);
  return result;
}

void genpre_measure_solution(const SolverModel *model, const OriginalVectors &v, int dual,
                             int basis, double *primal_infeasibility, double *dual_infeasibility) {
  const double sense = model->obj_sense == -1 ? -1.0 : 1.0;
  double pi = 0, di = 0;
  for (int j = 0; j < model->num_cols; ++j) {
    const double l = model_lower(model, j), u = model_upper(model, j), x = v.x[j];
    if (x < l) pi = std::max(pi, l - x);
    if (x > u) pi = std::max(pi, x - u);
    if (dual) {
      const double sd = sense * v.d[j];
      const bool fl = finite_lower(l), fu = finite_upper(u);
      // A free column should have no reduced cost, and a column with one finite bound may have
      // just the sign that bound supports. With two finite bounds either sign fits one of them, so
      // nothing is counted.
      if ((!fl && !fu) || (!fl && fu && sd > 0) || (fl && !fu && sd < 0))
        di = std::max(di, std::fabs(v.d[j]));
    }
    if (basis && v.col_basis) {
      // Statuses are read off the values here, so columns come out at a bound or superbasic but
      // not basic; the result marks positions and is no basis.
      int32_t st = kBasisSuperbasic;
      if (finite_lower(l) && std::fabs(x - l) < 1e-10)
        st = kBasisAtLower;
      else if (finite_upper(u) && std::fabs(x - u) < 1e-10)
        st = kBasisAtUpper;
      v.col_basis[j] = st;
    }
  }
  for (int i = 0; i < model->num_rows; ++i) {
    const char t = model->con_types[i];
    const double s = v.s[i];
    // A slack is the right-hand side minus the activity: an 'L' row with right-hand side 10 and
    // activity 12 has slack -2 and adds an infeasibility of 2.
    if (t == 'G' && s > 0) pi = std::max(pi, s);
    if (t == 'L' && s < 0) pi = std::max(pi, -s);
    if (t == 'E') pi = std::max(pi, std::fabs(s));
    if (dual) {
      const double yy = sense * v.y[i];
      if ((t == 'L' && yy > 0) || (t == 'G' && yy < 0)) di = std::max(di, std::fabs(v.y[i]));
    }
    if (basis && v.row_basis)
      v.row_basis[i] =
          std::fabs(s) < 1e-10 ? (t == 'N' ? kBasisFreeZero : kBasisAtLower) : kBasisSuperbasic;
  }
  *primal_infeasibility = pi;
  *dual_infeasibility = dual ? di : 0;
}

// Measures the first set by its statuses, stores both infeasibilities and the dual objective, and
// checks that there are as many basic positions as rows. A wrong count is reported after the
// measures are stored, an unknown row status before.
int genpre_check_solution(SolverModel *model) {
  LpSolution *sol = model->lp_solution;
  const double sense = model->obj_sense == -1 ? -1.0 : 1.0;
  double pi = 0, di = 0, dobj = model->obj_const;
  int basics = 0;
  for (int j = 0; j < model->num_cols; ++j) {
    const double l = model_lower(model, j), u = model_upper(model, j), x = sol->x[j];
    if (x < l) pi = std::max(pi, l - x);
    if (x > u) pi = std::max(pi, x - u);
    const int32_t st = sol->col_basis[j];
    const double dj = sol->dj[j], sd = sense * dj;
    const bool fl = finite_lower(l), fu = finite_upper(u);
    basics += st >= 0;
    // With two finite bounds the status tells which sign is acceptable, and a basic or superbasic
    // column should have none; this is stricter than the test in genpre_measure_solution.
    bool wrong;
    if (!fl && !fu)
      wrong = true;
    else if (!fl)
      wrong = sd > 0;
    else if (!fu)
      wrong = sd < 0;
    else
      wrong = (st == kBasisAtLower && sd < 0) || (st == kBasisAtUpper && sd > 0) ||
              ((st == kBasisSuperbasic || st >= 0) && dj != 0);
    if (wrong) di = std::max(di, std::fabs(dj));
    if (st == kBasisAtLower)
      dobj += dj * l;
    else if (st == kBasisAtUpper)
      dobj += dj * u;
    else if (st != kBasisFreeZero)
      dobj += fl ? dj * l : fu ? dj * u : 0.0;
  }
  for (int i = 0; i < model->num_rows; ++i) {
    const char t = model->con_types[i];
    const double s = sol->slacks[i], y = sol->y[i], yy = sense * y;
    if ((t == 'G' && s > 0) || (t == 'L' && s < 0) || t == 'E') pi = std::max(pi, std::fabs(s));
    dobj += y * model->rhs[i];
    const int32_t st = sol->row_basis[i];
    if (st >= 0) {
      ++basics;
      // A basic slack should have a zero dual, so its whole size counts as infeasibility.
      di = std::max(di, std::fabs(y));
    } else if (st == kBasisAtLower) {
      if (t != 'E' && (((t == 'L' || t == 'N') && yy > 0) || (t == 'G' && yy < 0)))
        di = std::max(di, std::fabs(y));
    } else if (st == kBasisAtUpper) {
      if (t != 'E' && yy < 0) di = std::max(di, std::fabs(y));
    } else if (st != kBasisFreeZero && st != kBasisSuperbasic) {
      return ZKERR_INTERNAL_ERROR;
    }
  }
  sol->pinfeas = pi;
  sol->dinfeas = di;
  sol->dobj = dobj;
  return basics == model->num_rows ? 0 : ZKERR_INTERNAL_ERROR;
}

namespace {

int prepare_record(SolverModel *model) {
  const LpSolution *sol = model->lp_solution;
  // The record is reused when both dimensions fit; otherwise it is resized, or allocated if there
  // is none.
  if (sol && sol->cols_held == model->num_cols && sol->rows_held == lpsolution_row_count(model))
    return 0;
  return sol ? model_resize_lpsolution(model) : model_alloc_lpsolution(model);
}

ReducedVectors reduced_first(const LpSolution *r, bool basis) {
  return {
      r->x, r->slacks, r->y, r->dj, basis ? r->col_basis : nullptr, basis ? r->row_basis : nullptr};
}

// The replay of `in` into `out`; a nonlinear model's slacks and reduced costs then come from its
// routine, whose failure goes to *nonlinear_rc when none is there yet. False when the replay
// stopped.
bool replay(const PresolveStack *stack, SolverModel *original, const OriginalVectors &out,
            const ReducedVectors &in, int *nonlinear_rc) {
  const bool ok = genpre_replay_stack(stack, original, out, in) != 0;
  if (!genpre_has_nonlinear_part(original)) return ok;
  const int rc = genpre_nonlinear_solution(original, stack, out);
  // The first failure is kept, so a later successful evaluation cannot hide it.
  if (*nonlinear_rc == 0) *nonlinear_rc = rc;
  return ok;
}

double objective_at(const PresolveStack *stack, SolverModel *original, const double *x,
                    int *nonlinear_rc) {
  // Nonlinear rows alone do not change the objective, so the stored costs suffice then.
  if (!genpre_has_nonlinear_part(original) || original->nlp_obj_nz == 0)
    return primal_objective(original, x);
  double value = 0.0;
  const int rc = genpre_nonlinear_objective(original, stack, x, &value);
  if (*nonlinear_rc == 0) *nonlinear_rc = rc;
  return value;
}

// The first set, mapped with or without the basis; false when the replay stopped.
bool map_first_set(const PresolveStack *stack, SolverModel *original, const LpSolution *rs,
                   const ReducedVectors &in, int *nonlinear_rc) {
  LpSolution *o = original->lp_solution;
  // Without a reduced solution the stack alone rebuilds the point, and its basis counts as
  // available.
  const bool with_basis = stack->basis_mapped && (!rs || rs->basis_status != kSolStatusNone);
  bool ok;
  if (with_basis) {
    o->basis_status = rs ? rs->primal_status : kSolStatusBasicOptimal;
    ok = replay(stack, original, first_set(o), in, nonlinear_rc);
    // A mapped basis that fails the check is withdrawn, while the values and measures stay.
    if (genpre_check_solution(original) != 0) o->basis_status = kSolStatusNone;
  } else {
    OriginalVectors out = first_set(o);
    out.col_basis = out.row_basis = nullptr;
    ok = replay(stack, original, out, in, nonlinear_rc);
    const bool read_basis = !rs || rs->basis_status != kSolStatusNone;
    // The replay ran without statuses; the real arrays are passed here so that the measuring
    // routine can fill them from the values.
    OriginalVectors measured = first_set(o);
    if (!read_basis) measured.col_basis = measured.row_basis = nullptr;
    genpre_measure_solution(original, measured, 1, read_basis, &o->pinfeas, &o->dinfeas);
    o->basis_status = read_basis && rs ? kSolStatusDataChanged : kSolStatusNone;
    o->dobj = dual_objective(original, out);
  }
  // Taken after the replay because finish may still move x onto its bounds.
  o->pobj = objective_at(stack, original, o->x, nonlinear_rc);
  return ok;
}

}  // namespace

// Carries a reduced solve back to the original model: it prepares the solution record, settles
// what a solve error leaves usable, maps the first set and then the interior-point set, and
// derives the statuses. A null reduced model means that presolve removed everything, so the
// solution comes from the stack alone.
int genpre_postsolve(SolverModel *reduced, SolverModel *original, const PresolveStack *stack,
                     int solve_error) {
  int rc = prepare_record(original);
  if (rc != 0) return rc;
  LpSolution *o = original->lp_solution;
  const LpSolution *rs = reduced ? reduced->lp_solution : nullptr;
  if (rs) {
    o->model_status = rs->model_status;
    original->last_solve_error = reduced->last_solve_error;
  } else {
    if (reduced) {
      o->model_status = kSolStatusDataChanged;
      original->last_solve_error = reduced->last_solve_error;
    }
    o->method = 0;
  }
  int result = 0;
  if (solve_error != 0) {
    // After an error the solution is mapped just when the model status is one of those listed. Two
    // numerical errors are then dropped from the result, while others are still returned after the
    // mapping.
    if (!rs || !status_in(rs->model_status, {1, 2, 5, 8})) {
      o->model_status = kSolStatusDataChanged;
      return solve_error;
    }
    if (solve_error != ZKERR_NUMERIC_INSTABILITY && solve_error != ZKERR_STEP_TOO_SMALL)
      result = solve_error;
  } else if (reduced && !rs) {
    return 0;
  }
  const double w = original->lp_params->solver_feastol, tau = original->lp_params->solver_opttol;
  int nonlinear_rc = 0;
  if (!reduced) {
    const bool ok = map_first_set(stack, original, nullptr, ReducedVectors{}, &nonlinear_rc);
    if (nonlinear_rc == ZKERR_OUT_OF_MEMORY) return nonlinear_rc;
    const int32_t g =
        o->basis_status == kSolStatusBasicOptimal ? kSolStatusBasicOptimal : kSolStatusOptimal;
    o->model_status = o->primal_status = o->dual_status = g;
    // Optimality is assumed at first and withdrawn on the side whose infeasibility exceeds its
    // tolerance. A failed nonlinear evaluation also withdraws the dual side.
    if (w < o->pinfeas) o->primal_status = kSolStatusUnknown;
    if (tau < o->dinfeas || nonlinear_rc != 0) o->dual_status = kSolStatusUnknown;
    return ok ? 0 : ZKERR_INTERNAL_ERROR;
  }
  bool ok = true;
  // The first group of statuses is mapped in full, the second just when solver_iusol is set.
  const bool usable =
      status_in(rs->primal_status, {1, 2, 5, 7, 8, 12}) ||
      (status_in(rs->primal_status, {3, 4, 6, 9}) && reduced->lp_params->solver_iusol);
  if (usable) {
    ok = map_first_set(stack, original, rs, reduced_first(rs, stack->basis_mapped != 0),
                       &nonlinear_rc);
    if (nonlinear_rc == ZKERR_OUT_OF_MEMORY) return nonlinear_rc;
    o->primal_status = rs->primal_status;
    // Reduced costs that an evaluation could not give are not the solution's.
    o->dual_status = nonlinear_rc != 0 ? kSolStatusUnknown : rs->dual_status;
  } else {
    o->primal_status = rs->primal_status;
    // A point exists but is not accepted as a solution: its values, objective and primal
    // infeasibility are still mapped for information, while the dual measures are cleared and the
    // basis and dual statuses set to none.
    if (rs->primal_status != kSolStatusNone && rs->primal_status != kSolStatusDataChanged) {
      OriginalVectors out = first_set(o);
      out.col_basis = out.row_basis = nullptr;
      ok = replay(stack, original, out, reduced_first(rs, false), &nonlinear_rc);
      o->pobj = objective_at(stack, original, o->x, &nonlinear_rc);
      double unused = 0;
      genpre_measure_solution(original, out, 0, 0, &o->pinfeas, &unused);
    }
    o->basis_status = o->dual_status = kSolStatusNone;
    o->dobj = o->dinfeas = 0;
  }
  if (rs->ipm_status != kSolStatusNone && rs->ipm_status != kSolStatusDataChanged && rs->ipm_x) {
    // The second set's arrays are allocated on first use.
    if (!o->ipm_x) {
      rc = model_alloc_lpsolution_extra(original);
      if (rc != 0) return rc;
    }
    o->ipm_status = rs->ipm_status;
    const OriginalVectors out = second_set(o);
    const ReducedVectors in{rs->ipm_x, rs->ipm_slacks, rs->ipm_y, rs->ipm_dj, nullptr, nullptr};
    // The replay stands before ok, so the interior-point set is mapped even if the first set's
    // replay stopped.
    ok = replay(stack, original, out, in, &nonlinear_rc) && ok;
    genpre_measure_solution(original, out, 1, 0, &o->ipm_pinfeas, &o->ipm_dinfeas);
    o->ipm_dobj = dual_objective(original, out);
    o->ipm_pobj = objective_at(stack, original, out.x, &nonlinear_rc);
  }
  // Other evaluation failures are not returned as an error; for a usable first set they show as an
  // unknown dual status.
  if (nonlinear_rc == ZKERR_OUT_OF_MEMORY) return nonlinear_rc;
  return ok ? result : ZKERR_INTERNAL_ERROR;
}
