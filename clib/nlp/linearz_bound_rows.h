// Bounding rows of the global optimizer's relaxations: the tangent row of a function of one
// variable at a point, the chord (secant) row through two points of its graph, the planes through
// three corners of a box for a function of two variables, and the cuts at a point (gradient,
// tangent and integer chords) that the convexity code adds while it refines a relaxation.
//
// A row is written into a constraint InstructionList as an expression compared with zero by its
// type ('G' at least zero, 'L' at most zero, 'E' equal); every number goes to the NumberTable as a
// new entry (no special codes). A row that breaks a limit is not written and the call still
// succeeds:
//   function values of tangent and chord rows |f| <= 1e29, tangent slopes |d| <= 1e22, chord
//   slopes |s| <= 1e19; a value, slope or point that is not finite (NaN, inf) is refused too,
//   since a NaN compares false with every limit and would write a row that holds nowhere.
//
// Rows paired with the linear data. The cut operations of a relaxation model R keep its
// instruction rows and its LP rows in step: after a tangent row they add the same row to R's
// linear data and store its right-hand side for the instruction row, but only when R's row
// count grew by exactly one (a refused row adds neither). The LP rows go through the exported
// layer's row addition, which this layer cannot call itself: the caller hands it down in an
// NlpRowEdits.
//
// Failures: 2001 when a list or table cannot grow (the words written so far stay without a
// row close; callers treat every nonzero result as fatal for the relaxation they build), the
// error of the row addition unchanged.
#ifndef NLP_LINEARZ_BOUND_ROWS_H
#define NLP_LINEARZ_BOUND_ROWS_H

#include <cstdint>

#include "zunka.h"

struct SolverModel;
struct InstructionList;
struct NumberTable;

// The interpreter's status for an evaluation outside a function's domain.
constexpr int kEvalDomainFault = 11;

// The row addition of the exported layer (its handle checks and codes), for the LP rows.
struct NlpRowEdits {
  decltype(&ZKaddConstraints) add_rows;
};

// The tangent of y = g(x) at x0 with f = g(x0), d = g'(x0): (y - f) - d (x - x0) compared with 0
// by `type`; numbers f, d, x0.
int linearz_push_tangent_row(InstructionList *list, NumberTable *table, int32_t y, int32_t x,
                             double x0, double f, double d, char type);
// The chord of y = g(x) through (x0, f0) and (x1, f1), in either order: y - s x - c compared
// with 0, s the slope and c the intercept (numbers s, c). Refused also when |x1 - x0| <= tol.
int linearz_push_secant_row(InstructionList *list, NumberTable *table, double tol, int32_t y,
                            int32_t x, double x0, double f0, double x1, double f1, char type);
// Two planes z - a x - b y - c through three corners each of the box [x0, x1] x [y0, y1], from
// the corner values z00 = g(x0, y0), z01 = g(x0, y1), z10 = g(x1, y0), z11 = g(x1, y1): with
// `under` not 0 the two 'G' rows of the triangulation along (x0, y1)-(x1, y0), else the two 'L'
// rows of the one along (x0, y0)-(x1, y1); for g = x y they are the bilinear envelope. Nothing is
// written when either width is at most `tol` (the coefficients would divide by it) or a
// coefficient is not finite. Numbers a, b, c per row.
int linearz_push_corner_plane(InstructionList *list, NumberTable *table, double tol, double x0,
                              double x1, double y0, double y1, double z00, double z01, double z10,
                              double z11, int32_t z, int32_t x, int32_t y, int under);
// Adds the tangent of linearz_push_tangent_row to the model's linear data (1 on y, -d on x,
// right-hand side f - d x0) and stores that right-hand side for the last row of the model's
// constraint list, which pairs the two. Nothing for a tangent the limits refuse.
int linearz_add_tangent_row_lp(const NlpRowEdits &edits, SolverModel *model, int32_t y, int32_t x,
                               double x0, double f, double d, char type);

// linearz_push_tangent_row on R's lists and, when R's row count grew by one,
// linearz_add_tangent_row_lp: the instruction row and its LP twin.
int linearz_push_tangent_row_paired(const NlpRowEdits &edits, SolverModel *R, int32_t y, int32_t x,
                                    double x0, double f, double d, char type);

// ---- Cuts at a point X (one value per variable) --------------------------------------------
// g is the code words [start, end) of `program` of the evaluation model M, evaluated with its
// derivatives at X. side 1 writes 'G' rows (g convex), any other value 'L' rows. A point outside
// the bounds, a failed evaluation or a refused row writes nothing and gives 0.

// y - f - sum_j g_j (x_j - X_j) compared with 0 (numbers f, then g_j, X_j per term).
int linearz_push_gradient_row(InstructionList *list, NumberTable *table, int32_t y, int n,
                              const int32_t *idx, const double *X, double f, const double *g,
                              char type);
// The gradient row of g at X over the variables idx[0..n-1] (bounds lo[i], hi[i] by position),
// on M's own lists.
int linearz_add_gradient_cut(SolverModel *M, int program, int32_t start, int32_t end,
                             const double *X, int32_t y, int n, const int32_t *idx,
                             const double *lo, const double *hi, int side);
// The same row on R's lists, paired with the LP row -g_0 x_0 ... -g_(n-1) x_(n-1) + y of
// right-hand side f - sum_j g_j X_j.
int linearz_add_gradient_cut_lp(const NlpRowEdits &edits, SolverModel *R, SolverModel *M,
                                int program, int32_t start, int32_t end, const double *X, int32_t y,
                                int n, const int32_t *idx, const double *lo, const double *hi,
                                int side);
// The tangent of g at X[x] on R's lists, paired with its LP row.
int linearz_add_tangent_cut(const NlpRowEdits &edits, SolverModel *R, SolverModel *M, int program,
                            int32_t start, int32_t end, const double *X, int32_t y, int32_t x,
                            double lo, double hi, int side);
// For an integer x ('I' or 'B' in R's variables): with h = X[x] rounded down within M's
// ZK_DPARAM_GOP_FLTTOL, the chords through (h - 1, h) and (h, h + 1), written in the tangent
// form through (h, g(h)) on R's lists and paired with LP rows; only when at least two integers
// of [lo, hi] lie on each side of h. X[x] is restored on every path; an evaluation outside g's
// domain (11) ends the cut with 0, another failure is returned.
int linearz_add_integer_secant_cut(const NlpRowEdits &edits, SolverModel *R, SolverModel *M,
                                   int program, int32_t start, int32_t end, double *X, int32_t y,
                                   int32_t x, double lo, double hi, int side);

#endif
