// The knapsack cover separator's other inequalities (knapsack_cover_cuts.h): when its
// minimum-cost cover is not violated it tries a weight inequality; when no cover cut came out of
// a strong row it tries a (1,2)-configuration inequality; and before it offers a cover cut it
// lets the model's binary knapsack rows improve it. All of them work on the row's knapsack items
// (knapsack_cover_items.h) and offer their cuts to the separator's record under the tag "COV".
#ifndef MIP_KNAPSACK_COVER_VARIANTS_H
#define MIP_KNAPSACK_COVER_VARIANTS_H

#include "mip/cuts/knapsack_cover_items.h"

struct CutCandidate;
struct MipBnbContext;
struct SeparationWorkspace;

// The weight inequality of a set T of items with a(T) <= X and residual rho = X - a(T):
//   sum(T) a_i y_i + sum(not T) max(0, a_i - rho) y_i <= a(T),
// valid for every 0/1 point of the knapsack. T is the cover's members less the members whose
// removal keeps every removed item too heavy for the residual, plus the non-members that pay.
// The cut is strengthened (tag "COVER") and offered when its scaled violation exceeds the
// minimum violation. Returns 1 when T gave an inequality (the separator then stops), 0 when it
// did not (the separator goes on with the lifted cover).
int cutgen_weight_cover_step(MipBnbContext *ctx, SeparationWorkspace *ws, KnapsackScratch *s,
                             const KnapsackRowMeasures &row, const KnapsackTolerances &tol,
                             const double *x, CutCandidate *rec);

// Writes the weight inequality of the members of `it` (T) with residual rho on the columns
// (entries of non-members not above zero_tol are left out); *rhs holds X - rho on entry and
// receives the right-hand side in the columns. Returns the entry count.
int cutgen_build_weight_cut(const KnapsackItems &it, const double *lower, double rho,
                            double zero_tol, double *rhs, int *idx, double *coef);

// The (1,2)-configuration inequality over the fractional items: z is the fractional item of
// largest weight, S the cheapest set (for the point) of r other fractional items that fits into
// U and of which any two together with z exceed it:
//   (r - 1) (y_z + sum(z-like) y) + sum(S) y + d (r - 1) sum(at one) (y - 1) <= r,
// where the z-like items are further items that pair with z and with any two of S above U, and
// d is 1 when no two of z and the z-like items fit into X together, else their number. Offered
// when its violation exceeds the minimum violation. Returns 0, or the nonzero return code of the
// knapsack solve (a nonzero status of the solve gives no cut and 0).
int cutgen_config_cover_step(MipBnbContext *ctx, SeparationWorkspace *ws, KnapsackScratch *s,
                             const KnapsackRowMeasures &row, const KnapsackTolerances &tol,
                             const double *x, CutCandidate *rec);

// Writes the configuration inequality: coefficient 1 for each fractional item with chosen[i] >
// 0.5 and a nonzero weight (S, r of them), r - 1 for z and the items with z_marks[i] != 0
// (z_marks may be null), d (r - 1) for every tail item at one. Returns the entry count; *rhs
// receives the right-hand side in the columns.
int cutgen_build_config_cut(const KnapsackItems &it, const double *lower, const double *chosen,
                            int z, int r, int d, const int32_t *z_marks, double *rhs, int *idx,
                            double *coef);

// Improves the cover cut sum coef_k x_k <= *rhs (coefficients +-1; idx[k] = j for a plain
// member, ~j for a flagged one, which holds with coefficient 1 but is no plain member) with the
// model's binary knapsack rows (classes 2 and 23) that hold every entry of the cut with the
// cut's signs, other than `source_row` and rows marked in row_use_marks (may be null), of which
// the first 100 met through the cut's plain columns are candidates. A row in which the plain
// members exceed the capacity lets plain members go while they still do, then takes its columns
// heavy enough to replace the largest plain member; a row they do not exceed takes its columns
// that exceed it with any plain member but one. Every free column of such a row must be a 0/1
// column. At most `room` entries join. Used rows are marked in row_use_marks. Needs the
// column-wise and row-wise copies of the context's BbLpData, the workspace's column scratch and
// row scratch (zero on entry and on return) and `work` with room for *nnz + room doubles.
// Returns 1 when it changed the cut, else 0.
int cutgen_improve_cover_with_rows(MipBnbContext *ctx, SeparationWorkspace *ws, int source_row,
                                   int *nnz, int *idx, double *coef, double *rhs, double *work,
                                   int room, int32_t *row_use_marks);

#endif
