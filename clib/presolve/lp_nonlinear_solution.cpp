// The nonlinear part of a mapped solution: slacks, reduced costs and the objective from the
// original's evaluation routine.
#include "presolve/lp_nonlinear_solution.h"

#include <new>
#include <vector>

#include "core/error_path.h"
#include "model/query_model.h"
#include "model/solver_model.h"
#include "presolve/lp_postsolve.h"
#include "presolve/lp_reduced_eval.h"
#include "zunka.h"

namespace {

// In value mode the calls pass no columns and read the result through v; in gradient mode they
// pass a column list and ignore the value.
constexpr int kModeValue = 1;
constexpr int kModeGradient = 2;

// The nonlinear entries of the model by row: the columns of each row's nonlinear entries with
// the entries' stored coefficients.
struct NonlinearRows {
  // cols[i][k] and coefs[i][k] describe one entry, so the two lists must grow together.
  std::vector<std::vector<int>> cols;
  std::vector<std::vector<double>> coefs;
};

int read_rows(SolverModel *model, NonlinearRows *rows) {
  const int m = model->num_rows;
  rows->cols.assign(m, {});
  rows->coefs.assign(m, {});
  // One slot per row holds a column without repeated rows; a model without rows still gets one
  // slot, so data() points at storage.
  std::vector<int> found(m > 0 ? m : 1);
  std::vector<double> values(found.size());
  for (int j = 0; j < model->num_cols; ++j) {
    int count = 0;
    ZK_CALL(query_nlp_column(model, j, &count, found.data(), values.data()));
    // Turns the column-wise query into row lists: column 3 with entries in rows 0 and 2 is
    // appended to both lists. As j ascends, a row's columns come out ascending.
    for (int k = 0; k < count; ++k) {
      rows->cols[found[k]].push_back(j);
      rows->coefs[found[k]].push_back(values[k]);
    }
  }
  return 0;
}

struct Evaluator {
  SolverModel *model;
  FdeRoutine routine;
  const double *x;
  std::vector<double> gradient;
  int failed = 0;
  // x stays the same for the evaluator's life, so the first call announces a new point and later
  // ones pass 0. Moving x needs a new Evaluator or this flag set back to 1.
  int new_point = 1;

  double value(int row) {
    double v = 0.0;
    routine(model, model->funcalc_cb_data, 0, row, kModeValue, x, new_point, nullptr, 0, &v,
            nullptr, &failed);
    new_point = 0;
    return v;
  }
  // The gradient of `row` over `cols`, into gradient[col].
  void take_gradient(int row, const std::vector<int> &cols) {
    // gradient is indexed by column and shared between rows, so read it just at the columns asked
    // for and before the next call.
    double unused = 0.0;
    routine(model, model->funcalc_cb_data, 0, row, kModeGradient, x, new_point, cols.data(),
            static_cast<int>(cols.size()), &unused, gradient.data(), &failed);
    new_point = 0;
  }
};

// Corrects in place what the replay left in v. The slacks are overwritten but the reduced costs
// are adjusted by differences, so a second run on the same v would apply those twice.
int fill(SolverModel *model, const PresolveStack *stack, const OriginalVectors &v) {
  const auto routine = reinterpret_cast<FdeRoutine>(model->funcalc_cb);
  if (!routine) return ZKERR_NUMERIC_INSTABILITY;
  NonlinearRows rows;
  ZK_CALL(read_rows(model, &rows));
  Evaluator e{model, routine, v.x, std::vector<double>(model->num_cols, 0.0)};
  for (int i = 0; i < model->num_rows; ++i) {
    const std::vector<int> &cols = rows.cols[i];
    if (cols.empty()) continue;
    // The value covers the whole row, linear entries included: rhs 10 and value 7 give slack 3.
    v.s[i] = model->rhs[i] - e.value(i);
    // With y = 2, stored coefficient 1 and derivative 4, the replay had subtracted 2; adding 2 *
    // (1 - 4) = -6 brings the total to -8 = -2 * 4.
    e.take_gradient(i, cols);
    // The replay took the stored coefficient for the entry's derivative.
    for (size_t k = 0; k < cols.size(); ++k)
      v.d[cols[k]] += v.y[i] * (rows.coefs[i][k] - e.gradient[cols[k]]);
  }
  if (model->nlp_obj_nz > 0) {
    const std::vector<int> cols(model->nlp_obj_cols, model->nlp_obj_cols + model->nlp_obj_nz);
    if (!genpre_answered_objective_gradient(stack, v.x, cols.data(), model->nlp_obj_nz,
                                            e.gradient.data()))
      e.take_gradient(-1, cols);
    // Swaps the stored cost for the derivative: cost 3 and derivative 5 add 2.
    for (int j : cols) v.d[j] += e.gradient[j] - model->obj_coef[j];
  }
  // A failed evaluation does not stop the loops, so v has been rewritten by the time the error is
  // returned.
  return e.failed == 0 ? 0 : ZKERR_NUMERIC_INSTABILITY;
}

}  // namespace

bool genpre_has_nonlinear_part(const SolverModel *model) {
  return model->nlp_nz > 0 || model->nlp_obj_nz > 0 || model->instr_loaded != 0;
}

int genpre_nonlinear_solution(SolverModel *model, const PresolveStack *stack,
                              const OriginalVectors &v) {
  try {
    return fill(model, stack, v);
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
}

int genpre_nonlinear_objective(SolverModel *model, const PresolveStack *stack, const double *x,
                               double *value) {
  const auto routine = reinterpret_cast<FdeRoutine>(model->funcalc_cb);
  *value = model->obj_const;
  // *value already holds the constant when the routine is missing.
  if (!routine) return ZKERR_NUMERIC_INSTABILITY;
  double v = 0.0;
  int failed = 0;
  if (!genpre_answered_objective(stack, x, &v))
    routine(model, model->funcalc_cb_data, 0, -1, kModeValue, x, 1, nullptr, 0, &v, nullptr,
            &failed);
  *value += v;
  return failed == 0 ? 0 : ZKERR_NUMERIC_INSTABILITY;
}
