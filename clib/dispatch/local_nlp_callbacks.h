// The callbacks through which the nonlinear solver library reads a model and hands back its
// results (signatures of ext/nlpsolver/nlpsolver.h). Each receives a LocalNlpContext as the
// library's user memory. Rows are the library's: 0 the objective, model row i as i + 1.
#ifndef DISPATCH_LOCAL_NLP_CALLBACKS_H
#define DISPATCH_LOCAL_NLP_CALLBACKS_H

#include "dispatch/local_nlp_record.h"

class QuadraticRows;
class ReducedLagrangian;
struct SolverModel;

// How long the library's iterations take, as PROGRESS sees them, in seconds from the solve's
// start: when the library first evaluated a row in this run (READMATRIX opens a run; -1 before),
// when the last iteration was reported, and the shortest iteration so far (-1: none yet).
struct IterationTimes {
  double run_start = -1.0;
  double last_report = -1.0;
  double shortest = -1.0;
};

// What the callbacks of one solve work on: the model, its quadratic terms when it has some, the
// Lagrangian of its original when it is a reduced model of instruction lists, the times of its
// iterations over all attempts (the attempts solve the same model), and what the model's routine
// answered the library at its latest point (nothing for a model with quadratic terms, whose
// blocks answer some rows themselves).
struct LocalNlpContext {
  SolverModel *model;
  const QuadraticRows *quadratic;
  ReducedLagrangian *reduced = nullptr;
  IterationTimes times{};
  EvaluationRecord record{};
};

// Option table handed over position by position, from the last down to the first.
constexpr int kLocalNlpOptionCount = 12;
// Message lines of the library that the ordinary log leaves out (identification banners).
extern const char *const kLocalNlpMessageFilters[3];

// The matrix hand-over counts: entries (objective row included) and nonlinear entries.
void local_nlp_count_entries(const LocalNlpContext &ctx, int *num_nz, int *num_nlnz);

int local_nlp_readmatrix(double *lower, double *curr, double *upper, int *vsta, int *type,
                         double *rhs, int *esta, int *colsta, int *rowno, double *value,
                         int *nlflag, int n, int m, int nz, void *usrmem);
int local_nlp_fdeval(const double *x, double *g, double *jac, int rowno, const int *jcnm, int mode,
                     int ignerr, int *errcnt, int newpt, int n, int nj, void *usrmem);
int local_nlp_status(int modsta, int solsta, int iter, double objval, void *usrmem);
int local_nlp_solution(const double *xval, const double *xmar, const int *xbas, const int *xsta,
                       const double *yval, const double *ymar, const int *ybas, const int *ysta,
                       int n, int m, void *usrmem);
int local_nlp_message(int smsg, int dmsg, int nmsg, const int *llen, const char *msgv,
                      void *usrmem);
int local_nlp_errmsg(int rowno, int colno, int posno, int msglen, const char *msg, void *usrmem);
int local_nlp_option(double *rval, int *ival, int *lval, char *name, void *usrmem);
int local_nlp_progress(const int *intv, const double *rl, const double *x, void *usrmem);
// Whether the iteration about to start, reported to PROGRESS (intv, rl) at `elapsed` seconds into
// the solve, would end past the time limit `limit` (-1 none), so that the solve stops before it
// rather than one iteration late: PROGRESS comes once an iteration, before its long steps
// (second derivatives, the factorization of the Newton system, the line search), none of which
// can be broken off. Records the iteration's time in `times`. The estimate is the shortest
// iteration so far: the iterations repeat the same work on the same structure, and the shortest
// errs towards going on, so that an iteration that would have fitted is not given up for a slow
// one seen earlier (a stop then comes late by at most what the next iteration takes beyond the
// shortest). Before the first iteration the library's initialization stands for one: from its
// first evaluation to iteration 0 it factors the system the iterations factor, once, for the
// starting multipliers (besides ordering it once, where an iteration adds second derivatives and
// a line search instead). An iterate that violates no row and whose reduced gradient is within
// `dual_tol` may be about to end the solve as converged: it is never stopped for a next iteration's
// time.
bool local_nlp_iteration_passes_limit(IterationTimes *times, double elapsed, const int *intv,
                                      const double *rl, double limit, double dual_tol);
// Hessian of the Lagrangian from the quadratic blocks, the instruction lists or a reduced model's
// original (the layer clears hsvl before mode 3).
int local_nlp_2dlagr(const double *x, const double *u, int *hsrw, int *hscl, double *hsvl,
                     int *nodrv, int n, int m, int *nhess, int mode, void *usrmem);
int local_nlp_2ddir(const double *x, const double *dx, double *d2g, int rowno, const int *jcnm,
                    int newpt, int *nodrv, int n, int nj, void *usrmem);

#endif
