// Lifting a probed binary x into the rows its probe found (the implications step,
// mippresolve/mip_probe_implications.h, lists them):
// - a set packing row R none of whose literals can be 1 on one side of x takes x's literal of
//   that side (x for the up side, 1 - x for the down side): R plus that literal is still a
//   packing row, and every packing inequality of x that it then holds goes; without such a row
//   R takes the literal only with ProbeLifting::row_extension;
// - before that, a candidate inside one of x's packing rows that holds x's literal of its side
//   goes;
// - a class-6 row, its unit literals summing to at most m times the literal l_z of its one
//   large coefficient m (l_z = 0 leaves them free), absorbs x's two-literal packing inequalities
//   l_x + l_z <= 1: the row becomes the literals plus l_x at most (m + 1) l_z.
// Every row is read again as literals before it is used, so a stale class decides nothing. The
// new entries go in together, after a reservation in both copies; the rows they make redundant
// go only when they are in.
#ifndef PRESOLVE_MIP_PROBE_LIFTING_H
#define PRESOLVE_MIP_PROBE_LIFTING_H

#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_probe_types.h"
#include "presolve/lp_presolve_context.h"

// A row x may be lifted into: set packing row `row` takes the literal x (`x_positive`) or
// 1 - x; a class-6 row (`class6`) absorbs x's two-literal rows instead.
struct ProbeLiftCandidate {
  int row;
  bool x_positive;
  bool class6;
};

// Deletes the candidates x's packing rows hold, then lifts x into the others in list order.
// `w` gives the implication bits, the column marks (zero on entry and on return) and the
// lifting state, whose counts grow by the entries lifted. Returns 0 nothing changed, 1 rows
// changed or went, 3 out of memory.
int mipprobe_lift_probed_column(MipPresolveContext *ctx, PresolveCounters *counters,
                                const MipPresolveTolerances &tol, int x,
                                const std::vector<ProbeLiftCandidate> &candidates, MipProbeWork *w);

// The order of row codes that may be complemented (r or ~r): by r ascending, r and ~r equal.
// Each argument points to an int.
int mipprobe_compare_literals(const void *a, const void *b);

#endif
