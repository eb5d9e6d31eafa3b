// Implication rows from the rows a probe side makes redundant. When the probed column k has a
// range of one, a row that holds whatever happens at k's other value, and in which the side
// pushed every column it moved to the bound where it contributes least, says no more than "k at
// the side's value forces the moved columns to those bounds". The row is rewritten as that
// implication in aggregated form: the columns the side left alone leave the row, the moved ones
// keep a unit coefficient (integer columns) or their own (when one is continuous), and k takes a
// big-M coefficient equal to the moved columns' total range (1.01 times the weighted range in the
// continuous case). Both rows admit the same points with k at either value.
#ifndef PRESOLVE_MIP_PROBE_IMPLICATION_ROWS_H
#define PRESOLVE_MIP_PROBE_IMPLICATION_ROWS_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_probe_types.h"
#include "presolve/lp_presolve_context.h"

// The side being strengthened: column k with integer bounds lo < hi outside the probe, its
// snapshot (every column's bounds outside the probe) and the row redundancy bits the start of
// the up side set.
struct ProbeSideRows {
  int k = -1;
  int side = 0;  // kProbeUpSide or kProbeDownSide
  int lo = 0, hi = 0;
  double *lower_work = nullptr;  // written only by fixings for good
  double *upper_work = nullptr;
  uint16_t *row_probe_bits = nullptr;
  int tightening_mode = 0;
  // The reconciliation's scan of a column's rows (mippresolve/mip_probe_side_bounds.h): the probe's
  // row marks and row list, and the implication bits recorded so far; null outside it.
  int *row_marks = nullptr;
  int *row_list = nullptr;
  int *row_count = nullptr;
  const uint8_t *implication_bits = nullptr;
};

// Rewrites less-or-equal row i (greater-or-equal row i) as the implication of the side, with the
// side's bounds in place. 1 when the row was rewritten, 0 otherwise (nothing written).
int mipprobe_implication_row_le(MipPresolveContext *ctx, MipProbeState *state,
                                const MipPresolveTolerances &tol, PresolveCounters *counters,
                                const ProbeSideRows &side, int i);
int mipprobe_implication_row_ge(MipPresolveContext *ctx, MipProbeState *state,
                                const MipPresolveTolerances &tol, PresolveCounters *counters,
                                const ProbeSideRows &side, int i);

#endif
