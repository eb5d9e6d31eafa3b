// Coefficient strengthening by implication after a side of a probe of a 0/1 column k. A set
// packing row holding k's false literal (1 - x_k on the up side, x_k on the down side) and the
// literal L_w of a column w says that L_w = 1 forces k to the side's value. Take a row r in which
// L_w uses up room and which the side leaves tight, and let s be the slack r has under the side's
// bounds with L_w = 0. Moving s from w's coefficient onto k's (with the right-hand side moved so
// that the row is unchanged where L_w = 1) keeps every point: off the side L_w = 0 and the row
// reads as before with L_w = 0; on the side with L_w = 0 the row asks for the slack the side's
// bounds give anyway. So on the up side, with L_w = x_w, 2 x_w + y <= 2 becomes
// x_w + y + x_k <= 2.
#ifndef PRESOLVE_MIP_PROBE_CLIQUE_STRENGTHENING_H
#define PRESOLVE_MIP_PROBE_CLIQUE_STRENGTHENING_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_probe_implication_rows.h"
#include "mippresolve/mip_probe_types.h"
#include "presolve/lp_presolve_context.h"

// What one strengthening works on: the probe side of k with its bounds in place, and where it
// reports.
struct ProbeImplicationShift {
  MipPresolveContext *ctx;
  MipProbeState *state;
  const MipPresolveTolerances &tol;
  PresolveCounters *counters;
  const ProbeSideRows &side;
  int *request_flags;  // gains kProbeWantsRowPass and kProbeWantsSingletons
  int *entries_moved;  // set when an entry left a row or k joined one
};

// Strengthens the rows of free column w through its literal (complemented: 1 - x_w) that stands
// in set packing row skip_row beside k's false literal. With tightening mode 0 nothing changes:
// the first row that would change sets kProbeTightenLater on k. Returns 0 nothing, 1 some
// coefficient changed, 2 k joined a row (storage may have moved).
int mipprobe_strengthen_by_implication(const ProbeImplicationShift &shift, int w, int skip_row,
                                       bool complemented);

#endif
