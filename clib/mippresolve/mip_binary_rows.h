// Tightening of one inequality row over binaries, from the row alone (steps of the GUB list pass,
// mippresolve/mip_gub_list_pass.h, and of the clique pass). Both routines rewrite the row in place in
// both sparse copies and push no record: the row keeps exactly the same binary points. Columns a
// row forces are fixed with their records.
//
// A row a.x <= b (or >= b) is read as alpha.x >= beta with alpha = e a, beta = e b, e = -1 for a
// less-or-equal row and +1 for a greater-or-equal one. Over its live entries, M is the largest
// |a|, g = beta minus the negative alphas (what the row asks above its smallest activity) and
// l = the positive alphas minus beta (its room below the largest activity).
//
// Both leave alone (result 0) an equation, a row with a live column that is not a binary at
// [0, 1], and a row that does not fit their rule.
#ifndef PRESOLVE_MIP_BINARY_ROWS_H
#define PRESOLVE_MIP_BINARY_ROWS_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_clique_fixing.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The tag of the fixings of a row over binaries on the stack's call-site trail.
constexpr int kBinaryRowFixingTag = 420;

// A row with general coefficients (class 2): coefficients above what the row needs come down to
// g (when M > g and g >= 0); else the columns whose coefficient exceeds the room l are fixed at
// the value the row needs and their rows are followed (mippresolve/mip_gub_support.h); else, when
// the largest coefficients equal the room and the k other ones fit into it together, the row
// becomes  small + k big <= k  (complements written into the right-hand side). `fixed` (room for
// every column) receives the fixed columns; `work` (work_length ints, at least the column count)
// is the follow-up's scratch. Returns 0 nothing changed, 1 changed, 3 out of memory, or a final
// result of the follow-up.
int mipgub_tighten_binary_row(MipPresolveContext *ctx, int i, PresolveStack *stack,
                              const MipPresolveTolerances *settings, PresolveCounters *counters,
                              MipFixedColumns *fixed, int *work, int work_length);

// A row whose coefficients are all +-1 but one (classes 23 and 6): the one coefficient L comes
// down to what the unit part allows, g' (g with L's own negative share taken out), when
// |L| > g' >= 0; it is dropped when g' is 0, and the row becomes class 6 (3 or 15 with a single
// unit entry) when g' equals the number of unit entries. Returns 0 or 1.
int mipgub_tighten_big_coefficient(MipPresolveContext *ctx, int i, PresolveStack *stack,
                                   const MipPresolveTolerances *settings,
                                   PresolveCounters *counters);

#endif
