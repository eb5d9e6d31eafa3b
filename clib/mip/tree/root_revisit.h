// The root revisit of the tree search: once the tree has grown large and the gap stays open, the
// search goes back to the root and gives the fixing heuristic driver another run there (the
// tree's call of the root cut rounds, at a raised heuristic level), then returns to its node.
// The neighbourhoods around a later incumbent and the relaxation of the root are what a search
// stuck on one incumbent lacks; the thresholds on open nodes, relaxations and seconds ration
// the revisits so that a tree that closes on its own never pays for one.
#ifndef MIP_ROOT_REVISIT_H
#define MIP_ROOT_REVISIT_H

#include "core/timestamp.h"

struct MipBnbContext;

// The revisits of one tree search so far.
struct RootRevisitState {
  int count = 0;    // 1 for each revisit that changed something, 2 for one that did not
  int last_lp = 0;  // relaxations solved at the last revisit
  PackedTimeStamp last_time = {};  // the clock at the last revisit (the search's start at first)
};

// What the decision reads, in the units of its rules.
struct RootRevisitInputs {
  int open = 0;             // active nodes
  int lp = 0;               // relaxations solved
  int count = 0;            // RootRevisitState::count
  int last_lp = 0;          // RootRevisitState::last_lp
  int ref_lp = 0;           // relaxations solved at the last bound progress
  int ref_open = 0;         // active nodes then
  int lp_at_incumbent = 0;  // relaxations solved when the last incumbent came
  double gap = 0;           // |a - best bound| / (|a| + 1) against the cutoff a
  int has_incumbent = 0;
  int use_cutoff_obj = 0;
  int heu_level = 0;
  int is_submip = 0, submip_mode = 0;
  int seconds = 0;            // whole seconds since RootRevisitState::last_time
  int root_centiseconds = 0;  // the root relaxation's solve time in hundredths of a second
  double time_limit = -1;     // the search's time limit in seconds, -1 none
  int no_current_node = 0;    // the search holds no current node
};

// Whether the revisit runs now; *long_wait is set to 1 when it runs after a long wait on few
// relaxations (it raises the heuristic level by one more).
bool bandb_root_revisit_wanted(const RootRevisitInputs &in, int *long_wait);

// The gap the decision reads, from the cutoff one objective step below the incumbent.
double bandb_root_revisit_gap(const MipBnbContext *ctx);

// Runs one revisit from the current node: to the root, the heuristic driver at the raised level,
// back to the node, and the open nodes pruned against a new incumbent. Updates *state. Returns 0
// or an error (2023 on an interrupt, with the end reason set).
int bandb_root_revisit(MipBnbContext *ctx, RootRevisitState *state, int long_wait);

#endif
