// The probing stage of the MIP presolve's rounds: how many probing calls one visit makes and at
// which probing level. The first call probes at the visit's level; when it finds nothing, a
// second call one level up covers the model once more, eager for the coefficient tightening
// earlier probes left pending (over every column when every integer is binary, and then only
// with the effort, else over the general integers); when that finds nothing too and general
// integers of wider ranges are left, a third call probes them at the next level. The level only
// grows over a presolve, so later visits split general integers differently and cost one call
// each once the follow-ups are spent.
#ifndef PRESOLVE_MIP_PROBING_PASS_H
#define PRESOLVE_MIP_PROBING_PASS_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_probe_types.h"
#include "presolve/lp_presolve_context.h"

// What the probing stage keeps from one visit to the next over a presolve.
struct MipProbingSlots {
  int level = 0;  // the level of a visit's first call; one above the last level used
  // What the last visit's calls did: 1 a probe changed the matrix (coefficients tightened), -1
  // only bounds and fixings, 0 nothing.
  int outcome = 0;
};

struct MipProbingPassArgs {
  // The aggressiveness of a first call above level 0 (0 or 1); the follow-ups take 10 more, which
  // makes the columns with a pending coefficient tightening eligible when it is 1.
  int effort = 0;
  int pass_flags = 0;  // MipProbeRequest::pass_flags (the pass mask's 0x200 and 0x400 bits)
  int row_extension = 0;
  // The probing mode, passed on as the tightening mode; 1 also lets a visit at level 2 or more
  // make the third call.
  int mode = 0;
  double time_limit = -1;
};

// One visit of the probing stage (`state` as mipprobe_probe_integers takes it). Returns 0 nothing
// found, 1 the model changed (a changed matrix alone counts), 3 out of memory, a negative value for
// an infeasible (or unbounded) model, 4 a stop asked by the progress callback, 5 the time limit.
// The level slot advances on every visit, also when it finds nothing.
int mipprobe_probing_pass(MipPresolveContext *ctx, MipProbeState *state,
                          const MipPresolveTolerances *settings, PresolveCounters *counters,
                          const MipProbingPassArgs &args, MipProbingSlots *slots);

#endif
