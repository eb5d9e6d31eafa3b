// The block solve over the linking columns: a model whose few unit-range integer linking columns
// (linking_columns.h) tie otherwise separate parts together is solved by a depth-first
// enumeration of their values, the rest of the model solved at every complete assignment as a
// restricted sub-MIP (submip_restricted.h) under the incumbent's cutoff; better points go to the
// incumbent update. When every assignment is settled (its rows cannot hold, or its sub-MIP
// searched it completely) the incumbent is optimal, or the model has no point better than the
// cutoff. A leaf's assignment is propagated through the rows and the cutoff first: a leaf the
// propagation proves empty is settled without a sub-MIP, and the bounds it implies enter the
// sub-MIP's own problem with the assignment, tightened by the root's reduced costs against the
// cutoff once the search has recorded them.
//
// The enumeration fixes the listed columns in the branch-and-bound data, and a leaf's bounds
// reach the working model only for its sub-MIP: every exit gives back the integer bounds
// of the data and of the model, whatever the outcome.
#ifndef MIP_LINKING_ENUMERATION_H
#define MIP_LINKING_ENUMERATION_H

struct HeuristicCall;
struct MipBnbContext;
struct MipView;

// The most linking columns the enumeration takes on.
constexpr int kLinkingEnumerationLimit = 29;

// Whether the search runs the block solve after the root over `count` linking columns; split:
// the blocks they leave are easy. A solve at the top (or a sub-MIP of mode 2 or more) takes up to
// 29 of them when split, else fewer than 15; a heuristic sub-MIP fewer than 10, and at most 5
// unless split.
bool knapsolve_linking_enumeration_wanted(const MipBnbContext *ctx, int count, int split);

// The block solve. columns: the linking columns, each an open unit-range integer column (else
// nothing runs); point (may be null): a relaxation point that orders the columns and their
// values; weights (may be null): branching weights such as the point's reduced costs.
// *complete: 1 when every assignment was settled, 0 when nothing ran or the search was cut short
// (a time check, a sub-MIP that did not finish its region, stop_at_first after the first leaf).
// deadline: seconds from the solve's start at which the enumeration stops (-1 none). Returns 0,
// 2023 when the progress callback asks to stop, 2016, 2023 or 2037 of a sub-MIP, 2001, or 2015
// when the model refused a bound.
int knapsolve_solve_by_submip(MipBnbContext *ctx, int count, const int *columns,
                              const double *point, const double *weights, int *complete,
                              int stop_at_first, double deadline);

// The block solve as a member of the heuristic family (heuristic_family.h): over
// relax.link_columns from the view's point, result 1 when it settled every assignment.
int knapsolve_linking_solve_run(const MipView &view, HeuristicCall &call);

#endif
