// The GUB lists of the MIP presolve and, per binary column, the lists that hold it. A GUB list
// is a set of binary literals of which at most one can be 1: every packing row (class 3 or 15)
// gives one list, its unit binary entries (the list is numbered even when it has none), and
// every row of class 6 gives one pair list for each of its unit binary entries, the pair of that
// entry and the row's first other binary entry (none when the row has no such entry). Other
// rows give no list; deleted rows are not skipped (the readers test the row flags).
//
// A unit binary entry: coefficient of magnitude exactly 1 in a column that is integer and has
// bounds exactly 0 and 1. A non-unit binary entry: the same column conditions, another
// magnitude.
//
// The list-to-row map gives, per list, its row for a packing row's list and ~row for a pair
// list (the pair lists of one row are consecutive, in the order of the row's entries). The
// incidence is compressed by column: start has n + 1 entries, column j's lists are
// incidence[start[j]] to incidence[start[j + 1] - 1], ascending. All arrays are the caller's.
#ifndef PRESOLVE_MIP_GUB_LISTS_H
#define PRESOLVE_MIP_GUB_LISTS_H

#include "mipdata/bb_records.h"

// Numbers the lists in row order, writes the map (when `list_row` is given), turns the number of
// lists holding each column into start offsets and writes their total to *total. Returns the
// number of lists.
int mipgub_count_list_incidence(const BbLpData *lp, const BbIpData *ip, int *total, int *list_row,
                                int *start, const double *lower, const double *upper);

// Fills `incidence` (*total entries of the count) from the map of `lists` lists; `start` is the
// same on return as on entry. The bounds must be those of the count.
void mipgub_fill_list_incidence(const BbLpData *lp, const BbIpData *ip, int lists, int *incidence,
                                const int *list_row, int *start, const double *lower,
                                const double *upper);

#endif
