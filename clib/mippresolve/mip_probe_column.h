// The probe of one integer column j of the MIP presolve's model (the probing driver,
// mippresolve/mip_probing.h, chooses the columns and acts on the results). Each side of the split
// is imposed on j in turn, the up side x_j >= up first, then the down side x_j <= down, and its
// consequences are propagated through the rows' activity sums (mippresolve/mip_probe_steps.h); then
// every bound goes back to the snapshot. What both sides agree on is kept: a bound a column takes
// on both sides (the weaker one) is applied for good, a column that is fixed on both sides is
// removed, a column fixed at different values while j is two-valued is an affine function of j
// (a ProbeEquation for the driver's substitution, or a 0/1 column of its own), and the binaries a
// binary j fixes on one side are implications for the driver.
//
// Every bound, integer bound and activity sum the sides change is put back on every exit, also
// when a removal fails; the snapshot holds the bounds tightened for good.
#ifndef PRESOLVE_MIP_PROBE_COLUMN_H
#define PRESOLVE_MIP_PROBE_COLUMN_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_probe_types.h"
#include "presolve/lp_presolve_context.h"

// Results of a probe besides 0 (nothing the driver must act on), 1 (bounds tightened for good),
// 2 (as 1, and a strengthening step asks for more) and 3 (out of memory).
constexpr int kProbeDownInfeasible = -1;  // x_j >= up holds
constexpr int kProbeUpInfeasible = -2;    // x_j <= down holds
constexpr int kProbeBothInfeasible = -3;

// What the driver hands each probe.
struct MipProbeCall {
  int j = -1;
  int lo = 0, hi = 0;    // j's integer bounds at the call
  int up = 1, down = 0;  // the up side's lower bound and the down side's upper bound
  int aggressiveness = 0;
  int exhaustive = 0;
  int pass_flags = 0;  // 0x400: no early stop of the iterations
  int tightening_mode = 0;
  int level = 0;          // probing level: non-zero raises the iterations' move threshold
  int probe_limit = 100;  // the row-queue limit of a side
  int reserve_cap = 100;  // the new entries a column may take per probe
};

// Probes column j. The snapshot arrays of `work` hold every column's bounds outside the probe
// (and receive the bounds tightened for good); the columns the probe removed are left in
// work->saved_cols[0 .. work->saved_count). *matrix_changed is set when a strengthening step
// changed a coefficient. Returns a result above or 3.
int mipprobe_probe_column(MipPresolveContext *ctx, MipProbeState *state,
                          const MipPresolveTolerances &tol, PresolveCounters *counters,
                          const MipProbeCall &call, MipProbeWork *work, int *matrix_changed);

#endif
