// The bound propagation pass of the MIP presolve. Column bounds are tightened from the rows'
// activity bounds (continuous and integer columns in turn, up to 3 rounds, 11 while the integer
// bounds keep moving in the first secondary round), the dual bound pass works the consequences
// through, implied-integer columns get whole bounds, and in the coefficient mode the coefficient
// tightening and the coefficient pass follow. Integer columns keep every tightening; a
// continuous column keeps a tightened bound only where the search profits from it (the bounds
// of the continuous column of a row that ties it to one binary or integer, of an implied-integer
// column, of a single-row column alone in its row, a huge bound made moderate, a free column's
// sign) and otherwise gets back the bound it had when the call began: a looser bound costs the
// simplex nothing, while a bound that only repeats a row makes its vertices degenerate. The
// bounds the dual bound pass relied on are kept too. The next call first re-tightens the columns
// whose bounds were handed back from their implied bounds, which stay valid whatever the rows
// around them did since. Columns whose bounds meet are removed. In the coefficient mode the
// coefficient tightening (mippresolve/mip_coefficient_tightening.h) and, while no live column is
// fixed, the coefficient pass (mippresolve/mip_coefficient_pass.h) run after the propagation.
//
// Result codes follow mippresolve/mip_removal.h.
#ifndef PRESOLVE_MIP_BOUND_PROPAGATION_H
#define PRESOLVE_MIP_BOUND_PROPAGATION_H

#include <cstdint>
#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_coefficient_pass.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// What the pass carries from one call to the next.
struct MipBoundPropagationState {
  std::vector<uint8_t> relaxed;  // per column: 1 when the last call handed a bound of it back
  int seen = 0;                  // a call has ended
  int dual_calls = 0;            // the dual bound pass alternates its column order
};

struct MipBoundPropagationRequest {
  int coefficient_mode = 0;  // the coefficient stage: no dual bound pass, the coefficient steps
  int iteration = 0;         // rounds of the secondary loop so far (0 before its first)
  int cleanup_pending = 1;   // other passes took something out since the last call
  int build_model = 1;       // a reduced model follows (the dual pass keeps more bounds then)
  int use_cutoff = 0;        // the objective row c.x + constant <= cutoff (>= maximising) helps
  double cutoff = 0;
  int *work = nullptr;  // scratch of the dual bound pass's single-row reduction
  int work_length = 0;
  // The coefficient pass's state, which the coefficient mode shares with the coefficient stage
  // (null: a state of its own for this call).
  MipCoefficientPassState *coefficients = nullptr;
};

struct MipBoundPropagationOutcome {
  int relaxed = 0;           // a tightened continuous bound was handed back
  int coefficients_ran = 0;  // the coefficient mode ran the coefficient pass (it compacts)
};

// Returns 0 nothing changed, 1 or 2 changes, -1 infeasible, 3 out of memory, or a final result
// of the steps it calls.
int mippre_pass_bound_propagation(MipPresolveContext *ctx, PresolveStack *stack,
                                  const MipPresolveTolerances *settings, PresolveCounters *counters,
                                  MipBoundPropagationState *state,
                                  const MipBoundPropagationRequest &request,
                                  MipBoundPropagationOutcome *outcome);

// The columns the last call handed bounds back to take their implied bounds again, in sweeps
// over the tagged columns (a column that stops gaining leaves the list). Returns 1 when a bound
// moved, 0 otherwise, -1 when a column's implied bounds cross.
int mippre_retighten_relaxed_columns(MipPresolveContext *ctx, const MipBoundPropagationState &state,
                                     int use_cutoff, double cutoff);

// The live continuous columns marked implied integer get whole bounds (a bound equal to its kept
// value is left; the kept arrays may be null); a column whose bounds meet is removed at its
// value. Returns 0, 1 changed, -1 a rounded bound crosses the other, 3 out of memory.
int mippre_round_implied_integer_bounds(MipPresolveContext *ctx, PresolveStack *stack,
                                        const MipPresolveTolerances *settings,
                                        PresolveCounters *counters, double *kept_lower,
                                        double *kept_upper);

#endif
