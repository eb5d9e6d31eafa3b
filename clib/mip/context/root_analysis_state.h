// What the root structure analysis (root_structure.h) learns of the model as a whole and keeps
// for the solve: the column-class counts, the integer objective's range, the model's kind, the
// lock rows, the semi-continuous thresholds of switched integer columns, the set-packing (GUB)
// rows, the counts of the statistics report, and the conditional lower bounds of single-row
// integer columns.
#ifndef MIP_ROOT_ANALYSIS_STATE_H
#define MIP_ROOT_ANALYSIS_STATE_H

#include <vector>

// The groups of column classes that the analysis counts, in the order of colclass_count.
constexpr int kColClassGroups = 9;

struct BnbRootAnalysis {
  std::vector<short> col_class;  // the column classes (column_classes.h) found at the root
  int colclass_count[kColClassGroups] = {};
  double int_obj_max = 0, int_obj_min = 0;  // largest and smallest |c_j| of integer columns
  int pure_integer = 0;     // every column integer and every row with integral coefficients
  int single_knap_row = 0;  // row + 1 of the only row of class 1 or 28, -1 several, 0 none
  // 1 unknown or mixed; 2 every open column pushed one way by every row it meets and no row but
  // knapsack, set-packing or skipped rows; 3 the same with unit binary rows; 4 as 2 with at most
  // one equality row per column.
  int model_kind = 0;
  std::vector<int> lock_rows;  // rows a one-sided move of a column depends on

  int onoff_count = 0;  // switched columns with a record in branch.implied_lower_list
  int bigm_count = 0;   // big-M binaries (column flag kColStrictIntTol)
  // Per integer position: the least positive value a column switched by a binary takes, 0 none
  // (empty when no column has one).
  std::vector<double> semicont_threshold;
  int gub_count = 0;        // set-packing rows (classes 3 and 15), numbered in branch.row_pack_slot
  int plant_count = 0;      // plant location rows (classes 6 and 26)
  int int_slack_rows = 0;   // rows whose slack takes whole values at every integer point
  int rows_made_equal = 0;  // rows turned into equalities (some optimum keeps them tight)

  // Per binary y, the reverse link of a switching row that turns column x off with y's literal
  // at 0: 2n + 1 + x for the literal y, -(2n + 1 + x) for its complement, 0 none (empty when
  // none). The branching's linked fixings would read it in y's col_partner slot as x >= 1 in the
  // child that turns the literal on; it is kept apart, so the default branching reads nothing new.
  std::vector<int> reverse_links;

  // Conditional lower bounds: column x is at least implied_lb_value[x] while the literal
  // implied_lb_literal[x] - 1 (j for binary j at 1, n + j at 0) holds; empty when none.
  std::vector<double> implied_lb_value;
  std::vector<int> implied_lb_literal;
};

#endif
