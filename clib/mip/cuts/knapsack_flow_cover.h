// The knapsack flow cover cut "FLOS": one row read as a single-node flow set (flows with
// capacities, switched on by binaries where a variable upper bound links them), a flow cover of
// it chosen greedily or as the solution of a small knapsack problem, and the lifted flow cover
// inequality of that cover, offered to the caller's CutCandidate. Also the bounds a column's
// rows imply, which the lifted flow cover "FLOW" uses too.
#ifndef MIP_KNAPSACK_FLOW_COVER_H
#define MIP_KNAPSACK_FLOW_COVER_H

#include <vector>

#include "mip/context/cut_contract.h"

struct MipBnbContext;
struct SeparationWorkspace;

// Bits of the result of divbandb_implied_column_bounds.
constexpr int kImpliedLowerBetter = 2;
constexpr int kImpliedUpperBetter = 4;

// The bounds of column j that its rows imply (each row read as an equation with its slack, from
// the activity sums of the context's BbLpData, which hold for the node's bounds; rows that are
// stale, ignored or nonlinear are passed over). *out_lower and *out_upper receive the column's
// bounds lower[j] and upper[j], replaced by the implied ones where these are tighter. Returns
// kImpliedUpperBetter when the implied upper bound lies below upper[j] by more than 1e-6, plus
// kImpliedLowerBetter for the lower bound the same way; 0 when neither.
int divbandb_implied_column_bounds(MipBnbContext *ctx, const double *lower, const double *upper,
                                   int j, double *out_lower, double *out_upper);

// A single-node flow set: per flow its column (j < n, or n + r the slack of row r), the binary
// that switches it on (k + 1 for column k, 0 none; a binary in the row has its own column + 1),
// its coefficient in the row read as <= and its capacity (coefficient times range, signed).
struct FlosFlowSet {
  std::vector<int> cols, links;
  std::vector<double> coefs, caps;
  double beta = 0;  // the right-hand side less the shifts and relaxed terms
  int count() const { return static_cast<int>(cols.size()); }
};

// The inputs of the cover: the point, the raw row slacks (rhs - activity, model rows first and
// then pool cuts; null when none), the least violation of a cut and the cut tolerance.
struct FlosPoint {
  const double *x = nullptr;
  const double *slacks = nullptr;
  double min_score = 0;
  double eps = 0;  // cut_small_tol
  // Per column 0, or g + 1 (-(g + 1) complemented) for a member of set-packing group g, whose
  // members' literals sum to at most 1; null when there are none. Only the lifted flow cover
  // reads it.
  const int *col_gub = nullptr;
  // Whether the lifted flow cover reads a column whose upper bound a two-column row with a
  // binary gives (a variable-bound row reference in the workspace) as a flow of that binary:
  // the caller gives the bound-binary arrays (the separators' drivers always do).
  bool bound_rows = false;
};

// Reads the row sum coefs[k] v_cols[k] <= rhs (direction -1: >= rhs, negated first) as a flow
// set: columns measured from a lower bound other than 0, terms that stay at a bound dropped,
// integer columns and columns with a variable upper bound on a binary kept as flows. Gives up
// (no cut) on a column without a finite lower bound, an unbounded flow with a negative
// coefficient, a linked column measured from its lower bound, or a row without a fractional
// linked binary; otherwise hands the set to divbandb_flos_cover. Returns its result.
int divbandb_flos_flow_set(MipBnbContext *ctx, SeparationWorkspace *ws, const FlosPoint &pt,
                           int nnz, int direction, double rhs, const int *cols, const double *coefs,
                           CutCandidate *cand);

// The capacity a cover must reach over beta: beta + 1 when every capacity and beta are whole
// numbers (within zero_tol, |beta| below 1e8), else beta + 1e-5 (|beta| + 1).
double divbandb_flos_cover_target(double beta, bool integral_caps, double zero_tol);

// Chooses a cover of the flow set (at most 100 flows; the knapsack solver for at most 50 when
// the greedy cover is not clearly good), writes its inequality (divbandb_flos_coefficients) and
// offers it, when it is violated by more than min_score, to cand through cutgen_check_cut under
// "FLOS". Returns 1 when cand took it, else 0. The binary columns of the inequality get
// vub_link 0 in the workspace.
int divbandb_flos_cover(MipBnbContext *ctx, SeparationWorkspace *ws, const FlosPoint &pt,
                        FlosFlowSet *set, CutCandidate *cand);

// The inequality of the cover `in_cover` with excess lambda over the flow set after the cover's
// weighting (negative flows' capacities turned positive and beta raised by them): columns and
// coefficients into cut_cols and cut_coefs (cleared first), its right-hand side into *cut_rhs.
// Returns 1, or 0 when the lifting's breakpoints give no inequality.
int divbandb_flos_coefficients(MipBnbContext *ctx, SeparationWorkspace *ws, const FlosPoint &pt,
                               const FlosFlowSet &set, const std::vector<char> &in_cover,
                               double lambda, std::vector<int> *cut_cols,
                               std::vector<double> *cut_coefs, double *cut_rhs);

#endif
