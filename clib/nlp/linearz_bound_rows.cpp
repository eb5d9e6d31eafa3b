// Tangent, chord and corner-plane rows and the cuts at a point (see linearz_bound_rows.h).
#include "nlp/linearz_bound_rows.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/error_path.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "nlp/execute_instruct.h"
#include "nlp/linearz_predicates.h"
#include "nlp/linearz_rewrite.h"
#include "nlp/linearz_univariate.h"
#include "nlp/linearz_write.h"
#include "zunka.h"

namespace {

// Rows whose numbers exceed these limits are left out without an error. The limits themselves are
// still accepted.
constexpr double kValueLimit = 1e29;
constexpr double kTangentSlopeLimit = 1e22;
constexpr double kChordSlopeLimit = 1e19;

// |v| <= limit, and v finite (a NaN fails the comparison).
bool within(double v, double limit) {
  return std::fabs(v) <= limit;
}

// The point needs only to be finite, while value and slope must also stay within their limits.
bool tangent_writable(double x0, double f, double d) {
  return std::isfinite(x0) && within(f, kValueLimit) && within(d, kTangentSlopeLimit);
}

// A 'G' row keeps y on or above the written line or plane, an 'L' row on or below it. Any side
// other than 1 gives 'L'.
char side_type(int side) {
  return side == 1 ? 'G' : 'L';
}

InstructionList *constraints(SolverModel *model) {
  return model->nlp_code->lists[1];
}
NumberTable *numbers(SolverModel *model) {
  return &model->nlp_code->numbers;
}

// Pushes `var` times the number `coef` subtracted: coef x - (the caller's MINUS follows).
int push_var_times(InstructionList *list, NumberTable *table, double coef, int32_t var) {
  ZK_CALL(linearz_push_number(list, table, coef));
  ZK_CALL(linearz_push_op(list, EP_PUSH_VAR, var));
  return linearz_push_op(list, EP_MULTIPLY, 0);
}

// One plane z - a x - b y - c.
int push_plane(InstructionList *list, NumberTable *table, double a, double b, double c, int32_t z,
               int32_t x, int32_t y, char type) {
  // The row is written in postfix order and leaves z - a x - b y - c, so the constant sits in the
  // expression and not in a right-hand side.
  ZK_CALL(linearz_push_op(list, EP_PUSH_VAR, z));
  ZK_CALL(push_var_times(list, table, a, x));
  ZK_CALL(linearz_push_op(list, EP_MINUS, 0));
  ZK_CALL(push_var_times(list, table, b, y));
  ZK_CALL(linearz_push_op(list, EP_MINUS, 0));
  ZK_CALL(linearz_push_number(list, table, c));
  ZK_CALL(linearz_push_op(list, EP_MINUS, 0));
  return linearz_end_row(list, type);
}

// Value (mode 1) or value and derivative by `var` (mode 2, when `deriv` is given) of g at X.
int evaluate(SolverModel *M, int program, int32_t start, int32_t end, const double *X, int32_t var,
             double *value, double *deriv) {
  // The guard is named so that it lives until the run has returned; an unnamed temporary would be
  // destroyed at the end of this line.
  const LoadedForEvaluation mark(M);
  return executenlp_run(M, deriv ? 2 : 1, program, -1, var, start, end, X, nullptr, nullptr, value,
                        deriv, nullptr, nullptr);
}

// Stores `rhs` for the last constraint row of R after its LP twin was added.
void store_last_rhs(SolverModel *R, double rhs) {
  // Relies on the instruction row having been pushed just before, so that the last row is the one
  // being paired.
  InstructionList *list = constraints(R);
  list->row_rhs[list->num_rows - 1] = rhs;
}

// Adds one LP row to R and pairs it with R's last instruction row.
int add_paired_lp_row(const NlpRowEdits &edits, SolverModel *R, char type,
                      const std::vector<int> &cols, const std::vector<double> &values, double rhs) {
  const int begins[2] = {0, static_cast<int>(cols.size())};
  ZK_CALL(edits.add_rows(R, 1, &type, nullptr, begins, values.data(), cols.data(), &rhs));
  store_last_rhs(R, rhs);
  return 0;
}

// Bounds are indexed by position i, but X by variable number idx[i]. Both ends count as inside.
bool inside(int n, const int32_t *idx, const double *X, const double *lo, const double *hi) {
  for (int i = 0; i < n; ++i)
    if (X[idx[i]] < lo[i] || X[idx[i]] > hi[i]) return false;
  return true;
}

// Value f and gradient g[0..n-1] of g at X; false when an evaluation fails.
bool gradient_at(SolverModel *M, int program, int32_t start, int32_t end, const double *X, int n,
                 const int32_t *idx, double *f, std::vector<double> *g) {
  // Each variable takes a run of its own, which also writes f again, so n variables cost n
  // evaluations. With n = 0 nothing runs and f keeps the caller's value.
  g->assign(static_cast<size_t>(n), 0.0);
  for (int i = 0; i < n; ++i)
    if (evaluate(M, program, start, end, X, idx[i], f, &(*g)[static_cast<size_t>(i)]) != 0)
      return false;
  return true;
}

// The integer chord through (h, f_h) and (h + step, g(h + step)) in tangent form, paired.
int push_integer_chord(const NlpRowEdits &edits, SolverModel *R, SolverModel *M, int program,
                       int32_t start, int32_t end, double *X, int32_t y, int32_t x, double h,
                       double f_h, double step, char type) {
  // Overwrites the caller's point and does not put it back; linearz_add_integer_secant_cut
  // restores it.
  X[x] = h + step;
  double f_other = 0;
  ZK_CALL(evaluate(M, program, start, end, X, x, &f_other, nullptr));
  return linearz_push_tangent_row_paired(edits, R, y, x, h, f_h, (f_h - f_other) / (h - (h + step)),
                                         type);
}

int integer_secant_chords(const NlpRowEdits &edits, SolverModel *R, SolverModel *M, int program,
                          int32_t start, int32_t end, double *X, int32_t y, int32_t x, double h,
                          char type) {
  // g(h) is evaluated once and shared by both chords, which run to the neighbours h - 1 and h + 1.
  X[x] = h;
  double f_h = 0;
  ZK_CALL(evaluate(M, program, start, end, X, x, &f_h, nullptr));
  ZK_CALL(push_integer_chord(edits, R, M, program, start, end, X, y, x, h, f_h, -1, type));
  return push_integer_chord(edits, R, M, program, start, end, X, y, x, h, f_h, 1, type);
}

// The intercept c of the chord y = s x + c through (x0, f0) and (x1, f1). Far from 0 the two
// ends give different intercepts after rounding, and one formed from products of the ends
// (f0 x1 - f1 x0) / (x1 - x0) can miss both by far more than the chord's rounding (x^2 near
// 6.7e5: 0.16 below the graph). So c is f - s x at both ends, the one on the row's side kept
// ('L' above both ends, 'G' below both) and moved out by a few rounding units when they differ.
double chord_intercept(double s, double x0, double f0, double x1, double f1, char type) {
  const double c0 = f0 - s * x0, c1 = f1 - s * x1;
  // An equality has no looser side to move to, so it takes the intercept of the first end.
  if (c0 == c1 || type == 'E') return c0;
  // Rounding error grows with the largest term that entered the subtraction, not with the
  // intercept, which may be small after cancellation. With a largest term of 1e12 the margin is
  // about 9e-4.
  const double scale = std::max({std::fabs(c0), std::fabs(c1), std::fabs(s * x0), std::fabs(s * x1),
                                 std::fabs(f0), std::fabs(f1)});
  const double margin = 4 * std::numeric_limits<double>::epsilon() * scale;
  // For y <= s x + c a larger c is looser, and for y >= s x + c a smaller one, so each type moves
  // in the direction that keeps both end points feasible.
  return type == 'L' ? std::max(c0, c1) + margin : std::min(c0, c1) - margin;
}

}  // namespace

