// The GUB list pass of the MIP presolve (logged "sgs"): reductions on set packing ("GUB") rows
// over binaries and on the binaries around them. One call runs, in this order:
// 1. dominated literals of GUB rows (mippresolve/mip_gub_dual_fixing.h);
// 2. tightening of the rows over binaries: class 23 rows once by their odd coefficient, class 2
//    rows by the general rule while it changes them (mippresolve/mip_binary_rows.h);
// 3. the dual fixing rounds, with the implications between GUB rows and the binaries in two rows;
// 4. while the state allows it, the merge of pair rows (GUB rows of two literals) into cliques,
//    after which the centre columns, lightest GUB rows first, go through the GUB implication
//    sub-step (mippresolve/mip_gub_strengthening.h);
// 5. when step 4 met fewer than three pair rows and the state allows it, the same sub-step over
//    the columns of the short GUB rows (2 to 10 literals, at least ten such rows), and then over
//    the binaries of more than 50 rows that lie in more than 24 GUB rows of more than three
//    literals, each walk under a work limit of ten times the nonzeros.
//
// Pair rows: two rows over the same two columns are compared first (a duplicate goes, keeping an
// equation; a literal that one row forbids with x's literal and the other with its complement is
// fixed; complementary rows make one row an equation). Then, from the columns whose pair-row
// literals all have one sign, by ascending number of pair rows, each centre literal and a greedy
// clique of its neighbours that the pair rows join pairwise become one clique row: a pair row of
// the centre takes the other members' literals (both sparse copies, its slots reserved, nothing
// written when a slot cannot be found) and the other pair rows inside the clique go. A clique
// that holds an equation pair row fixes every member outside it to 0 instead (two equations with
// a literal in common fix that literal at 1, two disjoint ones prove the model infeasible). A
// centre that gives no more cliques is not tried again in later calls, and a call that finds no
// clique ends the step for the presolve.
//
// The pass works on the row classes of the last refresh (mippresolve/gub_refresh.h, which its caller runs
// first when the matrices changed). Every column removal pushes its record; rows it rewrites or
// deletes keep the binary points of the model or, for the dual fixings, an optimum.
#ifndef PRESOLVE_MIP_GUB_LIST_PASS_H
#define PRESOLVE_MIP_GUB_LIST_PASS_H

#include <cstdint>
#include <vector>

#include "core/timestamp.h"
#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The level bit the pass needs besides the clique bit. It is off by default: on the public
// MIPLIB files its reductions left the optima as they were but made the searches of bell5,
// harp2 and mod011 take more simplex iterations for the same nodes.
constexpr int kMipLevelGubList = 0x4000;

// The tag of the pair-row fixings on the stack's call-site trail.
constexpr int kPairRowFixingTag = 425;
constexpr int kPairCliqueFixingTag = 4255;

// What the pass keeps from one call to the next, for the whole presolve.
struct MipGubListState {
  int pair_merge_enabled = 1;  // step 4 runs while set
  int gub_implication_edges =
      1;  // the implications add conflict edges while set; each call clears it
  std::vector<uint8_t> centre_tried;  // per column: tried as a centre without a clique
  // Step 5 runs while this is 1; its start sets 0, and a change it made -1, which the next call
  // turns back to 1 (a step that found nothing is not run again).
  int extension_state = 1;
  int no_average_stop = 0;  // the sub-step's average-work stop is lifted (level bit 0x400)
};

// The pass. `time_limit` (seconds, negative none) is handed to the progress call, made every 200
// centres of step 4 (a stop ends the pass with 4, the time limit ends step 4). Returns 0 nothing
// changed, 1 something changed, -1 infeasible, 3 out of memory, 4 stopped.
int mipgub_gub_list_pass(MipPresolveContext *ctx, PresolveStack *stack,
                         const MipPresolveTolerances *settings, PresolveCounters *counters,
                         MipGubListState *state, double time_limit);

#endif
