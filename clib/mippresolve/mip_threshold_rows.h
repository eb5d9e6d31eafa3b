// Threshold rows of one binary over a common expression, in the "sob" pass of the MIP presolve
// (mippresolve/mip_binary_expression_rows.h). Written in its less-or-equal form a threshold row
// reads tau x literal <= E, the literal being its binary y or 1 - y and E the group's common
// expression scaled so that its first coefficient is 1 (every coefficient of E positive):
// the literal on needs E at least tau, and off it leaves E at least 0. A row over the group's
// binaries (a covering row) that cannot hold with fewer than u of those literals on forces E
// to at least the u-th smallest threshold among them, whatever point the model takes:
// - with room for one more column, a continuous column z of that lower bound (or E's own lower
//   bound over the columns' bounds, when larger) takes E's place: the row of the smallest
//   threshold becomes the definition z = E (its binary leaves it), the threshold rows that z's
//   bound implies go, and every other becomes the two-term row z >= w + (tau - w) x literal, w
//   being z's lower bound. z is an appended column the postsolve drops: the kept columns satisfy
//   every original row, as E equals z;
// - without room, the threshold rows of the covering row's literals below the u-th go: any u of
//   them on include one at or after the u-th, whose kept row still forces E that far.
#ifndef PRESOLVE_MIP_THRESHOLD_ROWS_H
#define PRESOLVE_MIP_THRESHOLD_ROWS_H

#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"

// A row of exactly one binary (its coefficient h) beside two or more other live columns, none of
// them binary: its common expression, in the row's stored order.
struct OneBinaryRow {
  int row;
  int binary;
  double h;
  std::vector<int> cols;
  std::vector<double> vals;
};

// Whether p's expression is a multiple f of q's (same columns in the same order, each coefficient
// f times q's within a tolerance relative to p's largest); f is set when it is.
bool mipdup_expression_multiple(const OneBinaryRow &p, const OneBinaryRow &q, double *f);

// The threshold step over the `members` (indices into `rows`, the group's first member its
// reference) of one group of rows whose expressions share their columns. *records receives the
// number of the group's threshold rows. Returns 0 nothing changed, 1 rows deleted (and perhaps a
// column appended), kPassNoMemory when a copy could not be rebuilt or the value room not be made.
int mipdup_threshold_rows(MipPresolveContext *ctx, const MipPresolveTolerances *settings,
                          PresolveCounters *counters, const std::vector<OneBinaryRow> &rows,
                          const std::vector<int> &members, int *records);

#endif
