// The objective feasibility pump over the unit-range integer columns: it alternates between a
// relaxation whose objective blends the distance to a rounded point with the model's own
// objective (weight alpha, which decays) and the rounding of the relaxation's point, keeps an
// "OBJ" cut that it tightens after every integer point it finds, and fights cycling with local
// flips, random perturbations, "HEU" exclusion cuts and restarts. At the end the model's
// objective, cut pool and basis are given back and the incumbent is polished.
//
// General integer columns are left to the general-integer loop (general_pump.h), to which the
// run hands its state when the binary stage cannot go further or there is no binary stage.
#ifndef MIP_OBJECTIVE_PUMP_H
#define MIP_OBJECTIVE_PUMP_H

struct HeuristicCall;
struct MipBnbContext;
struct MipView;
struct PackedTimeStamp;

// Variants of the run: 1 the driver's own pump run, 2 the hand-over from the root pump.
constexpr int kObjectivePumpDriver = 1;
constexpr int kObjectivePumpFromRoot = 2;

// The run. *found is 0 (callers judge success by the incumbent's change). `start_point` (per
// column) is rounded first, null for the root relaxation's point. `time_limit` and `soft_limit`
// are seconds from the run's start (not above -1: none); the soft budget ends the run only while
// the incumbent is unchanged, or while not every unfixed integer column is movable and fp_mode is
// below 3. `wide_model` and `after_success` adjust the objective cut. With `caller_start` the
// caller accounts the heuristic time; else the run adds its own. Returns 0, 2001 when the
// visited-point store cannot be made, 2017 when the MIP time limit has run out, 2023 on an
// interrupt, or the error of a round, of a cut's work-array growth, of the general-integer loop
// or of the polish.
int bnbheu_objective_pump(MipBnbContext *ctx, int *found, const double *start_point,
                          double time_limit, double soft_limit, int variant, int wide_model,
                          int after_success, const PackedTimeStamp *caller_start);

// The driver's own run (variant 1, from the root relaxation's point) as a member of the
// heuristic family (heuristic_family.h): the call's time and soft limits, its wide-model and
// after-success flags; its result is 1 when the incumbent changed.
int bnbheu_objective_pump_run(const MipView &view, HeuristicCall &call);

// The store size of a run: fp_itr_limit + 1, at most 500 (500 for a negative limit).
int bnbheu_objective_pump_store_size(int fp_itr_limit);

#endif
