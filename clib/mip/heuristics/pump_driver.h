// The root entry of the feasibility pump: once at the root node, after the root relaxation, one
// pump round with a start objective built from the relaxation point (a round that finds an
// integral point offers it, a fractional one goes to the rounding heuristic), repeated once
// under an objective cut when the start objective leaves the relaxation unbounded; a new
// incumbent is polished by fixing and re-solving (incumbent_polish.h), and the objective pump
// (objective_pump.h) takes over when the round's point lies much closer to integrality than the
// relaxation's. The working
// model comes back as it was found: its own objective and constant, the cut pool without the
// objective cut, the basis it had; only the incumbents found stay. The time spent counts as
// heuristic time.
#ifndef MIP_PUMP_DRIVER_H
#define MIP_PUMP_DRIVER_H

struct HeuristicCall;
struct MipBnbContext;
struct MipView;

// The root pump. *found is 1 when a round produced or improved an incumbent. `time_limit`
// (seconds, negative none) bounds every round, the polish and the objective pump; `soft_limit`
// is the objective pump's soft budget. Returns 0 or the error of a round or of the
// polish (2001, 2016, 2023); when the work arrays cannot grow after the objective cut, the cut is deleted at
// once and the result is 2001.
int bnbheu_root_pump(MipBnbContext *ctx, int *found, double time_limit, double soft_limit);

// The pump's start objective (per column, zeroed first) from the relaxation point `point` (may
// be null) and the model's costs `costs` (may be null). When every unfixed integer column can be
// moved one way without breaking a row (column classes 3, 4, 17, 18) and a point is given, each
// such column is pushed from its fractional part toward that way, the costs added, and
// *binary_mode is 1. Otherwise the rows give the objective: set-packing rows push their leading
// member up and the others down, other inequalities push their integer columns toward slack.
void bnbheu_pump_start_objective(const MipBnbContext *ctx, const double *point, double *objective,
                                 const double *costs, int *binary_mode);

// The root pump as a member of the heuristic family (heuristic_family.h).
int bnbheu_root_pump_run(const MipView &view, HeuristicCall &call);

#endif
