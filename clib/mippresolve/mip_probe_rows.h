// Row strengthening after a probe side (mippresolve/mip_probe_column.h). With the side's bounds in
// place, each row the side touched is looked at with respect to the probed column k:
// - a row the side makes redundant becomes the side's implication row
//   (mippresolve/mip_probe_implication_rows.h);
// - a row the side leaves loose by a slack s moves s onto k's coefficient (divided by k's range
//   when it exceeds one) with the right-hand side moved so that the row is unchanged at k's other
//   bound; where k is absent, k is given a new entry, queued and inserted in one batch at the
//   end (at most kProbeQueuedEntries per call).
// The rows change, never a column's bounds, and no record is pushed: every changed row admits
// the same integer points as before.
//
// A column's first call only counts the new entries it would need (ColumnProbeInfo::
// pending_count, MipProbeState::row_growth), for the driver to reserve room; later calls queue
// and insert them. With tightening mode 0 no coefficient changes and no entry is queued: a change
// found sets kProbeTightenLater on k instead.
#ifndef PRESOLVE_MIP_PROBE_ROWS_H
#define PRESOLVE_MIP_PROBE_ROWS_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_probe_implication_rows.h"
#include "mippresolve/mip_probe_types.h"
#include "presolve/lp_presolve_context.h"

constexpr int kProbeQueuedEntries = 100;

// Strengthens the rows rows[0 .. count) after `side`; reserve_cap bounds the new entries one
// column may take per probe. Returns 0 nothing changed, 1 a coefficient changed, 2 an entry was
// removed, a row rewritten or new entries inserted. *request_flags gains kProbeWantsRowPass and
// kProbeWantsSingletons as for the coefficient tightening.
int mipprobe_strengthen_rows(MipPresolveContext *ctx, MipProbeState *state,
                             const MipPresolveTolerances &tol, PresolveCounters *counters,
                             const ProbeSideRows &side, const int *rows, int count, int reserve_cap,
                             int *request_flags);

#endif
