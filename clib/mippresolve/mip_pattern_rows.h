// Class rules for a group of rows of one pattern (the duplicate-row pass, presolve/
// mip_duplicate_rows.h, forms the groups): rules that combine two rows of different kinds, read
// from the row classes and checked against the rows themselves.
// - A set row (every entry +-1 over binaries: at most e of its literals are 1) against a
//   knapsack row over the same binaries read in the same literals (sum w l <= I, >= I or = I):
//   the knapsack row is redundant when the e largest weights fit; the set row is redundant when
//   the knapsack row allows no more literals than e (against sum w l <= I, in a problem of at
//   least twice as many integers as literals, it becomes "at most o literals of the extended
//   cover" instead, where the o + 1 largest weights exceed I and o >= 2); it becomes an equation
//   when the knapsack row needs e literals; literals that cannot reach I with any e - 1 others are
//   fixed at 0; when an inequality knapsack row needs c < e literals, the set row asks for a slack
//   that holds its count within [c, e]; a knapsack row l_1 + ... + l_e + w l_0 >= I over the set
//   row's e + 1 literals asks for a slack that holds its sum within [I, e - 1 + w] in place of
//   the set row, which that range implies.
// - A variable-bound row Q whose binary y at one value v0 holds its other columns (all bounded
//   below by 0, entries of one direction) at 0: a row of the group that x = 0 meets at v0 and
//   that is redundant at 1 - v0 goes; a row that holds the columns at 0 itself at v0, once its
//   coefficient of y is set so, makes Q redundant where Q leaves them free at 1 - v0.
// - Two inequalities of one binary y and one column x that bound x from the same side merge
//   into one row that takes the tighter bound at y = 0 and at y = 1.
// Rows carry no postsolve records (the kept rows hold every point the deleted one did); fixed
// columns do.
#ifndef PRESOLVE_MIP_PATTERN_ROWS_H
#define PRESOLVE_MIP_PATTERN_ROWS_H

#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"

// A bounded slack for an inequality row, appended by the duplicate-row pass after its groups: the
// row becomes an equation whose slack lies in [0, upper], and `partner` (when not -1) goes. The
// sense and right-hand sides are those the rule read, so that a row changed since is left.
struct MipRowSlackRequest {
  int row;
  int partner;
  int sense;
  double rhs;
  double partner_rhs;
  double upper;
};

// The rules over the group `members` (live rows of one pattern); tail[i] is the number of
// entries of single-row columns row i holds, rows with such entries take part only as the
// family census. Rows the rules delete or rewrite leave `members`, and every member does when a
// column was fixed (the group's rows no longer read as their pattern copy). Returns 0 nothing
// changed, 1 something changed, 3 out of memory. The slacks a rule asks for are added to `slacks`.
int mipdup_row_group_rules(MipPresolveContext *ctx, const MipPresolveTolerances &tol,
                           PresolveCounters *counters, const std::vector<int> &tail,
                           std::vector<int> *members, std::vector<MipRowSlackRequest> *slacks);

#endif
