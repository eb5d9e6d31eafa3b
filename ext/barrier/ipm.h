// The interior-point solver's own C++ interface: a linear program given as plain sparse
// arrays, solved by a homogeneous self-dual method with Mehrotra predictor-corrector steps.
// The model is
//     minimise c'x  subject to  row_lower <= A x <= row_upper,  col_lower <= x <= col_upper,
// where bounds at or beyond `infinity` in size are absent. The result carries the primal point,
// the row duals y and the reduced costs c - A'y, or the reason no optimum was found.
#ifndef EXT_BARRIER_IPM_H
#define EXT_BARRIER_IPM_H

#include <functional>
#include <vector>

namespace barrier {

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
  std::function<bool(const IpmProgress &)> progress;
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
};

struct IpmResult {
  IpmStatus status = IpmStatus::kInvalidInput;
  int iterations = 0;
  double primal_obj = 0.0;  // c'x (no constant)
  double dual_obj = 0.0;
  double primal_infeas = 0.0;  // largest absolute violation of rows and bounds
  double dual_infeas = 0.0;    // largest absolute violation of the reduced-cost signs
  std::vector<double> x;
  std::vector<double> row_activity;
  std::vector<double> row_dual;
  std::vector<double> reduced_cost;
};

// Solves `lp`. Never throws; memory failure is kNumericalFailure.
IpmResult solve_lp(const LpData &lp, const IpmOptions &options);

}  // namespace barrier

#endif