int linearz_push_tangent_row(InstructionList *list, NumberTable *table, int32_t y, int32_t x,
                             double x0, double f, double d, char type) {
  // Returns 0 both when a row is written and when it is refused, so a caller that needs to know
  // must compare num_rows before and after.
  if (!tangent_writable(x0, f, d)) return 0;
  ZK_CALL(linearz_push_op(list, EP_PUSH_VAR, y));
  ZK_CALL(linearz_push_number(list, table, f));
  ZK_CALL(linearz_push_op(list, EP_MINUS, 0));
  ZK_CALL(linearz_push_number(list, table, d));
  ZK_CALL(linearz_push_op(list, EP_PUSH_VAR, x));
  // The expression is y - f - d (x - x0). Keeping x - x0 as a factor avoids forming f - d x0,
  // which can lose digits when x0 is large.
  ZK_CALL(linearz_push_number(list, table, x0));
  ZK_CALL(linearz_push_op(list, EP_MINUS, 0));
  ZK_CALL(linearz_push_op(list, EP_MULTIPLY, 0));
  ZK_CALL(linearz_push_op(list, EP_MINUS, 0));
  return linearz_end_row(list, type);
}

int linearz_push_secant_row(InstructionList *list, NumberTable *table, double tol, int32_t y,
                            int32_t x, double x0, double f0, double x1, double f1, char type) {
  // The ends may come in either order, but must lie more than tol apart. The negated test also
  // refuses a NaN distance.
  if (!within(f0, kValueLimit) || !within(f1, kValueLimit) || !(std::fabs(x1 - x0) > tol)) return 0;
  // Through (1, 1) and (3, 9) the slope is 4 and the intercept -3, so the row holds y - 4x + 3.
  const double s = (f1 - f0) / (x1 - x0);
  const double c = chord_intercept(s, x0, f0, x1, f1, type);
  if (!within(s, kChordSlopeLimit) || !std::isfinite(c)) return 0;
  ZK_CALL(linearz_push_op(list, EP_PUSH_VAR, y));
  ZK_CALL(push_var_times(list, table, s, x));
  ZK_CALL(linearz_push_op(list, EP_MINUS, 0));
  ZK_CALL(linearz_push_number(list, table, c));
  ZK_CALL(linearz_push_op(list, EP_MINUS, 0));
  return linearz_end_row(list, type);
}

