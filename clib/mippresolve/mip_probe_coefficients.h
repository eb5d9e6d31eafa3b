// Coefficient tightening after one side of a probe of column j (mippresolve/mip_probe_column.h).
// While the side's bounds are in place, a row that the side leaves slack can carry a smaller
// coefficient of j (or a larger one of the other sign, with the right-hand side moved by the same
// amount) without cutting off any point: the row is unchanged where j sits on the other side,
// and where j sits on this side it still holds every point the side's bounds allow. Both split
// sides must cover j's whole range next to the other (up = lo + 1 for the up version, down =
// hi - 1 for the down version), as a value of j between the two sides would otherwise lose
// points.
//
// After the up side, a partner column p of j (x_p held at 0 while x_j = 0, at least the up side's
// lower bound w > 0 while x_j = 1) has its coefficients in the other rows brought toward zero
// where w already gives the room: at x_j = 0 those rows do not see p, at x_j = 1 they hold for
// every x_p >= w. And with aggressiveness non-zero, a row of integer columns whose other free
// columns share a divisor G takes the side's right-hand side, with the columns the side fixed
// counted in, rounded to a multiple of G, the change carried by j's coefficient so that the row
// is unchanged at j's other value.
//
// With aggressiveness 0 nothing changes: the first row that would change sets kProbeTightenLater
// on j instead, for a later, more aggressive pass.
#ifndef PRESOLVE_MIP_PROBE_COEFFICIENTS_H
#define PRESOLVE_MIP_PROBE_COEFFICIENTS_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_probe_types.h"
#include "presolve/lp_presolve_context.h"

// What one call tightens: column j with integer bounds lo < hi outside the probe, the split
// value of the side (the up side's lower bound, the down side's upper bound).
struct ProbeTightening {
  int j = -1;
  int lo = 0, hi = 0;
  int split = 0;
  int aggressiveness = 0;
  int partner = -1;  // up side only: from mipprobe_linked_partner, or -1
};

// A column p of j that a two-column row of j holds at 0 while x_j = 0 (x_p <= c x_j with p's
// lower bound 0), or -1. Read with the bounds outside the probe.
int mipprobe_linked_partner(const MipPresolveContext *ctx, int j);

// After the up side (j in [lo + 1, hi]) or the down side (j in [lo, hi - 1]). Returns 0 nothing
// changed (also when only kProbeTightenLater was set), 1 a coefficient changed only by the
// rounding over a row's common divisor, 2 a coefficient changed in the main step or an entry
// was removed. *request_flags gains kProbeWantsRowPass when a row keeps at most one term and
// kProbeWantsSingletons when j is left with at most one row.
int mipprobe_tighten_coefficients_up(MipPresolveContext *ctx, MipProbeState *state,
                                     const MipPresolveTolerances &tol, PresolveCounters *counters,
                                     const ProbeTightening &call, int *request_flags);
int mipprobe_tighten_coefficients_down(MipPresolveContext *ctx, MipProbeState *state,
                                       const MipPresolveTolerances &tol, PresolveCounters *counters,
                                       const ProbeTightening &call, int *request_flags);

#endif
