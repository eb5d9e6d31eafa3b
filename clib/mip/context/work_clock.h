// The work clock: the deterministic time of the heuristics. Their budgets stay in seconds, but
// what they have spent, the root's and the presolve's times their rules weigh, and the limits of
// their sub-MIPs are measured in work, converted to seconds at one fixed rate: a sub-MIP given
// 2 s stops after the same work on every run and every machine, whatever the load, so a search
// that runs the heuristics repeats. Work counts the simplex (and barrier and nonlinear)
// iterations of the solve, each weighted by the size of the model it runs on; work without
// iterations (propagation, separation, node overhead) is not counted. The user's time limit
// stays a wall clock: a sub-MIP still stops at it, and a heuristic's sub-MIP also stops once its
// budget has passed on the wall clock, where the iterations undercount its work (many nodes of
// few iterations each), so that its repeatability gives way to the run's time.
#ifndef MIP_WORK_CLOCK_H
#define MIP_WORK_CLOCK_H

struct MipBnbContext;

// Work units a second on the machine the rate was calibrated on, and the units of an iteration
// on top of the size of its model (what an iteration costs whatever the size): the fit of the
// solve's weighted iterations to its wall time over the public MIPLIB 3 files, one thread.
constexpr double kWorkUnitsPerSecond = 1.8e8;
constexpr double kIterationOverheadUnits = 6000;
// The presolve counts as this many iterations on the model it reduces.
constexpr double kPresolveIterations = 100;

// Units of one iteration on a model of the given size.
double bnbwork_iteration_units(int rows, int cols, int nonzeros);

// Units of one iteration of the solve of ctx, from the size of its relaxation.
double bnbwork_iteration_weight(const MipBnbContext *ctx);

// Seconds on the work clock that the given iterations of the solve of ctx take.
double bnbwork_seconds_of(const MipBnbContext *ctx, double iterations);

// Iterations of the solve of ctx that take the given seconds on the work clock.
double bnbwork_iterations_of(const MipBnbContext *ctx, double seconds);

// The iterations the solve of ctx has made since it began (a sub-MIP's counters start from the
// caller's).
double bnbwork_iterations_done(const MipBnbContext *ctx);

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