int linearz_push_corner_plane(InstructionList *list, NumberTable *table, double tol, double x0,
                              double x1, double y0, double y1, double z00, double z01, double z10,
                              double z11, int32_t z, int32_t x, int32_t y, int under) {
  const double dx = x1 - x0, dy = y1 - y0;
  // Unlike the secant row, this needs x0 < x1 and y0 < y1 by more than tol; a flat or reversed box
  // gives no planes.
  if (!(dx > tol) || !(dy > tol)) return 0;
  struct Plane {
    double a, b, c;
  } planes[2];
  // z01 is the value at (x0, y1) and z10 at (x1, y0). For z = x y on [0, 2] by [0, 3] the corners
  // are 0, 0, 0 and 6, and the planes from below are z >= 3x + 2y - 6 and z >= 0.
  if (under) {
    planes[0].a = (z11 - z01) / dx;
    planes[0].b = (z11 - z10) / dy;
    planes[0].c = z11 - planes[0].a * x1 - planes[0].b * y1;
    planes[1].a = (z10 - z00) / dx;
    planes[1].b = (z01 - z00) / dy;
  } else {
    // The same corners give z <= 3x and z <= 2y from above. Both planes pass through the corner
    // (x0, y0), which is why their constants use z00.
    planes[0].a = (z11 - z01) / dx;
    planes[0].b = (z01 - z00) / dy;
    planes[1].a = (z10 - z00) / dx;
    planes[1].b = (z11 - z10) / dy;
    planes[0].c = z00 - planes[0].a * x0 - planes[0].b * y0;
  }
  planes[1].c = z00 - planes[1].a * x0 - planes[1].b * y0;
  // Both planes are tested before either is pushed, so the list gets the pair or nothing.
  for (const Plane &p : planes)
    if (!std::isfinite(p.a) || !std::isfinite(p.b) || !std::isfinite(p.c)) return 0;
  const char type = under ? 'G' : 'L';
  for (const Plane &p : planes) ZK_CALL(push_plane(list, table, p.a, p.b, p.c, z, x, y, type));
  return 0;
}

