// The probing pass of the MIP presolve: the integer columns, cheap binaries first, are probed one
// by one (mippresolve/mip_probe_column.h), in up to four sweeps. A side that proves infeasible
// restricts the column to the other side (a general integer's bound then moves in growing
// steps); bounds both sides agree on are kept; columns the probes write as affine functions of
// the probed column are substituted out at the end (mipeli_substitute_columns). Work limits keep
// probing cheap: a per-probe queue limit, general integers switched off after many fruitless
// probes, and the whole pass switched off (MipProbeState::probing_enabled) when probes cost much
// and find nothing. The progress callback and the time limit are asked about once per 100 probes.
//
// After each probe its strengthening steps rewrite rows and coefficients (presolve/mip_probe_
// coefficients.h, mip_probe_rows.h, mip_probe_cliques.h), the set packing rows a probe changed
// are compared (mip_probe_domination.h) and a binary's implications become fixings, forcing rows
// and conflict-graph edges (mip_probe_implications.h).
#ifndef PRESOLVE_MIP_PROBING_H
#define PRESOLVE_MIP_PROBING_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_probe_types.h"
#include "presolve/lp_presolve_context.h"

// Bits of MipProbeRequest::pass_flags.
constexpr int kProbeCoefficientTightening = 0x200;  // tightening_mode applies
constexpr int kProbeNoWorkLimits = 0x400;

struct MipProbeRequest {
  int level = 0;           // probing level: chooses the split of general integers
  int restricted = 0;      // only columns not counted as binaries, with finite integer bounds
  int aggressiveness = 0;  // above 10: pending coefficient tightening makes a column eligible
  int exhaustive = 0;      // every candidate, one sweep, no end-of-sweep reductions
  int row_extension = 0;
  int pass_flags = 0;
  int tightening_mode = 0;
  double time_limit = -1;  // seconds from counters->start; negative: none
};

// What a call found besides its result.
struct MipProbeOutcome {
  int changes = 0;  // 1 a probe changed the matrix, -1 only bounds and fixings, 0 nothing
  int stop = 0;     // 0, 4 the progress callback asked to stop, 5 the time limit
  int probes = 0;   // probes made
};

// Runs the probing pass over the model of `ctx`; `state` carries the per-column records from one
// pass to the next (sized by MipProbeState::reset). Returns 0 nothing changed, 1 the model
// changed, -1 it is infeasible, 3 out of memory, or the final result of a reduction it called
// as that reduction gave it (-2 unbounded stays unbounded). After a stop the result is that of
// the work done; every bound and sum the probes changed is back at the snapshot on every exit.
int mipprobe_probe_integers(MipPresolveContext *ctx, MipProbeState *state,
                            const MipPresolveTolerances *settings, PresolveCounters *counters,
                            const MipProbeRequest &request, MipProbeOutcome *outcome);

// The candidate order: key ascending, ties by integer index. Each argument points to a pair of
// ints (integer index, key).
int mipprobe_compare_candidates(const void *a, const void *b);

// The room per binary the matrix is laid out again with once lifting has used much of the free
// room: more than 500 lifted entries, and more than 10 per candidate visited up to `position`
// (from 0), or past the 51st candidate more than two per candidate besides the largest single
// lift, or more than 2000 in all. One and a half times the largest lift within [5, 30], more in
// models of many more rows than binaries; 0 when no lay-out is due.
int mipprobe_lifting_room_cap(const ProbeLifting &lifting, int position, int rows, int binaries);

// Clears the quiet mark of every live column of the rows flagged touched since the last sweep
// (not deleted, not excluded), then the touched flags.
void mipprobe_refresh_touched_rows(MipPresolveContext *ctx, MipProbeState *state);

#endif
