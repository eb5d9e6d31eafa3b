// Appending to a set packing row the literals of another row that the clique row extension
// marked: a literal of row q whose column carries a mark above q's stored length plus a
// threshold conflicts with every literal of packing row p and joins it. The literal of an entry
// (column c, coefficient a) of q, of sign factor s_q (-1 for class 15, else +1), is x_c when
// a * s_q > 0 and 1 - x_c otherwise; in p it gets the coefficient s_p or -s_p, a complement moving
// s_p to the right-hand side.
//
// The entries go into both sparse copies through the checked insertion of
// mippresolve/mip_clique_rows.h: every row and column slot is found before anything is written, so
// the copies never disagree and a refusal leaves the model as it was.
#ifndef PRESOLVE_MIP_PACKING_APPEND_H
#define PRESOLVE_MIP_PACKING_APPEND_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"

// Appends to packing row p the marked literals of row q. `literals` has room for q's stored
// length; `requests`, when given, is one int per column, zero on entry and on return (several
// columns short of a slot then widen the column-wise copy at once). 1 when appended, and also
// when nothing is marked (p stays as it is): *changed is then 1 and, when `marks` is given, the
// marks of q's columns are 0. 0 with nothing changed (no flag, count or mark touched) when the
// room cannot be found or a literal cannot join p (its column removed, not a binary, or in p
// already). Either way the marks of p's removed columns are 0: making room may drop their
// entries from p.
int mipgub_append_row_literals(MipPresolveContext *ctx, int p, int q, int *marks, int *literals,
                               PresolveCounters *counters, int *changed, int threshold,
                               int *requests);

#endif
