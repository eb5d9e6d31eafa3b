// The check every continuous LP solution passes before the optimizer reports it: objective,
// primal and dual infeasibilities recomputed from the model's own data (bounds, matrix, right-
// hand sides, costs), never taken from the solver's claim.
#ifndef MODEL_LP_SOLUTION_CHECK_H
#define MODEL_LP_SOLUTION_CHECK_H

#include <cstdint>

struct LpSolution;
struct SolverModel;

struct LpCheck {
  double objective;         // c x + constant
  double primal_violation;  // largest amount by which x leaves a bound or A x a row's side
  double dual_violation;    // largest violation of the optimality signs of c - A'y and y
  // The same two relative to the size of the data concerned: a bound; the larger of a row's
  // right-hand side and its terms |a_ij x_j|; the larger of a cost and its terms |a_ij y_i|.
  double relative_primal_violation;
  double relative_dual_violation;
  // The objective the multipliers say one move would gain, relative to 1 + |objective|: the
  // largest of each reduced cost times the room its column has to the bound it favours and each
  // row's multiplier times the room its activity has the way it favours (a slack row's to its
  // side, a multiplier of the wrong sign's to the activity's limit from the column bounds),
  // unbounded rooms left out; over the multipliers beyond the model's optimality tolerance
  // (ZK_DPARAM_SOLVER_OPTTOL), and over those within it.
  double relative_gap;
  double relative_tolerated_gap;
  int32_t worst_row;  // the row whose side is violated most (relative), or -1 when none is
};

// The model's linear data with free rows ('N') left out: its columns without their entries in
// the rows left out (in the model's order), the rows kept (every row with a side, and maybe some
// free ones) and the free rows left out, both ascending. A free row whose multiplier is 0 is
// never measured and its entries add nothing to a reduced cost, so a check may read these
// instead of the model's rows and columns while every row left out has multiplier 0. A search
// lends its inactive cuts as free rows, often most of the rows.
struct CheckColumns {
  const int32_t *begin;
  const int32_t *len;
  const int32_t *rows;
  const double *values;
  const int32_t *kept_rows;
  int32_t kept_count;
  const int32_t *free_rows;
  int32_t free_count;
};

// Whether row i of the model is free: no side (a type other than 'L', 'G' and 'E').
bool lp_row_is_free(const SolverModel *model, int32_t i);

// Measures the solution (x, y) held in `sol` against `model`'s linear data. `tolerance` decides
// when a value sits at a bound or a row holds with equality (relative to 1 + the bound, or 1 +
// the row's size as above). `without_free_rows`, when given, is the model's CheckColumns; it is
// read when every row it leaves out has multiplier 0, with the same result. Allocates a block of
// about 16 m doubles (the rows' sums and a list of the measures that wait for them), none per
// column; returns 0 or 2001.
int lp_check_solution(const SolverModel *model, const LpSolution *sol, double tolerance,
                      LpCheck *check, const CheckColumns *without_free_rows = nullptr);

#endif
