// The bounds a node starts from and the changes that make the current node: the global bounds
// and right-hand sides taken at set-up, the per-column node bounds of real-bound changes and the
// integer bound changes the working model has not been told of yet. The node changes own it.
#ifndef MIP_NODE_STATE_H
#define MIP_NODE_STATE_H

#include <cstdint>
#include <vector>

// Bits of BnbNodeState::pend_flags.
constexpr uint8_t kPendLower = 0x1;
constexpr uint8_t kPendUpper = 0x2;

struct BnbNodeState {
  // Global bounds (the working model's bounds before any node change), right-hand sides at
  // set-up, and optional per-column node bounds of the real-bound changes (empty: none).
  std::vector<double> col_lower, col_upper, row_rhs;
  std::vector<double> node_col_lower, node_col_upper;
  int fixed_count = 0;  // integer columns whose integer bounds are equal

  // Integer bound changes the working model has not been told of yet.
  std::vector<int> pend_lower_cols, pend_upper_cols;
  std::vector<uint8_t> pend_flags;  // per integer index

  int node_cut_depth = 0;    // node depth of the last node cut pass, 0 before one
  int branch_row_count = 0;  // rows added by constraint branching
  int node_local_rows = 0;   // nonzero while node changes alter row coefficients
};

#endif
