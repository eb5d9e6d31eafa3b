// What the set-up learns of the working model's structure and the search reads as fixed: its
// size at set-up, whether it is nonlinear, the slack room and largest coefficient of every row,
// and the chains of identical columns.
#ifndef MIP_MODEL_STRUCTURE_H
#define MIP_MODEL_STRUCTURE_H

#include <vector>

struct BnbModelStructure {
  int int_count_at_setup = 0;
  int removed_int_count = 0;  // integer columns compacted out of the list
  int nonlinear = 0;
  int row_matrix_nnz = 0;
  std::vector<double>
      slack_upper;  // per row: 1e30 for an inequality or free row, 0 for an equality
  std::vector<double> row_max_coef;   // per row: the largest absolute coefficient
  std::vector<double> row_slack_cap;  // per row: largest slack possible (1e30 unbounded)
  // Identical columns: entries 2j and 2j + 1 hold column j's predecessor and successor in its
  // chain, plus one (0 none); empty when the model has no identical columns.
  std::vector<int> dup_column_links;
};

#endif
