// The work clock: the deterministic time of the heuristics. Their budgets stay in seconds, but
// what they have spent, the root's and the presolve's times their rules weigh, and the limits of
// their sub-MIPs are measured in work, converted to seconds at one fixed rate: a sub-MIP given
// 2 s stops after the same work on every run and every machine, whatever the load, so a search
// that runs the heuristics repeats. Work counts the relaxation solves of the solve: their simplex
// (and barrier and nonlinear) iterations, each weighted by the size of the model it runs on, and
// for each solve a share by that size of what surrounds its iterations (bounds loaded, the basis
// refactored, the node's propagation and bookkeeping), so that a search of many nodes of one or
// two iterations each still spends its budget; a solve counts its model's active cuts, which
// its relaxation carries as rows, in its size; a sub-MIP's work is counted on its own model and
// handed back to its caller. The user's time limit stays a wall clock: a sub-MIP still stops at
// it, and under a time limit a heuristic's sub-MIP also stops once its budget has passed on the
// wall clock. Without a time limit nothing reads the wall clock: the run repeats.
#ifndef MIP_WORK_CLOCK_H
#define MIP_WORK_CLOCK_H

struct MipBnbContext;

// Work units a second on the machine the rate was calibrated on, and the units of an iteration
// on top of the size of its model (what an iteration costs whatever the size): the fit of the
// search's counted work to its processor time over the public MIPLIB 3 files and the generated
// families together, whole searches and their heuristics' sub-MIPs, one thread (the middle of
// the work-to-time ratios at 1; counted without the active cuts the clock ran 1.6 times fast).
constexpr double kWorkUnitsPerSecond = 3.2e8;
constexpr double kIterationOverheadUnits = 5000;
// The presolve counts as this many iterations on the model it reduces (its seconds on the
// clock as at the earlier rate; its processor time is several times more on most files).
constexpr double kPresolveIterations = 180;
// A relaxation solve beside its iterations counts as this many units per row, column and
// nonzero of its model: the fit of the fixing driver's sub-MIPs on cap6000, whose nodes take one
// or two iterations each (about 120 microseconds a node on a model of 6500 rows, columns and
// nonzeros, where their iterations account for 80).
constexpr double kSolveUnitsPerEntry = 4;

// Units of one iteration on a model of the given size.
double bnbwork_iteration_units(int rows, int cols, int nonzeros);

// Units of one iteration of the solve of ctx, from the size of its model without cuts: the
// weight that turns the root's and a budget's iterations into seconds and back.
double bnbwork_iteration_weight(const MipBnbContext *ctx);

// Units of one relaxation solve of ctx beside its iterations, on its model without cuts.
double bnbwork_solve_weight(const MipBnbContext *ctx);

// The active cuts of the pool of ctx's model and their nonzeros: the rows its relaxation solves
// carry beside the model's own (an inactive cut's row is free and costs next to nothing).
void bnbwork_active_cuts(const MipBnbContext *ctx, double *rows, double *nonzeros);

// Counts the work of `solves` relaxation solves of ctx that made `iterations` iterations, on
// the model's size with its active cuts.
void bnbwork_count_solves(MipBnbContext *ctx, double iterations, int solves);

// Counts in the solve of ctx the work of `solves` relaxation solves that made `iterations`
// iterations on another model of the given size (a block of ctx's model solved on its own).
void bnbwork_count_model_solves(MipBnbContext *ctx, int rows, int cols, int nonzeros,
                                double iterations, int solves);

// Seconds on the work clock that the given iterations of the solve of ctx take.
double bnbwork_seconds_of(const MipBnbContext *ctx, double iterations);

// Iterations of the solve of ctx that take the given seconds on the work clock.
double bnbwork_iterations_of(const MipBnbContext *ctx, double seconds);

// Seconds on the work clock since the solve of ctx began.
double bnbwork_elapsed(const MipBnbContext *ctx);

// The root relaxation's and the presolve's times on the work clock.
double bnbwork_root_seconds(const MipBnbContext *ctx);
double bnbwork_presolve_seconds(const MipBnbContext *ctx);

// Seconds left on the work clock before the solve's time limit and its work limit (a sub-MIP's
// budget), none_left when it has neither.
double bnbwork_time_left(const MipBnbContext *ctx, double none_left);

// Whether the solve of ctx has a time or a work limit.
bool bnbwork_limited(const MipBnbContext *ctx);

// Whether the solve of ctx has a work limit (a sub-MIP's budget) and has done that work.
bool bnbwork_limit_spent(const MipBnbContext *ctx);

// A mark on the work clock: the seconds of work the solve has done since the mark was set.
class WorkMark {
 public:
  explicit WorkMark(const MipBnbContext *ctx);
  double seconds() const;

 private:
  const MipBnbContext *ctx_;
  double start_;
};

#endif