int linearz_add_tangent_row_lp(const NlpRowEdits &edits, SolverModel *model, int32_t y, int32_t x,
                               double x0, double f, double d, char type) {
  if (!tangent_writable(x0, f, d)) return 0;
  // The LP form moves the constants to the right: for x^2 at 3, with f = 9 and d = 6, it is y - 6x
  // against 9 - 18 = -9.
  return add_paired_lp_row(edits, model, type, {y, x}, {1.0, -d}, f - d * x0);
}

int linearz_push_tangent_row_paired(const NlpRowEdits &edits, SolverModel *R, int32_t y, int32_t x,
                                    double x0, double f, double d, char type) {
  const int32_t rows = constraints(R)->num_rows;
  ZK_CALL(linearz_push_tangent_row(constraints(R), numbers(R), y, x, x0, f, d, type));
  // A refused tangent also returns 0. Without this count the LP row would be paired with whatever
  // instruction row came before it.
  if (constraints(R)->num_rows != rows + 1) return 0;
  return linearz_add_tangent_row_lp(edits, R, y, x, x0, f, d, type);
}

int linearz_push_gradient_row(InstructionList *list, NumberTable *table, int32_t y, int n,
                              const int32_t *idx, const double *X, double f, const double *g,
                              char type) {
  if (!within(f, kValueLimit)) return 0;
  // All slopes and coordinates are tested before the first push, so a bad one cannot leave a
  // half-written row in the list.
  for (int j = 0; j < n; ++j)
    if (!within(g[j], kTangentSlopeLimit) || !std::isfinite(X[idx[j]])) return 0;
  ZK_CALL(linearz_push_op(list, EP_PUSH_VAR, y));
  ZK_CALL(linearz_push_number(list, table, f));
  ZK_CALL(linearz_push_op(list, EP_MINUS, 0));
  // Each turn subtracts g[j] (x_j - X_j) from the running result, so the stack holds one value
  // again before the next variable.
  for (int j = 0; j < n; ++j) {
    ZK_CALL(linearz_push_number(list, table, g[j]));
    ZK_CALL(linearz_push_op(list, EP_PUSH_VAR, idx[j]));
    ZK_CALL(linearz_push_number(list, table, X[idx[j]]));
    ZK_CALL(linearz_push_op(list, EP_MINUS, 0));
    ZK_CALL(linearz_push_op(list, EP_MULTIPLY, 0));
    ZK_CALL(linearz_push_op(list, EP_MINUS, 0));
  }
  return linearz_end_row(list, type);
}

int linearz_add_gradient_cut(SolverModel *M, int program, int32_t start, int32_t end,
                             const double *X, int32_t y, int n, const int32_t *idx,
                             const double *lo, const double *hi, int side) {
  return linearz_guard_alloc([&]() -> int {
    if (!inside(n, idx, X, lo, hi)) return 0;
    double f = 0;
    std::vector<double> g;
    // A cut is optional: if g cannot be evaluated at X, none is added and the caller sees success.
    if (!gradient_at(M, program, start, end, X, n, idx, &f, &g)) return 0;
    return linearz_push_gradient_row(constraints(M), numbers(M), y, n, idx, X, f, g.data(),
                                     side_type(side));
  });
}

