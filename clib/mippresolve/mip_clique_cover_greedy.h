// The greedy covering of a GUB row by its neighbouring GUB rows, the middle stage of the clique
// row extension of the clique pass (after the neighbour census and the clique pair reductions,
// before the finales that extend the row by what all its cover rows share).
//
// A GUB row (class 3, or 15 for its complements) says that at most one of its literals is 1;
// its sign factor is +1 for class 3 and -1 for class 15, and an entry (column j, coefficient a)
// of a row of sign s stands for x_j when a * s > 0 and for 1 - x_j otherwise. The covering picks,
// one cover step at a time, the neighbour that holds the most still uncovered literals of the row
// with the same sign, marks them covered and lowers the share counts of the other neighbours.
// The first cover row that is a real row becomes the partner: its literals outside the row are
// the candidates for extending the row, and a candidate survives while every further cover row
// holds it with the same sign. On the way a cover row that holds one literal of the row and the
// opposite of another proves the first one 0, and a cover inequality whose literals all lie in
// the row is redundant and goes.
//
// Neighbours are CliqueIndex slots (index mode: entries[slot] is a row, ~row' for a two-literal
// clique of the class-6 row row', or a dead marker below -nrows) or rows of the column-wise copy
// (matrix mode). A cover row is read again as it stands before a step uses it: a row that no
// longer reads as a packing row (mippresolve/mip_gub_rows.h), or a two-literal clique whose literals
// do not conflict in their class-6 row, covers nothing.
#ifndef PRESOLVE_MIP_CLIQUE_COVER_GREEDY_H
#define PRESOLVE_MIP_CLIQUE_COVER_GREEDY_H

#include "mippresolve/mip_clique_extension_state.h"

// Runs the greedy covering on the state the census left (lit_mark, share_count, the touched
// list; no covered literal yet). kCliqueCoverFinales when at least one cover step was made and
// the finales take over: lit_mark holds the step numbers of the covered literals, entry_info
// their covering signs, cover_rows the cover rows, col_scratch is clear again, share_count and
// lit_mark are left for the finales to clear. Otherwise the extension's result, with every mark
// cleared: the fixed flag when nothing was covered, 1 when a contained cover row went or fixings
// were listed in deferred mode, 3 when the stack cannot grow (marks left), -1 infeasible, or a
// row deletion's code outside 0..2.
int mipgub_cover_clique_row(CliqueExtensionState *st);

#endif
