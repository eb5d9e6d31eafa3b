// The work arrays of one branch-and-bound solve, sized at set-up and grown when cut rows arrive
// (bandb_grow_work_arrays). A routine that borrows one leaves it as its contract says: col_mark
// is zero between uses.
#ifndef MIP_WORK_ARRAYS_H
#define MIP_WORK_ARRAYS_H

#include <vector>

struct BnbWorkArrays {
  std::vector<double> work_d;
  std::vector<int> work_i;
  int work_d_len = 0;
  int work_i_len = 0;
  std::vector<int> work_i2;  // 2n + m + k ints: per-column marks of node preprocessing
  std::vector<int> bin_work;
  std::vector<int> col_mark;  // per column scratch, zero between uses
  std::vector<int> row_mark;  // per row scratch, zero between uses (sized by its first user)
  // Per row, filled by bnbround_map_cone_rows (sized on first use): 0, or 1 + the cone member
  // column that absorbs the row's change when its coefficient is positive, ~column otherwise.
  std::vector<int> cone_row_map;
};

#endif
