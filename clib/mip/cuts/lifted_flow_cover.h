// The lifted flow cover cut "FLOW": one row read as a single-node flow set whose flows a binary
// switches on through its variable upper bound link, a cover of it chosen by ratios and improved
// by exchanges, and the lifted flow cover inequality of that cover (its classification, merges
// and lifting in flow_cover_lifting.h), tested for violation and offered to the caller's
// CutCandidate or stored in the pool.
#ifndef MIP_LIFTED_FLOW_COVER_H
#define MIP_LIFTED_FLOW_COVER_H

#include <vector>

#include "mip/cuts/knapsack_flow_cover.h"

struct MipBnbContext;
struct SeparationWorkspace;

// One flow of the set. The binary that switches it on is column `binary` (complemented when
// `complemented`: the flow is on when the column is 0), or -1 when none does; y is then 1, as it
// is for a binary column of the row (type +-2), whose binary is its own column.
struct FlowItem {
  int col = 0;   // structural column, or n + r for the slack of row r
  double q = 0;  // |coefficient| of the row read as <=
  int type = 0;  // +1 / -1 by the coefficient's sign, +2 / -2 for a binary column
  double u = 0;  // capacity (1e30 unbounded)
  double y = 1;  // the binary's value, complemented where the link says so; 1 without binary
  double v = 0;  // flow value
  int binary = -1;
  bool complemented = false;
  // The offset I of a flow switched through a two-column variable-bound row H x + J y <= R
  // (x <= I + (-J / H) y, I = R / H at most 0): the flow is the column less I, 0 otherwise.
  double offset = 0;
  int status = 0;    // 0, 1 or 2 while the cover is chosen
  double ratio = 0;  // cost of putting the flow into the cover
  int z = 0;         // in the cover; after the choice, for a negative flow: in the subtracted part
  // Filled by the classification and lifting.
  int cls = 0;   // 1 replaced by its binary, -1 merged into another flow
  double a = 0;  // multiplier of the flow term
  double k = 0;  // coefficient of the binary
};

// The flow set of one row with its cover.
struct FlowSet {
  std::vector<FlowItem> items;
  double beta = 0;    // right-hand side after the shifts
  double d = 0;       // beta plus the capacities of the negative flows
  double lambda = 0;  // excess of the cover
  double e_tol = 0;   // (|d| + 1) eps
};

// Builds the flow set of sum coefs[k] v_cols[k] <= rhs (the signed copy: slack entries measured
// as non-negative variables) and chooses its cover. False when the row gives no cover (a column
// without a finite lower bound, a linked column measured from its lower bound, an unbounded
// positive flow at a positive value, no fractional binary, or no cover reaching D).
bool divbandb_flow_cover_set(MipBnbContext *ctx, SeparationWorkspace *ws, const FlosPoint &pt,
                             int nnz, const int *cols, const double *coefs, double rhs,
                             FlowSet *set);

// The lifted flow cover of the row: builds the flow set, chooses the cover and writes the
// lifted inequality into cut_cols, cut_coefs and *cut_rhs (cleared first; slack entries in the
// signed copy's reading). Returns the number of entries, 0 for no cut.
int divbandb_lifted_flow_cover(MipBnbContext *ctx, SeparationWorkspace *ws, const FlosPoint &pt,
                               int nnz, const int *cols, const double *coefs, double rhs,
                               std::vector<int> *cut_cols, std::vector<double> *cut_coefs,
                               double *cut_rhs);

// The exchange of a flow of the cover's negative side into the subtracted part against flows
// that their value nearly fills. Returns 1 when it changed the cover.
int divbandb_flow_cover_exchange(FlowSet *set, double eps);

// The swap of a cover flow that alone carries its binary for a flow outside the cover on a
// binary that already carries cover flows. ws->col_scratch is scratch (zero on entry, left so).
void divbandb_flow_cover_shared_swap(SeparationWorkspace *ws, FlowSet *set);

// The entry: the row sum coefs[k] v_cols[k] <= rhs (direction -1: >= rhs) over columns and raw
// row slacks. No cut for a row whose entries are all binaries. The cut of
// divbandb_lifted_flow_cover, violated by more than a quarter of min_score, is strengthened
// (cutgen_strengthen_cut) and, with eliminate_slacks or without a candidate, rewritten over
// structural columns (divbandb_cut_eliminate_slacks). With cand it goes to cutgen_check_cut under
// "FLOW"; without, to divbandb_add_cut (max_cuts, cut_count, the workspace's residual right-hand
// sides). Returns 1 when the cut was taken, else 0.
int divbandb_flow_cut(MipBnbContext *ctx, SeparationWorkspace *ws, const FlosPoint &pt,
                      int direction, int nnz, const int *cols, const double *coefs, double rhs,
                      int max_cuts, int *cut_count, CutCandidate *cand, int eliminate_slacks);

#endif
