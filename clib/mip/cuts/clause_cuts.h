// Clause cuts: rows that say that at least one of three binary literals holds, one of the three on
// a column that occurs in no other row. Around a literal shared by several such clauses the
// separator gathers a family of literals that pairwise meet in a clause; at a point where few of
// them hold, the singleton literals of their clauses must make up for every pair that is off,
// which no single clause says. The cuts carry the tag "GLB" and sense >=.
//
// Literals: in a row read with factor o, an entry of coefficient a is the literal x when o a > 0
// and 1 - x when o a < 0; the separator reads a clause with o = -(sense sign), so that it reads
// l1 + l2 + l3 >= 1.
#ifndef MIP_CLAUSE_CUTS_H
#define MIP_CLAUSE_CUTS_H

struct MipBnbContext;
struct MipView;
struct SeparationWorkspace;
struct SeparatorCall;

// One pass over the clauses of the context's BbLpData at the point x within the workspace's
// bounds, with the workspace's residual right-hand sides; the rows of a cut get their used mark
// in the workspace and its col_scratch serves as position map (zero on entry and on return).
// Each cut goes to the add-cut routine with `room`, the context's zero_tol and the cut counter;
// coefs and cols need room for n entries. `marks` holds at least 2n + 2m ints and `lists` at
// least m + 2n (n columns, m rows); with less the call returns 0 at once. Returns the number of
// cuts added; a cut the add-cut routine does not store ends the call.
int cutgen_clause_cuts(MipBnbContext *ctx, SeparationWorkspace *ws, int *cut_count, int room,
                       double min_violation, double *coefs, int *cols, const double *x, int *marks,
                       int marks_capacity, int *lists, int lists_capacity);

// The clause cuts as a member of the separator family (separator_family.h), with the pass's
// room, tolerance and the scratch's clique and clause arrays; counted as GUB cuts. Returns 0.
int cutgen_clause_run(const MipView &view, SeparatorCall &call);

#endif
