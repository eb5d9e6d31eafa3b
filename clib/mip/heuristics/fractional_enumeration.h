// Enumeration of the fractional columns of a relaxation point. When the point at hand has only a
// handful of fractional integer columns of unit range, the neighbourhood that keeps every
// integral unit-range column where it is and tries every rounding of the fractional ones is
// small enough to search completely: the integral ones are fixed (a few of the safest to free
// are left open), the enumeration search (enumeration_search.h) tries the rest and completes the
// continuous columns, and when it found a point better than the incumbent (which it offers), an
// "ENUM" cut excludes that fixing, whose region has then been searched. With the re-solve flag
// the relaxation is solved again under the new cut and the search repeats while new incumbents
// keep lowering the cutoff.
//
// The integer bounds are the search's to change for a while: every fixing is told to the row data
// first and undone before the call returns, on every path. What persists is the cut (and, with
// re-solve, the new relaxation and snapshot).
#ifndef MIP_FRACTIONAL_ENUMERATION_H
#define MIP_FRACTIONAL_ENUMERATION_H

struct HeuristicCall;
struct MipBnbContext;
struct MipView;

// Unit-range columns the freeing step leaves open at most.
constexpr int kEnumerationFreeLimit = 12;

// Enumerates the fractional unit-range columns of the snapshot's point. iwork (iwork_len ints,
// may be null and 0) holds the saved integer bounds when it has 2 ints per integer column;
// cut_limit and *cut_count are the caller's limit and counter of added cuts; resolve: solve the
// relaxation again after each cut. *error: 0, the error of the search, of the work-array growth
// or of the re-solve (2001, 2017, 2023, and 2019 for a failed re-solve). *relaxation_status: 0;
// 1 when the re-solve found the relaxation infeasible or cut off; -1 when it was unbounded or
// failed. Returns 1 when at least one cut was added, else 0.
int bnbheu_enumerate_fractional(MipBnbContext *ctx, int *iwork, int iwork_len, int cut_limit,
                                int *cut_count, int *error, int *relaxation_status, int resolve);

// The enumeration as a member of the heuristic family (heuristic_family.h), at most ten cuts:
// the call's arg 1 re-solves after each cut (the cut rounds), 0 leaves that to the caller (the
// node enumeration step); result: the cuts added; outcome 1 when the re-solve settled the node,
// -1 when it left it unsolved.
int bnbheu_fractional_enumeration_run(const MipView &view, HeuristicCall &call);

#endif
