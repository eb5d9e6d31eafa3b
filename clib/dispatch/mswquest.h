// The trial points of the multistart nonlinear solver: its own random generator, the row order
// that lets free variables be solved from their rows, the seed set, the reference set (a
// spread-out set of points), the population made by combining pairs of reference points, the
// evaluation of each point by a penalty P(x) and a merit M(x), and the choice of the best one.
// See MULTISTART.md.
#ifndef DISPATCH_MSWQUEST_H
#define DISPATCH_MSWQUEST_H

#include <cstdint>
#include <vector>

#include "dispatch/solve_request.h"
#include "zunka.h"

struct SolverModel;

// One evaluated point of the population, sorted by p when the population is ranked.
struct MeritEntry {
  int32_t index;
  double p;  // penalty: sense x f + weight x (sum of violations)
  double m;  // merit: sense x f + sum of dual-weighted violations
};

struct MultistartPopulation {
  int32_t count = 0;
  int32_t capacity = 0;  // 2r(r-1)
  std::vector<std::vector<double>> points;
  std::vector<double> objective;  // f(x), not multiplied by the sense
  std::vector<MeritEntry> merit;
  std::vector<double> violation;  // largest violation of each point
  // Five vectors of n (half-difference, the points g-d, g+d, h+d, a random vector), then the
  // m row residuals.
  std::vector<double> work;
};

constexpr int32_t kRefSetSlots = 100;

struct MultistartRefSet {
  int32_t size = 0;  // r
  int32_t slot_count = kRefSetSlots;
  std::vector<std::vector<double>> slots;  // the first r hold n values, the rest are empty
  double average_p = 0.0;
  int32_t candidates = 0;  // random candidates of a rebuild: max(25r, C)
};

struct MultistartBestTrial {
  int32_t index = 0;
  int32_t evaluations = 0;  // failed evaluations included
  double value = 1e30;      // f of the best point when feasible, else its P
  std::vector<double> x;
  double violation = 0.0;
  double p = 1e30;  // its P, against which the points of later rankings are compared
};

// A local optimum kept by the multistart solver: the solution fields and arrays of the local
// solve that reached it.
struct LocalOptimum {
  double pobj = 0.0;
  double pinfeas = 0.0;
  double dinfeas = 0.0;
  double dobj = 0.0;
  int32_t model_status = 0;
  int32_t basis_status = 0;
  int32_t primal_status = 0;
  int32_t dual_status = 0;
  double sim_iters = 0.0;
  double bar_iters = 0.0;
  double nlp_iters = 0.0;
  int32_t method = 0;
  std::vector<double> x, y, slacks, dj;
};

struct LocalOptimaList {
  int32_t count = 0;
  int32_t best = -1;  // index of the best entry, -1 while none
  std::vector<int32_t> hits;
  std::vector<double> radius;   // largest distance from a start point to the optimum it led to
  std::vector<double> weights;  // per row: the largest |dual| over the recorded optima
  double distance_factor = 0.85;
  std::vector<LocalOptimum> entries;
};

struct MultistartContext {
  MultistartPopulation population;
  MultistartRefSet refset;
  MultistartBestTrial best;
  LocalOptimaList *optima = nullptr;  // the caller's
  std::vector<int32_t> own_variable;  // per position of the row order: its free variable or -1
  std::vector<int32_t> row_order;     // the row at each position
  std::vector<int32_t> var_flag;      // -1 bounded, else free
  int32_t pop_counter = 0;
  int32_t free_count = 0;
  int32_t sense = 1;
  int32_t m = 0;
  int32_t n = 0;
  SolverModel *model = nullptr;
  double penalty_weight = 0.0;
  double iteration_limit = -1.0;  // negative: none
  double time_limit = -1.0;       // seconds, negative: none
  PackedTimeStamp start{};
  SolveRequest request;  // the solve the run answers; each local search takes a copy
};

// The next draw of the generator with the given state (two multiplicative steps modulo
// 2^31 - 1), in (0, 1).
double mswquest_next_draw(int32_t *state);
// A draw of the module's generator, shared by every run of the process.
double mswquest_draw();

// A new optima list for m rows, or null with *error 2001.
LocalOptimaList *mswquest_create_optima_list(int m, int *error);
// A new context (r reference points, C random candidates at least, population capacity).
// *error: 0, 2010 (null model), 2001, or the error of a parameter query; on 2001 the context
// is null.
MultistartContext *mswquest_create_context(SolverModel *model, LocalOptimaList *optima, int r,
                                           int candidates, int capacity, int *error);
