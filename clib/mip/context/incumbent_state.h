// The incumbent of one branch-and-bound solve and the cutoff it gives: its point and objective
// in both senses, the user's cutoff objective, when it was found, and the model's MIP callback
// that hears of every new one. The incumbent acceptance owns it.
//
// Senses: incumbent_obj (the cutoff) is in the internal minimising sense (objective times
// lpdata.obj_sign); incumbent_user_obj is in the model's own sense.
#ifndef MIP_INCUMBENT_STATE_H
#define MIP_INCUMBENT_STATE_H

#include <vector>

#include "zunka.h"

struct BnbIncumbentState {
  double incumbent_obj = 1e30;  // the cutoff
  double incumbent_user_obj = 1e30;
  std::vector<double> incumbent_x;
  int usecutoffobj = 0;
  double cutoffobj = 1e30;
  double preprocess_start_cutoff = 1e30;

  int lp_at_incumbent = 0;                   // lp_count when the last incumbent was found
  int heap_at_incumbent = 0;                 // nodes in the heaps then
  PackedTimeStamp incumbent_time = {};       // elapsed time when the incumbent was found
  PackedTimeStamp last_incumbent_time = {};  // clock reading when the last incumbent arrived
  int new_incumbent_pending = 0;  // incumbents the open nodes were not pruned against yet
  int incumbent_change_sum = 0;   // integer distance between successive incumbents

  void (*mip_callback)() = nullptr;  // the model's MIP callback, cast back by the caller
  void *mip_callback_data = nullptr;
};

// Where a point came from: its code is published as the MIP solution's location word. A code
// of 100 or more (or below -100) carries an offset that skips the independent-block check.
constexpr int kFoundInTree = 1;
constexpr int kFoundAtRoot = 5;
constexpr int kFoundBySubMip = 7;

#endif
