// Adding literals to clique rows of the MIP presolve (rows of class 3 or 15, see
// mippresolve/mip_clique_fixing.h): the literal of a column whose every value conflicts with the
// row's literals joins the row, which becomes stronger. Both sparse copies, the right-hand side,
// the row's activity data, the columns' active-row counts and the nonzero counter follow; each
// row's entries stay ascending by column and each column's by row.
//
// A literal is a column j (0 or more) or the complement ~j of column j (1 - x_j). Its entry in
// row r has coefficient orientation(r) * s, s = +1 for x_j and -1 for 1 - x_j; a complement moves
// the constant orientation(r) to the right-hand side.
//
// Both routines change nothing and return 0 when they cannot do the whole job: when either copy
// lacks the free room, when a slot cannot be reserved in a row or in a column (the copies are
// then only rearranged), or when a literal's column is removed, listed twice or already in the
// row. Then the caller leaves the rows as they were.
#ifndef PRESOLVE_MIP_CLIQUE_ROWS_H
#define PRESOLVE_MIP_CLIQUE_ROWS_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"

// Adds the n literals of `literals` (sorted in place by column) to clique row r. `marks`, when
// given, receives -(k + 1) for the column of every live entry k of r afterwards. `work`, when
// given, is one int per column, zero on entry and on return: with it, several literals whose
// columns lack a free slot widen the column-wise copy once, giving every binary column spare
// slots. 1 when the literals were added, 0 when nothing changed.
int mipgub_extend_clique_row(MipPresolveContext *ctx, int r, int *marks, int *literals, int n,
                             PresolveCounters *counters, int *work);

// Rewrites clique row r as the two-literal row of its literal of column `keep` and `literal`
// (coded as above): the literal joins first, then every other live entry of r leaves both copies
// and the counts. 1 when rewritten, 0 with nothing changed (no room, or the literal cannot join,
// or r holds no live entry of `keep`).
int mipgub_rewrite_clique_pair(MipPresolveContext *ctx, PresolveCounters *counters, int r, int keep,
                               int literal);

// Adds the literal of binary column x to each listed clique row: an entry i means x joins row i,
// ~i that 1 - x does (the list is sorted in place). Listed rows that are deleted or no longer
// clique rows are passed over. 1 when done, 0 when nothing changed.
int mipgub_add_column_to_clique_rows(MipPresolveContext *ctx, PresolveCounters *counters, int x,
                                     int count, int *list);

// Writes the entries (cols[k], values[k]) of `count` distinct live columns that row i does not
// hold yet into row i of both copies, each copy kept in order; the row's activity data are
// recomputed. The slots are reserved first: 1 when written, 0 with nothing changed (the copies
// may be rearranged) when a slot could not be found or a column is removed or already in row i.
int mipgub_insert_row_entries(MipPresolveContext *ctx, PresolveCounters *counters, int i, int count,
                              const int *cols, const double *values);

#endif
