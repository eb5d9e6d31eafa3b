// The work on a node between its relaxation solve and its outcome: the relaxation kept in the
// snapshot, the branching candidates in the integer data's fractional list, and the rounding of
// the relaxation point (the heuristics' round_relaxation slot, effort kRoundingEffortNodes) while
// bnbround_wanted holds.
//
// The node cut rounds, the other node heuristics and the fixings that belong here are not built
// yet, so their stages find nothing to do.
#ifndef MIP_NODE_WORK_H
#define MIP_NODE_WORK_H

struct MipBnbContext;

struct NodeWorkResult {
  // ipdata.int_fractional_list holds frac_count fractional columns (the last nslight of them
  // only slightly fractional), then nextra unfixed columns at integral values.
  int frac_count = 0;
  int nslight = 0;
  int nextra = 0;
  int range_one_count = 0;     // unfixed integer columns of range 1
  int fractional_general = 0;  // fractional general-integer columns in more than one row
  int stop = 0;                // the dive ends here
};

// Fills the snapshot from the working model's solution, lists the candidates and rounds the point
// when some are fractional. Returns 0, the error of the snapshot (2001, 2015) or the incumbent
// update's error (2017, 2023).
int bandb_node_work(MipBnbContext *ctx, NodeWorkResult *out);

#endif
