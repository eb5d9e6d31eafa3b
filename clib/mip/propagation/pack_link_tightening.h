// Bounds from rows whose one side is made of switched columns of one set-packing row. Read a
// row of kRowFlowStructure as sum a (x - l) >= b (a <= row negated, an equality both ways, b the
// right-hand side less the terms at the lower bounds l). When every open column with a > 0 sits
// at lower bound 0 and is switched off by a pure on/off literal (ctx->branch.col_partner), and
// all those literals lie in one set-packing row, at most one literal is on: the positive side
// reaches at most o, the largest sum of a u over the columns of one literal (at least 0). With
// every column of the other side bounded below, each of them, a < 0, then holds
// a (x - l) >= b - o, so x <= l + (o - b) / |a| (an integer column rounded down to a whole
// value, a bound below l left alone). Rows with fewer than two literals are left: the plain
// activity bound is as strong there.
#ifndef MIP_PACK_LINK_TIGHTENING_H
#define MIP_PACK_LINK_TIGHTENING_H

struct MipBnbContext;

// One pass over the marked rows on the working bounds lower and upper (an integer column's
// integer bounds and the row data change with them; the working model does not). Returns 1 when
// an upper bound was lowered, else 0 (also without set-packing marks or links).
int bandb_pack_link_tightening(MipBnbContext *ctx, double *lower, double *upper);

#endif
