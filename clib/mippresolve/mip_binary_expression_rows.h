// The rows of one binary and a common expression, in the "sob" pass of the MIP presolve (level
// bit 0x4000000, off by default). A candidate row holds exactly one binary and at least two
// other columns, none of them binary; its other terms are its common expression. Rows whose
// expressions are multiples of one another (same columns, each coefficient the same multiple
// relative to the row's largest) are compared in pairs, each read in its less-or-equal form as
// a bound on the expression at either value of its binary:
// - of two rows that bound the expression from the same side, one whose bound is at least the
//   other's at every value pair of both binaries is redundant and deleted (an inequality only);
//   a packing row over both binaries (literals summing to at most 1, or an equation read both
//   ways) takes the pair of both its literals on out of the comparison;
// - two rows that bound it from opposite sides exclude the values of their binaries at which
//   the bounds cross: each such pair of values becomes a conflict-graph edge, when the context
//   has a graph and neither binary is excluded at one value whatever the other does.
// Before the pairs, a group's threshold rows go to the threshold step
// (mippresolve/mip_threshold_rows.h), which may append a column for the expression; a group that
// step changed is not compared in pairs, nor one of threshold rows alone.
// Rows carry no postsolve records: the kept rows hold every point the deleted ones did.
#ifndef PRESOLVE_MIP_BINARY_EXPRESSION_ROWS_H
#define PRESOLVE_MIP_BINARY_EXPRESSION_ROWS_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"

constexpr int kMipLevelOneBinaryRows = 0x4000000;

// The pass over every live candidate row. `settings` null: the defaults. Returns 0 nothing
// changed, 1 rows were deleted or rewritten or edges added, kPassNoMemory when a copy could not
// be rebuilt.
int mipdup_pass_one_binary_rows(MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                                PresolveCounters *counters);

#endif
