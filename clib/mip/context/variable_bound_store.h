// The variable-bound links that outlive one cut phase: the upper-bound links the root's
// variable-bound detection found first (kept for the whole solve, for the separators and
// heuristics that come after the root), and the implied lower bounds a fixing pass of the driver
// hands to the detection. The cut state owns the record; an empty array is an absent one.
#ifndef MIP_VARIABLE_BOUND_STORE_H
#define MIP_VARIABLE_BOUND_STORE_H

#include <vector>

struct BnbVariableBoundStore {
  // Per column the first literal code (k + 1 column k, n + k + 1 its complement, or z + 1 of a
  // general-integer column with its coefficient in vub_coef_store) of a variable upper bound
  // found at the root; 0 none. An entry once set is never replaced. Links found under a node's
  // bounds hold only in its subtree and never enter it.
  std::vector<int> vub_link_store;
  std::vector<double> vub_coef_store;
  // Per column an implied variable lower bound x >= implied_vlb_coef * literal, with the literal
  // code in implied_vlb_link (0 or less none).
  std::vector<double> implied_vlb_coef;
  std::vector<int> implied_vlb_link;
};

#endif
