// The test side of the duplicate-column reductions: a reduction on a small MIP with continuous
// columns is checked by solving the reduced model, postsolving its optimum through the library
// and holding the point against the original model: it must satisfy it, with an objective that
// the validity oracle (enumeration of the integer points, an LP over the continuous columns)
// shows no original point beats.
#ifndef TESTS_MIP_PARALLEL_COLUMNS_ORACLE_H
#define TESTS_MIP_PARALLEL_COLUMNS_ORACLE_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mippresolve/mip_duplicate_columns.h"
#include "mippresolve/mip_postsolve.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_replay.h"
#include "zunka.h"

// The optimum of a loaded model by the library's search without presolve: 0 with the point and
// its objective, 1 when it has no feasible point, -1 when the search gave no verdict.
inline int model_optimum(SolverModel *model, std::vector<double> *x, double *objective) {
  ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 0);
  int status = 0, n = 0;
  if (ZKsolveMIP(model, &status) != 0) return -1;
  if (status == 3) return 1;
  if (status != 1) return -1;
  ZKgetDimensions(model, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
  x->assign(n, 0.0);
  ZKgetInfo(model, ZK_DINFO_MIP_OBJ, objective);
  ZKgetMIPPrimalSolution(model, x->data());
  return 0;
}

// The same for a dense MIP, loaded into a model of its own.
inline int plain_optimum(const DenseLp &lp, std::vector<double> *x, double *objective) {
  int error = 0;
  SolverEnv *env = ZKcreateEnv(&error, nullptr);
  SolverModel *model = ZKcreateModel(env, &error);
  load_dense_lp(model, lp);
  const int result = model_optimum(model, x, objective);
  ZKdeleteEnv(&env);
  return result;
}

// "" when no feasible point of `lp` has a better objective than `value` (the oracle).
inline std::string nothing_better(const DenseLp &lp, double value) {
  OracleCut cut;
  for (size_t j = 0; j < lp.costs.size(); ++j) {
    cut.cols.push_back(static_cast<int>(j));
    cut.coefs.push_back(lp.costs[j]);
  }
  cut.sense = lp.sense > 0 ? 'G' : 'L';
  cut.rhs = value - lp.sense * 1e-6 * (1 + std::fabs(value));
  const OracleVerdict v = oracle_check_cut(lp, cut, lp.lower, lp.upper);
  if (!v.error.empty()) return "oracle: " + v.error;
  return v.valid ? "" : "a feasible point beats the presolved optimum";
}

struct ParallelColumnsWork : DenseMipWork {
  // The records of every test go through the library's postsolve over the original columns.
  int pass(int prior_calls = 0) {
    return mipdup_pass_duplicate_columns(&ctx(), &stack(), nullptr, &counters(), prior_calls);
  }
  // "" when the reduced model keeps the original's optimum and its optimum postsolves into a
  // feasible point of the original with that objective.
  std::string round_trip() {
    double constant = 0;
    DenseLp reduced = reduced_dense_model(ctx(), dense(), &constant);
    std::vector<double> x;
    double value = 0;
    const int r = plain_optimum(reduced, &x, &value);
    std::vector<double> original_x;
    double original_value = 0;
    const int o = plain_optimum(dense(), &original_x, &original_value);
    if (r != o) return "reduced verdict " + std::to_string(r) + " against " + std::to_string(o);
    if (r != 0) return "";
    PresolveStack columns = stack();
    columns.orig_ncols = columns.reduced_ncols = static_cast<int32_t>(x.size());
    columns.appended_count = 0;
    if (mippre_postsolve(columns, nullptr, x.data(), x.data()) != 0) return "invalid record";
    const std::string violation = mip_point_violation(dense(), x, 1e-6);
    if (!violation.empty()) return "postsolved point: " + violation;
    const double objective = mip_objective(dense(), x);
    if (std::fabs(objective - (value + constant)) > 1e-6 * (1 + std::fabs(objective)))
      return "postsolved objective " + std::to_string(objective) + " against " +
             std::to_string(value + constant);
    return nothing_better(dense(), objective);
  }
  int live_columns() const {
    int live = 0;
    for (int j = 0; j < mip.work.ctx.lp.col_count; ++j) live += mip.ctx.col_status[j] >= 0;
    return live;
  }
};

#endif
