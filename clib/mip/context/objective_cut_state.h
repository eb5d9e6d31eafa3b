// What the objective cut generators remember during one solve: the remembered objective cut's
// bound, the objective's two coefficient magnitudes with what they allow, and the inputs of the
// last lattice call. Their pool positions are BnbCutState::remembered_cuts (slots 0 to 5). All
// zero at the start of a solve; the objective cut generators own it.
#ifndef MIP_OBJECTIVE_CUT_STATE_H
#define MIP_OBJECTIVE_CUT_STATE_H

struct BnbObjectiveCuts {
  int remembered = 0;    // 1 while an objective cut is remembered
  double cut_bound = 0;  // its right-hand side plus the objective constant (minimising sense)
  int analysed = 0;      // 1 once the objective's magnitudes were looked at
  int integral = 0;      // every objective coefficient above zero_tol lies on an integer column
  int bounded = 0;       // integral, and every such column bounded on its improving side
  double coef_a = 0;     // the two distinct magnitudes H and I; 0 when there are not two
  double coef_b = 0;
  // The least objective over the bounds of the last lattice call: a node's value, kept apart
  // from any value of the start of the solve.
  double node_floor = 0;
  int lattice_tried = 0;  // 1 once the lattice generator passed its entry tests
  double lattice_last_bound = 0, lattice_last_cutoff = 0;
  // 1 for a solve whose feasible points other than the best must survive (further solutions
  // wanted): the objective and cardinality cuts, which cut off points no better than a known
  // bound or cutoff, stay off.
  int optimality_cuts_off = 0;
};

#endif
