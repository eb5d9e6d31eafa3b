// Depth-first enumeration over the unfixed integer columns of unit range of the branch-and-bound
// model under the global bounds. Every other unfixed column (continuous, or integer of a wider
// range) is computed at each leaf from the rows, in an order in which a row whose other entries
// are known determines it. The row activity bounds of BbLpData follow every fixing, so a branch
// is cut as soon as a row cannot hold or the objective bound reaches the cutoff.
//
// Every exit gives BbLpData back the bounds it found: the search works on its own copies of the
// column bounds and tells BbLpData of every change and of its undoing. The context's integer
// bounds are only read.
#ifndef MIP_ENUMERATION_SEARCH_H
#define MIP_ENUMERATION_SEARCH_H

struct HeuristicCall;
struct MipBnbContext;
struct MipView;

// Where a leaf of the enumeration goes to bandb_new_incumbent from.
constexpr int kFoundByEnumeration = 9;

// Status of knapsolve_enumerate when no search ran: short work areas, a nonlinear model, a column
// that no row determines, a listed column whose cheaper bound is infinite, an integer column with
// a bound beyond the int range or set there by its rows, or no unit-range column.
constexpr int kEnumerationNotRun = -1;

// Lists the unfixed continuous columns and the unfixed integer columns of range 2 or more in
// the order in which a leaf sets them: the columns in several rows (or none) first, as their
// complement ~j, each determined by an equality row in which it is the only undetermined entry,
// then the columns of exactly one row by their number. row_count (one per row) receives the
// determined entries of each row. Returns 1 with *count, or 0 (with *count 0) when some listed
// column could not be determined: its row holds another undetermined entry, or a nonlinear row
// or column is involved.
int knapsolve_collect_continuous_columns(MipBnbContext *ctx, int *count, int *list, int *row_count);

// The search. point (may be null): a relaxation point that orders the values; weights (may be
// null): branching weights. Work areas: at least ncols + nrows ints and ncols + max(nrows,
// 2 nint) doubles, else the call returns 0 at once with status 0. stop_at_first ends the search
// after the first leaf offered. In private mode leaves are kept in best_x (ncols) and
// *best_objective (model sense), with *found 1, instead of being offered; rhs (may be null) then
// gives the rows' right-hand sides. *status: 1 when the search ran to its end and some leaf
// passed every test (outside private mode: beat the incumbent), 0 when it ran without such a leaf
// or was cut short, kEnumerationNotRun when the model's shape left no search to run.
// The search also stops as at its time limit after settings.enumeration_node_limit nodes (when
// positive). Returns 0, 2017, 2023 or an error of bandb_new_incumbent.
int knapsolve_enumerate(MipBnbContext *ctx, const double *point, const double *weights, int *status,
                        int *iwork, double *dwork, int iwork_len, int dwork_len, int stop_at_first,
                        int private_mode, int *found, const double *rhs, double *best_objective,
                        double *best_x);

// The enumeration as a member of the heuristic family (heuristic_family.h), on the view's point
// (null before the root) with the call's costs: result 1 when it ran to its end.
int knapsolve_enumeration_run(const MipView &view, HeuristicCall &call);

#endif
