// The implication closure of node preprocessing. The search keeps no conflict graph of its own,
// so a pass builds the least one it needs from the rows the node holds: a row side (the row as
// "<=", or as ">=" negated; an equation gives both) whose free members are binaries, every one of
// which raises the side's activity by at least 1 when it takes its "on" value (1 for a positive
// coefficient on the side, 0 for a negative one), and whose minimal activity leaves room for at
// most one of them, is a clique of literals: when one member is on, every other member sits at
// its off value. Set rows, implication rows (x - y <= 0) and covering equations are such sides
// at every node; a unit row becomes one once fixings leave it room for a single member.
//
// The graph keeps no edges: it marks the clique sides of the rows and the columns that were
// free binaries when it was built, and the walk reads the members from the row-wise matrix. The
// cliques are measured at the bounds of the node the pass works at, and the node's subtree (and
// every trial of the pass) only narrows them, so what the walk fixes holds at every point of the
// node's box with the starting literal on. A member that was fixed when the graph was built is a
// constant of its row, not a literal of the clique, and the walk leaves it alone.
//
// bandb_collect_implications follows the graph from a fixed binary: every member of a clique side
// that the fixing turns on goes to its off value in the integer arrays (the activity sums told),
// and the walk goes on from each column it fixed. The caller undoes the fixings with the rest of a
// trial, or keeps them where the fixing that started the walk is kept.
#ifndef MIP_PROBE_CLOSURE_H
#define MIP_PROBE_CLOSURE_H

#include <vector>

#include "mip/context/set_row_graph.h"

struct MipBnbContext;

// Sizes the graph's arrays: 0, or 2001 when memory runs out.
int bandb_size_set_row_graph(const MipBnbContext *ctx, SetRowGraph *g);

// Builds the graph at the context's integer bounds, with lower / upper (per column) the bounds
// of the continuous columns. Returns the number of clique sides.
int bandb_build_set_row_graph(const MipBnbContext *ctx, const double *lower, const double *upper,
                              SetRowGraph *g);

// The walk from integer column `column`, fixed at 0 or 1 in the integer arrays. `list` needs room
// for every column; it receives `column` first and then every column the walk fixed, in the order
// fixed. *count receives the number fixed, or -1 when the walk meets a member already on in a
// clique side it turned on (the fixing of `column` admits no point then; the fixings made so far
// stay for the caller to undo). Nothing happens for a column that is not fixed. Returns 0.
int bandb_collect_implications(MipBnbContext *ctx, const SetRowGraph &g, int column, int *list,
                               int *count);

// Whether the literal "column at value" (0 or 1) shares a clique side, as the member that side
// turns on, with another member j for which marks[j] is non-zero.
bool bandb_literal_meets_marked(const MipBnbContext *ctx, const SetRowGraph &g, int column,
                                int value, const int *marks);

// Sets integer position p to [lo, up] in the integer arrays, the activity sums told.
void bandb_set_int_bounds(MipBnbContext *ctx, int p, int lo, int up);

#endif