// Releases the context (not its optima list).
void mswquest_free_context(MultistartContext *context);

// Orders the rows so that a free variable (both bounds beyond ZK_DPARAM_GOP_BNDLIM) that is the
// last one left in a row follows from it. Every row takes one position: rows that never come
// down to one free variable follow the placed ones in row order. Returns 0 or 2001.
int mswquest_order_rows(MultistartContext *context, const double *lower, const double *upper);
// Three seeds around `centre`: near the lower bounds, the centre, near the upper bounds.
int mswquest_seed_set(double *seeds[3], int *seed_count, const double *lower, const double *upper,
                      const double *centre, int n);
// Builds the reference set from `seed_count` seeds (or, with seeds null, the points the first
// slots hold) and the random candidates farthest from it. Returns 0, -1 (every variable fixed),
// 2017 or 2023 (progress dispatch).
int mswquest_build_refset(MultistartContext *context, double **seeds, int seed_count,
                          const double *lower, const double *upper);
// Fills the population with the reference points and their pairwise combinations. Returns 0,
// 2023 (too few new points, or a stop) or 2017.
int mswquest_sample(MultistartContext *context, const double *lower, const double *upper,
                    int *sample_size);
// Evaluates population point i (which a repair by its free variables may move). Returns 0 or
// 2019 (evaluation failed).
int mswquest_evaluate_point(MultistartContext *context, int point, const double *weights);
// Residuals (right-hand side minus row value) of all rows at x; *failures counts failed row
// evaluations.
void mswquest_row_residuals(SolverModel *model, const double *x, double *residual, int *failures);
// The objective value at x; *failed is non-zero when its evaluation failed.
void mswquest_objective(SolverModel *model, const double *x, double *value, int *failed);
double mswquest_distance(const double *a, const double *b, int n);
// Sorts the evaluated points by P and takes the first as best trial when it is better.
int mswquest_rank_population(MultistartContext *context);
// Copies the r best points into the reference set and empties the population.
int mswquest_refresh_refset(MultistartContext *context, double *average_p);
int mswquest_report_best(MultistartContext *context, double *x, double *value, double *violation,
                         int *index);
int mswquest_compare_penalty(const MeritEntry *a, const MeritEntry *b);

// The run's sizes chosen from the number of variables n: reference-set size r, evaluation and
// population limits, population capacity 2r(r-1) and C = int(3 r^2 ln(n + 2)), the least count
// of random candidates of a reference-set build.
struct MultistartSizes {
  int r;
  int evaluation_limit;
  int population_limit;
  int capacity;
  int candidates;
};
MultistartSizes mswquest_sizes(int n);

// The multistart solver: up to ZK_IPARAM_NLP_MAXLOCALSEARCH local searches (solver 7) from the
// model's start point and from trial points that pass a distance and a merit filter; leaves the
// best local optimum in the model's continuous solution and as its start point. Returns 0, 2010,
// 2001, 2016, 2017, 2019, 2023 or the error of a call. The local searches run on copies of
// `request`.
int mswquest_solve(SolverModel *model, const SolveRequest &request);
// One local search from the model's start point within the run's iteration and time budget, by
// the local solver without its presolve; the result of the solve, or 2016 / 2017 when no budget
// is left. The model's parameters are not written.
int mswquest_local_search(MultistartContext *context);

// Counters of the local searches' outcomes that explain a run without optimum.
struct MultistartCounters {
  int infeasible = 0;
  int status9 = 0;
  int unbounded = 0;
  int status11 = 0;
  int numeric = 0;
};
// Judges the last local search: 0 to go on, else the code that ends the run.
int mswquest_report_status(MultistartContext *context, int result, MultistartCounters *counters);
// Records the local solution the model holds, or counts a re-hit. 0, 2001 or 2023.
int mswquest_record_local_solution(MultistartContext *context);
// Offers a feasible trial point with objective `value` to the optima list. 0 or 2001.
int mswquest_add_trial_solution(MultistartContext *context, LocalOptimaList *list,
                                SolverModel *model, const double *x, double value);

// Writes a formatted line to the model's log when its nonlinear print level exceeds
// `threshold`.
void mswquest_log(SolverModel *model, int threshold, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

#endif
