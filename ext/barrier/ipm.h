// The interior-point solver's own C++ interface: a linear program given as plain sparse
// arrays, solved by a homogeneous self-dual method with Mehrotra predictor-corrector steps.
// The model is
//     minimise c'x  subject to  row_lower <= A x <= row_upper,  col_lower <= x <= col_upper,
// where bounds at or beyond `infinity` in size are absent. The result carries the primal point,
// the row duals y and the reduced costs c - A'y, or the reason no optimum was found.
// `solve` takes in addition convex quadratic terms (in the objective and in rows) and
// second-order cones, both in the layout the solver model stores them in; the reduced costs
// are then those of the Lagrangian, c + Q x - sum_i y_i (a_i + Q_i x).
#ifndef EXT_BARRIER_IPM_H
#define EXT_BARRIER_IPM_H

#include <functional>
#include <string>
#include <vector>

namespace barrier {

// Quadratic terms in blocks, one per row that has terms (row -1 the objective). A term (i, j)
// with coefficient q stands for q x_i x_j when i != j and 0.5 q x_i^2 when i == j, so each
// block's value is 0.5 x'Qx with Q symmetric. A row's value is its linear part plus its block.
struct QuadraticData {
  int num_blocks = 0;
  const int *block_row = nullptr;    // per block: the row, -1 the objective
  const int *block_start = nullptr;  // per block: first term
  const int *block_len = nullptr;    // per block: number of terms (0 for an empty block)
  const int *col1 = nullptr;         // per term
  const int *col2 = nullptr;
  const double *coef = nullptr;
  double objective_factor = 1.0;  // multiplies the objective block (-1 for a maximised model)
};

// Second-order cones: 'Q' (the first member bounds the Euclidean norm of the others) and 'R'
// (twice the product of the first two members, both non-negative, bounds the sum of squares of
// the others). A column belongs to at most one cone.
struct ConeData {
  int num_cones = 0;
  const char *type = nullptr;
  const int *begin = nullptr;  // per cone: its first member's slot in `cols`
  const int *len = nullptr;    // per cone: its member count
  const int *cols = nullptr;
};

struct LpData {
  int num_rows = 0;
  int num_cols = 0;
  const int *col_start = nullptr;  // num_cols + 1 entries
  const int *row_index = nullptr;
  const double *value = nullptr;
  const double *cost = nullptr;
  const double *col_lower = nullptr;
  const double *col_upper = nullptr;
  const double *row_lower = nullptr;
  const double *row_upper = nullptr;
  double infinity = 1e30;
};

// A linear program held in vectors of its own (columns by their entries), handed to the solver
// through `view`, which stays valid while the vectors are left unchanged.
struct LpArrays {
  std::vector<int> start, index;
  std::vector<double> value, cost, col_lower, col_upper, row_lower, row_upper;
  double infinity = 1e30;
  LpData view() const;
};

// What the solver reports after each iteration; the receiver returns true to stop the solve.
struct IpmProgress {
  int iteration;
  double primal_obj;
  double dual_obj;
  double primal_infeas;  // relative
  double dual_infeas;    // relative
  double mu;
};

struct IpmOptions {
  double tol_pfeas = 1e-8;    // relative primal residual
  double tol_dfeas = 1e-8;    // relative dual residual
  double tol_rel_gap = 1e-8;  // relative duality gap
  double tol_infeas = 1e-8;   // certificates of infeasibility
  int max_iterations = 400;
  // Threads of each factorization (CHOLMOD's parallel loops); 1 keeps them on the calling thread.
  int threads = 1;
  std::function<bool(const IpmProgress &)> progress;
  // Asked before each long step (the analysis of the pattern, each factorization, the solves of
  // each direction), besides `progress` once per iteration: true stops the solve (kStopped). A
  // step itself cannot be broken off, so no step starts after a stop is asked and the solve
  // ends when the step under way is done. `step_seconds()` tells how long the step about to
  // start is expected to take (step_times.h; 0 when nothing tells), so that a receiver with a
  // deadline can stop before a step that would end past it; a receiver without one need not
  // ask (the first estimate costs a small measured factorization).
  std::function<bool(const std::function<double()> &step_seconds)> interrupted;
};

enum class IpmStatus {
  kOptimal,
  kPrimalInfeasible,
  kDualInfeasible,  // unbounded when the primal is feasible
  kIterationLimit,
  kStalled,  // no further progress before the tolerances were met
  kStopped,  // the progress receiver asked to stop
  kNumericalFailure,
  kInvalidInput,
  kNotConvex,       // a quadratic block that is not convex in the direction its row bounds
  kLibraryMissing,  // the sparse Cholesky library could not be loaded (IpmResult::message)
};

struct IpmResult {
  IpmStatus status = IpmStatus::kInvalidInput;
  int iterations = 0;
  double primal_obj = 0.0;  // c'x + 0.5 x'Qx (no constant)
  double dual_obj = 0.0;
  double primal_infeas = 0.0;  // largest absolute violation of rows and bounds
  double dual_infeas = 0.0;    // largest absolute violation of the reduced-cost signs
  std::vector<double> x;
  std::vector<double> row_activity;
  // With kPrimalInfeasible of a linear program: x, row_activity and reduced_cost are empty and
  // row_dual holds the certificate's row multipliers y, scaled by an arbitrary positive factor:
  // within the infeasibility tolerance, (A'y)'x over the column bounds cannot reach the range of
  // y'r over the row bounds. A caller that reports the verdict checks them on its own data.
  std::vector<double> row_dual;
  std::vector<double> reduced_cost;
  std::string message;  // with kLibraryMissing: which library is missing and why
};

// Loads the sparse Cholesky library the solver factors with, as the first solve would: false when
// it cannot be loaded, with which library and why in *why (when given). The library brings the
// OpenMP run time, so a caller that holds OpenMP's thread count for a solve loads it first.
bool load_factor_library(std::string *why);

// Solves `lp`. Never throws; memory failure is kNumericalFailure.
IpmResult solve_lp(const LpData &lp, const IpmOptions &options);

// Solves `lp` with the quadratic terms and cones added (either may be empty). The objective
// block must be convex, a row block convex when the row has only an upper bound and concave
// when it has only a lower bound; a row with a block and both bounds is refused (kNotConvex).
IpmResult solve(const LpData &lp, const QuadraticData &quadratic, const ConeData &cones,
                const IpmOptions &options);

}  // namespace barrier

#endif
