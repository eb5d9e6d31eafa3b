// What a solved relaxation's dual information says about the columns, kept for the rest of the
// solve so that fixing, probing and branching can later prove that moving a column off its bound
// cannot beat the incumbent. reduced_cost_data.h writes it; everything else only reads it.
//
// Costs are in the minimising sense (the model's objective times obj_sign): a point of the box
// the data were recorded for that moves column j up from its lower bound has an objective of at
// least root_objective (oriented) plus rc_up_cost[j]; one that moves it down from its upper
// bound at least that plus -rc_down_cost[j]. For a general integer the costs are per unit step.
#ifndef MIP_REDUCED_COST_STATE_H
#define MIP_REDUCED_COST_STATE_H

#include <cstdint>
#include <vector>

struct BnbReducedCostData {
  std::vector<float> rc_up_cost;    // per column, >= 0
  std::vector<float> rc_down_cost;  // per column, <= 0
  // Per row: the sense-oriented dual weight, positive for G rows and negative for L rows, 0 for
  // the others (linear models only).
  std::vector<float> row_dual_weight;
  // Binaries, largest absolute reduced cost first: the first one and any other one cannot both
  // leave their bounds without passing the cutoff. Empty (count 0) unless it holds two or more.
  std::vector<int> rc_clique_list;
  int rc_clique_count = 0;
  // Variable-bound rows (class 12, L or G) of a binary and a continuous column of lower bound 0:
  // the binary's value bounds its partner, so the partner's reduced cost prices the binary too.
  // Reduced-cost fixing at nodes reads them; rc_pair_count rows are listed.
  std::vector<int> rc_pair_rows;
  int rc_pair_count = 0;
  std::vector<double> root_x, root_rc;  // the recorded relaxation's point and reduced costs
  double root_dual_value = 0;           // its objective less the reduced costs' terms at x
  double root_objective = 0;            // its objective, model sense
  // General integer columns (range above 1.5) and the integer bounds that held when their costs
  // were recorded; a later recording measures a column's cost from those bounds.
  std::vector<int> gen_int_columns, gen_int_lower, gen_int_upper;
  int gen_int_count = 0;
  double rounded_root_objective = 0;  // the rounded relaxation point's objective, minimising sense
  double objective_norm = 0;          // Euclidean norm of the dense objective
  int32_t rc_data_valid = 0;          // 1 once a relaxation was recorded
  // With two or more independent blocks: each block's share of the relaxation's bound
  // (minimising sense; see reduced_cost_data.h), whether the relaxation separates the block (no
  // row with a non-zero dual and no cut couples it to a free column outside it: only then does
  // its share bound the block alone), and per column the oriented reduced cost.
  std::vector<double> block_relax_share, block_oriented_rc;
  std::vector<char> block_separate;
  double dual_fixing_cutoff = 1e30;  // the cutoff of the last dual row fixing (dual_row_fixing.h)
  // Scratch of the strengthening passes, sized with the arrays above.
  std::vector<int> row_best, col_epoch;
  std::vector<float> row_gain;
  int epoch = 0;
};

#endif
