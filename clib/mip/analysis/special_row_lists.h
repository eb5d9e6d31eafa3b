// The rows of the branch-and-bound model sorted into three groups by their row class, for the
// special-structure separators and the heuristics' budget: group 1 the rows of an odd binary
// forcing the others (class 6), group 2 the rows of one binary switching a group of columns
// (classes 7, 19, 27, and 20 with a right-hand side of magnitude below 1e-10), group 3 the rows
// of one binary and several other columns (class 8, and the other class 20 rows).
#ifndef MIP_SPECIAL_ROW_LISTS_H
#define MIP_SPECIAL_ROW_LISTS_H

#include <vector>

struct BbLpData;

struct SpecialRowLists {
  int num_group1 = 0, num_group2 = 0, num_group3 = 0;
  // Groups 1 and 2 as pairs (row, an annotation of the separators, 0 at first), then group 3 as
  // plain rows; each group by increasing row. Empty when all three groups are.
  std::vector<int> rows;
  int group2 = 0, group3 = 0;  // positions in rows where groups 2 and 3 begin
};

// Fills `lists` from the row classes of `lp` and the right-hand sides row_rhs (one per row).
// Returns 0, or 2001 with the lists empty when the room cannot be had.
int bnbheu_build_special_row_lists(const BbLpData &lp, const double *row_rhs,
                                   SpecialRowLists *lists);

// Releases the rows; harmless on lists already released.
void bnbheu_free_special_row_lists(SpecialRowLists *lists);

#endif