int linearz_add_gradient_cut_lp(const NlpRowEdits &edits, SolverModel *R, SolverModel *M,
                                int program, int32_t start, int32_t end, const double *X, int32_t y,
                                int n, const int32_t *idx, const double *lo, const double *hi,
                                int side) {
  // M supplies the function and R receives the row, so y and idx must number the same variables in
  // both models. The wrapper is there because the vectors can throw.
  return linearz_guard_alloc([&]() -> int {
    if (!inside(n, idx, X, lo, hi)) return 0;
    double f = 0;
    std::vector<double> g;
    if (!gradient_at(M, program, start, end, X, n, idx, &f, &g)) return 0;
    const char type = side_type(side);
    const int32_t rows = constraints(R)->num_rows;
    ZK_CALL(linearz_push_gradient_row(constraints(R), numbers(R), y, n, idx, X, f, g.data(), type));
    if (constraints(R)->num_rows != rows + 1) return 0;
    std::vector<int> cols(idx, idx + n);
    std::vector<double> values;
    double rhs = f;
    // For x1 x2 at (2, 3), f = 6 and g = (3, 2), so the right-hand side is 6 - 6 - 6 = -6 and the
    // row is y - 3 x1 - 2 x2.
    for (int j = 0; j < n; ++j) {
      values.push_back(-g[static_cast<size_t>(j)]);
      rhs -= g[static_cast<size_t>(j)] * X[idx[j]];
    }
    cols.push_back(y);
    values.push_back(1.0);
    return add_paired_lp_row(edits, R, type, cols, values, rhs);
  });
}

int linearz_add_tangent_cut(const NlpRowEdits &edits, SolverModel *R, SolverModel *M, int program,
                            int32_t start, int32_t end, const double *X, int32_t y, int32_t x,
                            double lo, double hi, int side) {
  // The tangent is taken at X[x] itself, so a point outside [lo, hi] gives no cut and costs no
  // evaluation.
  if (X[x] < lo || X[x] > hi) return 0;
  double f = 0, d = 0;
  if (evaluate(M, program, start, end, X, x, &f, &d) != 0) return 0;
  return linearz_push_tangent_row_paired(edits, R, y, x, X[x], f, d, side_type(side));
}

int linearz_add_integer_secant_cut(const NlpRowEdits &edits, SolverModel *R, SolverModel *M,
                                   int program, int32_t start, int32_t end, double *X, int32_t y,
                                   int32_t x, double lo, double hi, int side) {
  double eps = 0;
  ZK_CALL(model_get_double_param(M, ZK_DPARAM_GOP_FLTTOL, &eps));
  const double h = linearz_round_tol(X[x], eps);
  if (h < lo || h > hi) return 0;
  if (!linearz_is_int_type(R->nlp_code->vars.types[x])) return 0;
  double m = linearz_round_tol(lo, eps);
  // If lo = 0.4 was rounded to 0, the lowest integer in range is 1, so m moves up, provided that 1
  // does not exceed hi.
  if (m < lo && lo <= m + 1 && m + 1 <= hi) m += 1;
  const double u = linearz_round_tol(hi, eps);
  // Both comparisons are strict, so the neighbours of h must lie inside the integer range and not
  // on its ends. With m = 1 and u = 5, h = 3 passes and h = 2 does not.
  if (!(m < h - 1 && u > h + 1)) return 0;
  const double saved = X[x];
  const int rc =
      integer_secant_chords(edits, R, M, program, start, end, X, y, x, h, side_type(side));
  // Put back before the result is examined, so the caller's point is unchanged after an error code
  // as well.
  X[x] = saved;
  // A domain fault at h or a neighbour means no further cut, not a failure; a chord already added
  // before the fault stays in R.
  return rc == kEvalDomainFault ? 0 : rc;
}
