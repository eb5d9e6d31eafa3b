// A row of unit binaries against the set partitioning rows (clique equations: exactly one literal
// is 1) that it nearly contains, found through the touched lists of its clique cover
// (mippresolve/mip_row_clique_cover.h), which must be started but not grouped yet.
//
// A cover row (class 4 or 22: at least one literal is 1) that holds two literals opposite to a
// partitioning row's, or all of its literals, always holds and goes; one that holds one opposite
// literal loses the literals it shares with the row (they are 0 whenever the row needs them);
// one that holds all of its literals but one is marked, and in the apply sweep has them replaced
// by the complement of the missing one (they sum to 1 minus it). Another row of unit binaries
// (class 1) takes the multiple of the partitioning row that cancels most of what they share,
// the missing literal of a row it holds all but one of entering it.
#ifndef PRESOLVE_MIP_PARTITION_ROWS_H
#define PRESOLVE_MIP_PARTITION_ROWS_H

#include <vector>

#include "mippresolve/mip_group_propagation.h"

// The pass's marks of rows to take up again in its apply sweep, and their count.
struct MipDeferredRows {
  std::vector<char> marked;  // per row
  int count = 0;
};

// 0 nothing (or changed through *changed), 1 entries removed, 2 the row was deleted as redundant;
// 0 at once for a row of another class or one that does not read as a cover row.
int mipgub_cover_vs_partition(MipGroupWork *w, const MipCliqueListIndex &index, int apply,
                              MipDeferredRows *deferred, int *changed);

// 0 nothing, 1 changed, 2 changed shape (a literal entered, or the row was left with one entry);
// 0 at once for a row not of class 1.
int mipgub_cardinality_vs_partition(MipGroupWork *w, const MipCliqueListIndex &index, int apply,
                                    int *changed);

#endif
