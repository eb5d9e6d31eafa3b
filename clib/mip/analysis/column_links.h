// The links between 0-1 columns and the columns they switch, in the two forms the reduced-cost
// fixing of a subtree reads:
//  - bin_links: a binary y and a column x with x = 0 while y = 0 and x >= w y (both rows of a
//    variable-bound pair of the root, structure_passes.h). Moving y off its value moves x by at
//    least w, so the reduced cost of x, times w, prices y's step too; an integer x of lower
//    bound 0 takes 0 or at least ceil(w), a level like a semicontinuous one.
//  - the switching literals of a column (sc_link_a, sc_link_b): the primary and the secondary
//    literal of the root's bound links (bound_links.h, ctx->branch.col_partner) read as codes:
//    k in 1 .. n names column k - 1, which switches the column off at 0; k in n + 1 .. 2n names
//    column k - 1 - n, which switches it off at 1; 0 none. The column can leave 0 only while
//    both literals are on.
#ifndef MIP_COLUMN_LINKS_H
#define MIP_COLUMN_LINKS_H

#include "mip/context/column_link_state.h"

struct MipBnbContext;
struct VbPairList;

// Keeps the pairs of the list that have both rows as ctx->links. Returns 0, or 2001 when memory
// runs out (the records are then empty).
int bandb_keep_bin_links(MipBnbContext *ctx, const VbPairList &pairs);

// The first link record of column j (as binary or as switched column), null when none.
const BinLink *bandb_bin_link(const MipBnbContext *ctx, int j);

// The level an integer column j (position p) at integer lower bound 0 takes when it leaves 0 by
// its link record (the least integer at or above its weight, less 1e-5), 0 when none above 1.
int bandb_link_level(const MipBnbContext *ctx, int p, int j);

// The first and the second switching literal code of column j (see above); 0 none.
int bandb_sc_link_a(const MipBnbContext *ctx, int j);
int bandb_sc_link_b(const MipBnbContext *ctx, int j);

#endif
