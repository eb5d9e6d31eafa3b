// What the probing driver (mippresolve/mip_probing.h) prepares before and during its sweeps: the
// implication chains of binaries through two-entry set packing rows, which put chain ends first
// in the probing order; the room each row keeps after any one of its columns crosses its whole
// range; and the bulk reservation of matrix room for the entries probing may add.
#ifndef PRESOLVE_MIP_PROBE_SETUP_H
#define PRESOLVE_MIP_PROBE_SETUP_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_probe_types.h"

// Links the literals of the two-valued integer columns through rows of class 3 or 15 with two
// terms (slot i: integer column i at 1, slot n + i at 0, n = int_count) and walks the chains.
// `link` and `result` hold 2 n ints, `row_marks` the row count; all three are cleared here. On
// return result[i] holds integer column i's chain length (when above 2) or its walk code.
// Returns the number of integer columns whose chain result exceeds 2.
int mipprobe_chain_keys(const MipPresolveContext *ctx, int *link, int *row_marks, int *result);

// Per row, the room left on the maximum side (max_reserve) and the minimum side (min_reserve)
// after any single column of finite range moves across it; 1e30 means no limit, 0 that a column
// of infinite range can use it all.
void mipprobe_row_slack_bounds(MipPresolveContext *ctx, double *max_reserve, double *min_reserve);

// Free slots for the entries the probes of the listed integer columns expect to add (their
// pending counts, capped at `cap`) and for the rows' expected growth, in one reservation per
// copy. `scratch` holds max(ncols, nrows) ints. 1 done, 0 out of memory.
int mipprobe_reserve_tightening_room(MipPresolveContext *ctx, const MipProbeState &state, int count,
                                     const int *list, int *scratch, int cap);

// The same for lifting the listed binaries into set packing rows: `cap` slots per binary, and
// the set packing rows' share of them.
int mipprobe_reserve_lifting_room(MipPresolveContext *ctx, int count, const int *list, int *scratch,
                                  int cap);

#endif
