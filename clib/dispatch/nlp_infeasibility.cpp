// The infeasibility reduction of the nonlinear start-point procedure (see nlp_infeasibility.h).
#include "dispatch/nlp_infeasibility.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "core/sparse_matrix.h"
#include "dispatch/lp_subsolve.h"
#include "dispatch/nlp_start_point_int.h"
#include "mipdata/bb_tighten.h"
#include "mipdata/bblpdata.h"
#include "model/callback_dispatch.h"
#include "model/modify.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/sparse_matrix_model.h"
#include "nlp/nlp_params.h"
#include "zunka.h"

namespace {

// Threshold of the doubled linear violation in the evaluations of the driver and the steps.
constexpr double kLinearTwiceThreshold = 1e-5;
// A point whose violation stays below it is good enough to start from.
constexpr double kGoodViolation = 0.01;
// Tries of the repair.
constexpr int kRepairTries = 4;
// The coordinate search keeps away from values beyond it.
constexpr double kSearchLimit = 1e8;
// At most this many tries per column in the coordinate search.
constexpr int kMaxColumnTries = 100;

// The failure measure of an entry whose evaluation left v: above 0 however v came out.
double failure_measure(double v) {
  // A NaN or infinite v counts as 0, so such a failure measures 1e-6, while v = -3 gives 3.000001.
  // The added 1e-6 lets the rest of the code take "measure above 0" as "this entry failed".
  return (std::isfinite(v) ? std::fabs(v) : 0.0) + 1e-6;
}

// One evaluation of a point: the failure index (stopping) or count (counting), the violation,
// the failures' sum and the merit.
struct PointState {
  // When stopping, this is 1 for the objective and i + 2 for row i, so two values compare by how
  // far the evaluation got, not by how many entries failed. In counting mode it is the number of
  // failures.
  int errors = 0;
  double viol = 0.0;
  double failure_sum = 0.0;
  double merit = 0.0;
};

PointState evaluate(SolverModel *model, int nA, const double *x, double *q, double *F, int kind,
                    double threshold, double penalty, double bigm) {
  // ctrylle_eval_rows adds to the violation and the sums, so each evaluation needs this zeroed
  // state.
  PointState s;
  ctrylle_eval_rows(model, nA, q, threshold, &s.viol, &s.errors, &s.failure_sum, F, kind, x);
  // A point that evaluates is ranked by its signed objective plus the penalized violation. A
  // failing one gets bigm, or in counting mode bigm times one more than the failures' sum, so that
  // worse failures rank lower.
  if (s.errors == 0)
    s.merit = objective_sign(model) * q[0] + std::fabs(penalty) * s.viol;
  else
    s.merit = kind == kEvalCounting ? (s.failure_sum + 1) * bigm : bigm;
  return s;
}

// Counts each row once, unlike the evaluation kind that may add the linear violation a second
// time.
double total_violation(const SolverModel *model, const double *r) {
  double sum = 0.0;
  for (int i = 0; i < model->num_rows; ++i) sum += ctrylle_row_violation(model->con_types[i], r[i]);
  return sum;
}

int count_failures(const std::vector<double> &F) {
  return static_cast<int>(std::count_if(F.begin(), F.end(), [](double f) { return f > 0; }));
}

// Whether some model column is away from 0.
bool has_nonzero_column(const SolverModel *model, int nA, const double *x) {
  // The last nA columns are left out, so a point in which only those are nonzero counts as all
  // zero.
  const double tol = model->nlp_params->nlp_coef_zero_tol;
  for (int j = 0; j < model->num_cols - nA; ++j)
    if (std::fabs(x[j]) > tol) return true;
  return false;
}

// Puts the right-hand sides back to `saved` where they differ.
int restore_rhs(SolverModel *model, const std::vector<double> &saved) {
  std::vector<int> rows;
  std::vector<double> values;
  // An exact comparison is right here because `saved` is a plain copy of the same array. Rows that
  // never changed are left out of the one batched change.
  for (int i = 0; i < model->num_rows; ++i)
    if (model->rhs[i] != saved[i]) {
      rows.push_back(i);
      values.push_back(saved[i]);
    }
  if (rows.empty()) return 0;
  return modify_rhs(model, static_cast<int>(rows.size()), rows.data(), values.data());
}

// Tightens lo and up by bound propagation over the model's rows (at most ten passes).
void tighten_bounds(SolverModel *model, std::vector<double> *lo, std::vector<double> *up) {
  const double tol = std::max(model->lp_params->solver_feastol, 1e-8);
  BbLpData data;
  // If the working data cannot be set up, lo and up keep the values they came with. The data is
  // freed on either outcome.
  if (bblpdata_create(model, 1, 1, &data, 0, 0, 0, 0.0, 0, 0) == 0) {
    std::vector<double> work(2 * static_cast<size_t>(data.col_count) + data.row_count);
    if (bblpdata_reset_rows_model(&data, model, work.data(), 0, nullptr, nullptr, nullptr)) {
      const BbObjectiveLimits no_objective{0, -1e30, 1e30};
      for (int pass = 0; pass < 10; ++pass) {
        int count = 0;
        // Passes work on the bounds inside `data`, and a return other than 1 ends them. The bounds
        // reached so far are copied out in that case too.
        if (bblpdata_tighten_bounds(&data, data.lower.data(), data.upper.data(), data.rhs.data(),
                                    no_objective, nullptr, nullptr, nullptr, tol, tol, nullptr,
                                    nullptr, 0, &count) != 1)
          break;
      }
      const size_t n = std::min(lo->size(), data.lower.size());
      std::copy(data.lower.begin(), data.lower.begin() + n, lo->begin());
      std::copy(data.upper.begin(), data.upper.begin() + n, up->begin());
    }
  }
  bblpdata_free(&data);
}

// One column entry as the coordinate search reads it.
struct ColumnEntry {
  int row;
  double coef;
  bool nonlinear;
};

std::vector<ColumnEntry> column_entries(const SolverModel *model, int j) {
  std::vector<ColumnEntry> entries;
  for (int k = 0; k < model->col_len[j]; ++k) {
    const int slot = model->col_begin[j] + k;
    entries.push_back({model->a_rows[slot], model->a_values[slot], false});
  }
  // The nonlinear mark is put on stored matrix entries, so a nonlinear row in which the column has
  // no stored entry does not appear in the result.
  for_nonlinear_rows(model, j, [&](int row) {
    for (ColumnEntry &e : entries)
      if (e.row == row) e.nonlinear = true;
  });
  return entries;
}

// The next step after a try that lowered the violation (or, on a first try, changed nothing):
// growing while the violation on entry is large against the change, else halving, and turned
// back small at a bound.
double grown_step(double step, double viol_in, double change, double x0, double lo, double up) {
  // With viol_in 100 and change -2 the step grows, for example from 0.0005 to 1.002, and the added
  // 1 is what makes tiny steps useful quickly. With change -20 it is halved instead.
  step = viol_in > 10 * std::fabs(change) ? (step < 0 ? 4 * step - 1 : 4 * step + 1) : step / 2;
  // x0 is the position after the try. At a bound the same direction leads nowhere, so the step is
  // reversed and cut to a hundredth.
  if (!(x0 > lo && x0 < up)) step /= -100;
  return step;
}

// The coordinate search on one column.
class ColumnSearch {
 public:
  // x and r are borrowed and updated in place, and r must hold the residuals of x on entry.
  // viol_in stays fixed for all columns searched with this object, so step growth is judged
  // against the violation at the start.
  ColumnSearch(SolverModel *model, ModelEvaluator *eval, double *x, double *r, double viol_in)
      : model_(model), eval_(eval), x_(x), r_(r), viol_in_(viol_in) {
    const double fs = model->lp_params->solver_feastol;
    t_small_ = 10 * fs;
    r_trial_.assign(static_cast<size_t>(model->num_rows), 0.0);
  }
  int run(int j, double lo, double up, bool in_objective);

 private:
  int report(double change);

  SolverModel *model_;
  ModelEvaluator *eval_;
  double *x_;
  double *r_;
  double viol_in_;
  double t_small_ = 0;
  std::vector<double> r_trial_;
};

int ColumnSearch::report(double change) {
  LpSolution *sol = model_->lp_solution;
  // The callback sees the size of the current change through pinfeas, which this overwrites on
  // each try.
  sol->pinfeas = std::fabs(change);
  const double limit = model_->time_limit ? *model_->time_limit : -1.0;
  const int answer = callback_dispatch(model_, sol->start, limit, kLocLocalNlp, 0);
  if (answer < 0) return ZKERR_USER_INTERRUPT;
  if (answer > 0) return ZKERR_TIME_LIMIT;
  return 0;
}

// Tries to move column j (bounds lo, up) so that its nonlinear rows' violation falls and the
// total does not rise; each move first kept inside the search limits.
int ColumnSearch::run(int j, double lo, double up, bool in_objective) {
  const std::vector<ColumnEntry> entries = column_entries(model_, j);
  const char *types = model_->con_types;
  const double lo2 = std::max(lo, -kSearchLimit), up2 = std::min(up, kSearchLimit);
  double x0 = x_[j];
  // The first step is relative to the value: 0.0005 at x0 = 0 and about 0.5 at x0 = 1000. Beyond
  // 1e5 the factor is ten feasibility tolerances, which keeps the step from becoming huge.
  const double d = (1 + std::fabs(x0)) * (std::fabs(x0) > 1e5 ? t_small_ : 5e-4);
  // The first move goes up, unless x0 already sits at its upper bound, and is cut at the search
  // limits.
  double step = x0 < up - (std::fabs(up) + 1) * t_small_ ? std::min(up2, x0 + d) - x0
                                                         : std::max(lo2, x0 - d) - x0;
  // k starts at -1 to mark the first try, which gets second chances that later ones do not. With
  // limit 4 the loop makes at most five tries unless a large gain extends it below.
  int k = -1, limit = 4;
  bool accepted = false;
  for (int tries = 0; tries < kMaxColumnTries; ++tries) {
    // A step that would reach the upper limit is shortened to a tenth of the room left: from 9
    // towards 10 with step 4 it becomes 0.1. When the step is at most 1 or the room is tiny, it is
    // turned downward instead, and the search ends if there is no room below either.
    if (x0 + step >= up2 - t_small_) {
      if (k >= 0 && up2 - x0 < t_small_) break;
      if (step <= 1 || up2 - x0 <= 5e-4) {
        if (x0 - lo2 <= 5e-4) break;
        step = -std::min((x0 - lo2) / 10, step / 10);
      } else {
        step = (up2 - x0) / 10;
      }
    }
    // The mirror case for the lower limit. It comes second, so a step just turned downward above
    // is checked here as well.
    if (x0 + step < lo2 + t_small_) {
      if (k >= 0 && x0 - lo2 < t_small_) break;
      if (step >= -1 || x0 - lo2 <= 5e-4) {
        if (up2 - x0 <= 5e-4) break;
        step = std::min((up2 - x0) / 10, -step / 10);
      } else {
        step = -(x0 - lo2) / 10;
      }
    }
    x_[j] = x0 + step;
    double value = 0.0;
    // The objective is evaluated only to learn whether it can be; its value plays no part in
    // accepting the move. The first evaluation at a new point passes true for `fresh`, and later
    // ones at the same point pass false.
    bool failed = in_objective && !eval_->value(-1, x_, true, &value);
    bool fresh = !in_objective;
    // A gathers the change in violation of the nonlinear rows and B that of the linear ones.
    // Linear residuals follow from step times coefficient, without an evaluation.
    double A = 0.0, B = 0.0;
    for (const ColumnEntry &e : entries) {
      if (failed) break;
      const int i = e.row;
      if (e.nonlinear) {
        failed = !eval_->value(i, x_, fresh, &value);
        fresh = false;
        if (failed) break;
        r_trial_[i] = value - model_->rhs[i];
        A += ctrylle_row_violation(types[i], r_trial_[i]) - ctrylle_row_violation(types[i], r_[i]);
      } else {
        r_trial_[i] = r_[i] + step * e.coef;
        B += ctrylle_row_violation(types[i], r_trial_[i]) - ctrylle_row_violation(types[i], r_[i]);
      }
    }
    // The callback is asked before the move is judged. On a stop only x has to be put back, since
    // the trial residuals are still apart from r.
    const int rc = report(std::max(A, B));
    if (rc != 0) {
      x_[j] = x0;
      return rc;
    }
    // The nonlinear part must not rise and the total must fall. A gain of A = -5 may cost the
    // linear rows 0.4 but not 0.6, because a loss above a tenth of the gain is refused even though
    // the total would improve.
    if (!failed && A <= 0 && A + B < 0 && !(A < 0 && B > 0 && B > -A / 10)) {
      // Rows outside this column cannot have changed, so copying these entries keeps r in step
      // with x.
      for (const ColumnEntry &e : entries) r_[e.row] = r_trial_[e.row];
      // Large gains buy more tries: either k is held back by one, which cancels this round's
      // increment, or the limit grows by one. The loop bound still caps the total.
      if (-A > 100 && B < 0) {
        if (std::fabs(B) > 0.001 * std::fabs(A))
          k -= 1;
        else
          limit = std::min(limit + 1, kMaxColumnTries);
      }
      x0 = x_[j];
      step = grown_step(step, viol_in_, A, x0, lo2, up2);
      accepted = true;
    } else {
      x_[j] = x0;
      // The first refusal after an accepted move means the grown step overshot, so it is cut
      // sharply and tried once more. A second refusal in a row ends the search.
      if (accepted) {
        step /= std::fabs(step) >= 100 ? 1000 : 100;
        accepted = false;
      } else if (k >= 0) {
        break;
      } else if (!failed && A + B == 0) {
        // A first try that changed no violation was too small to show anything, so it is enlarged
        // in the same direction. A try that made things worse is reversed, and a failed one is
        // also cut to a tenth.
        step = grown_step(step, viol_in_, A, x0, lo2, up2);
      } else {
        step = failed ? -step / 10 : -step;
      }
    }
    if (++k >= limit) break;
  }
  return 0;
}

}  // namespace

// r is the row's value minus its right-hand side. For r = -2 an 'E' row is violated by 2, an 'L'
// row by 0, and a row of a type not listed by 2.
double ctrylle_row_violation(char type, double r) {
  switch (type) {
    case 'E':
      return std::fabs(r);
    case 'L':
      return std::max(r, 0.0);
    case 'N':
      return 0.0;
    default:
      return std::max(-r, 0.0);
  }
}

// Fills q with the objective in q[0] and row i's residual in q[1 + i], leaving out the last nA
// columns, so their values never hide a violation. `viol` and `failure_sum` are added to and must
// be zeroed by the caller; F may be null. After a stopping failure `viol` covers only the rows
// before it.
void ctrylle_eval_rows(SolverModel *model, int nA, double *q, double threshold, double *viol,
                       int *errors, double *failure_sum, double *F, int kind, const double *x) {
  const int m = model->num_rows, nm = model->num_cols - nA;
  // Linear values first: a stopping evaluation leaves the rows behind a failure with these.
  q[0] = model->obj_const;
  std::fill(q + 1, q + 1 + m, 0.0);
  for (int j = 0; j < nm; ++j) {
    if (x[j] == 0.0) continue;
    q[0] += model->obj_coef[j] * x[j];
    for (int k = 0; k < model->col_len[j]; ++k) {
      const int slot = model->col_begin[j] + k;
      q[1 + model->a_rows[slot]] += model->a_values[slot] * x[j];
    }
  }
  for (int i = 0; i < m; ++i) q[1 + i] -= model->rhs[i];
  // Failure measures behind a stopping failure would otherwise keep what an earlier evaluation
  // left there, and the repair would chase them.
  if (F) std::fill(F, F + m + 1, 0.0);
  ModelEvaluator eval(model, nA);
  const bool objective_nonlinear = model->nlp_obj_cols && model->nlp_obj_nz > 0;
  bool fresh = true;
  double linear_violation = 0.0;
  for (int i = 0; i <= m; ++i) {
    const bool nonlinear = i == 0 ? objective_nonlinear : row_is_nonlinear(model, i - 1);
    // Without an evaluation routine a nonlinear row keeps its linear value from above.
    if (nonlinear && eval.has_routine()) {
      double value = 0.0;
      const bool ok = eval.value(i - 1, x, fresh, &value);
      fresh = false;
      if (!ok) {
        if (F) F[i] = failure_measure(value);
        if (kind != kEvalCounting) {
          *errors = i + 1;
          return;
        }
        *errors += 1;
        *failure_sum += failure_measure(value) - 1e-6;
        continue;
      }
      // The evaluated value replaces the linear one rather than adding to it, so it has to cover
      // the whole row, linear terms included.
      q[i] = i == 0 ? value + model->obj_const : value - model->rhs[i - 1];
    }
    if (i == 0) continue;
    const double v = ctrylle_row_violation(model->con_types[i - 1], q[i]);
    *viol += v;
    if (!nonlinear) linear_violation += v;
  }
  // With linear violation 3 and nonlinear violation 2 this yields 8 instead of 5, which favours
  // points that satisfy the linear rows.
  if (kind == kEvalStoppingLinearTwice && linear_violation > threshold) *viol += linear_violation;
}

// Writes only bounds that differ from the model's. With clamp set, magnitudes above 1e16 become
// 1e30 and those between 1e11 and 1e16 become 1e11, so 5e12 is written as 1e11; model bounds above
// 1e11 are then rewritten even if equal. Restoring must use clamp 0 to get the exact values back.
int ctrylle_set_bounds(SolverModel *model, const double *lower, const double *upper, int clamp) {
  auto written = [&](double v) {
    if (!clamp) return v;
    if (std::fabs(v) > 1e16) return std::copysign(1e30, v);
    if (std::fabs(v) > 1e11) return std::copysign(1e11, v);
    return v;
  };
  for (int j = 0; j < model->num_cols; ++j) {
    const double lo = written(lower[j]), up = written(upper[j]);
    if (lower[j] != model->lower[j] || (clamp && std::fabs(model->lower[j]) > 1e11))
      ZK_CALL(modify_lower_bounds(model, 1, &j, &lo));
    if (upper[j] != model->upper[j] || (clamp && std::fabs(model->upper[j]) > 1e11))
      ZK_CALL(modify_upper_bounds(model, 1, &j, &up));
  }
  return 0;
}

// Nonlinear rows, equalities and free rows keep their right-hand sides. The shift stays in the
// model until the caller undoes it, as solve_in_box does from its saved copy.
int ctrylle_shift_rhs(SolverModel *model, double d) {
  std::vector<int> rows;
  std::vector<double> values;
  for (int i = 0; i < model->num_rows; ++i) {
    const char type = model->con_types[i];
    if (row_is_nonlinear(model, i) || type == 'E' || type == 'N') continue;
    rows.push_back(i);
    values.push_back(model->rhs[i] - d);
  }
  if (rows.empty()) return 0;
  return modify_rhs(model, static_cast<int>(rows.size()), rows.data(), values.data());
}

// The elastic columns are the last nA of the model. The penalty's sign is dropped and the
// objective's sign applied, so callers may pass a negative penalty.
int ctrylle_set_elastic_costs(SolverModel *model, int nA, double penalty) {
  if (nA <= 0) return 0;
  std::vector<int> cols(static_cast<size_t>(nA));
  std::iota(cols.begin(), cols.end(), model->num_cols - nA);
  const std::vector<double> costs(cols.size(), std::fabs(penalty) * objective_sign(model));
  return modify_objective(model, nA, cols.data(), costs.data());
}

// Moves one column at a time to make failing functions evaluable, using F as both input and
// running state: F[0] is the objective's failure measure and F[1 + i] row i's. Only unfixed
// nonlinear columns that occur in a failing function are moved. Violations are ignored here; the
// coordinate search deals with those.
void ctrylle_get_start_point(SolverModel *model, int nA, double *x, const double *lo,
                             const double *up, int max_tries, int *failures, double *F,
                             const NlpMarks &marks) {
  const int nm = model->num_cols - nA;
  ModelEvaluator eval(model, nA);
  std::vector<double> G(static_cast<size_t>(model->num_rows) + 1, 0.0);
  std::vector<int> rows;
  for (int pass = 0; pass < max_tries; ++pass) {
    bool improved = false;
    for (int j = 0; j < nm; ++j) {
      const bool in_objective = marks.flags[j] & kNonlinearInObjective;
      if (!(marks.flags[j] & (kNonlinearInRow | kNonlinearInObjective)) || lo[j] == up[j]) continue;
      rows.clear();
      for_nonlinear_rows(model, j, [&](int i) { rows.push_back(i); });
      bool qualifies = in_objective && F[0] != 0;
      for (const int i : rows) qualifies |= F[1 + i] > 0;
      if (!qualifies) continue;
      const double d = (std::fabs(x[j]) + 1) * (x[j] > 1e5 ? 1e-6 : 5e-4);
      const double target = x[j] < up[j] ? std::min(up[j], x[j] + d) : std::max(lo[j], x[j] - d);
      double step = target - x[j];
      // Starting at -1 gives the first try a special role: it may be refused and the search still
      // goes on. With max_tries 4 a column gets at most five tries.
      for (int tries = -1;;) {
        const double x0 = x[j];
        x[j] = std::clamp(x0 + step, lo[j], up[j]);
        double sum = 0.0, value = 0.0;
        bool any_failed = false, fresh = true;
        auto measure = [&](int row) {
          const bool ok = eval.value(row, x, fresh, &value);
          fresh = false;
          // A failed trial is measured as the evaluation measures a failure, so that failing
          // again with the same value is no improvement.
          G[1 + row] = ok ? 0.0 : failure_measure(value);
          any_failed |= !ok;
          // Summed over the column's functions, this is negative when failures vanish or shrink
          // and positive when a function that worked now fails.
          sum += G[1 + row] - F[1 + row];
        };
        if (in_objective) measure(-1);
        for (const int i : rows) measure(i);
        if (sum < 0) {
          improved = true;
          if (in_objective) F[0] = G[0];
          for (const int i : rows) F[1 + i] = G[1 + i];
        } else {
          x[j] = x0;
          // A worse result turns the direction round. No change at all keeps it, and the step is
          // only enlarged below.
          if (sum != 0) step = -step;
          if (tries >= 0) break;
        }
        if (!any_failed) break;
        // A step of 0.0005 becomes 1.002, then 5.008, so a few tries can leave a region in which
        // nothing evaluates.
        step = step < 0 ? 4 * step - 1 : 4 * step + 1;
        if (tries >= 0 && (x[j] <= lo[j] || x[j] >= up[j])) break;
        if (++tries >= max_tries) break;
      }
    }
    if (!improved) break;
  }
  *failures =
      static_cast<int>(std::count_if(F, F + model->num_rows + 1, [](double f) { return f > 0; }));
}

// Runs the coordinate search on the columns of violated rows, updating x and r together; r must be
// the residuals of x. On success `viol` is recomputed with each row counted once, so it can drop
// although nothing moved when the caller's value counted the linear part twice. With the setting
// at 2 nothing is touched.
int ctrylle_kill_infeas(SolverModel *model, int nA, double *x, const double *lo, const double *up,
                        double *r, double *viol, const NlpMarks &marks, int attempt) {
  if (model->nlp_params->nlp_use_zunka_crash == 2) return 0;
  const int m = model->num_rows, nm = model->num_cols - nA;
  const double t_big = 1000 * model->lp_params->solver_feastol;
  struct Listed {
    int row;
    double violation;
  };
  std::vector<Listed> listed;
  for (int i = 0; i < m; ++i) {
    const double v = ctrylle_row_violation(model->con_types[i], r[i]);
    // Attempt 0 looks only at nonlinear rows and, below, only at marked columns; later attempts
    // take in linear rows and columns too.
    if ((attempt > 0 || row_is_nonlinear(model, i)) && v > t_big) listed.push_back({i, v});
  }
  // The worst rows come first, and the stable sort keeps equal ones in row order, so runs repeat.
  std::stable_sort(listed.begin(), listed.end(),
                   [](const Listed &a, const Listed &b) { return a.violation > b.violation; });
  if (!listed.empty()) {
    SparseMatrix *rows = lmatrix_load_model_rows(model, 0, 0, 1, 1e-16, 0);
    if (!rows) return ZKERR_OUT_OF_MEMORY;
    ModelEvaluator eval(model, nA);
    ColumnSearch search(model, &eval, x, r, *viol);
    int rc = 0;
    for (const Listed &l : listed) {
      // The violation is looked up again because moves made for an earlier row may have cured this
      // one.
      if (ctrylle_row_violation(model->con_types[l.row], r[l.row]) <= t_big) continue;
      for (int t = rows->start[l.row]; t < rows->start[l.row + 1] && rc == 0; ++t) {
        const int j = lmatrix_plain_index(rows->index[t]);
        if (j >= nm || (attempt == 0 && marks.flags[j] == 0)) continue;
        if (lo[j] == up[j] || lo[j] >= kSearchLimit) continue;
        rc = search.run(j, lo[j], up[j], marks.flags[j] & kNonlinearInObjective);
      }
      if (rc != 0) break;
    }
    lmatrix_free(&rows);
    if (rc != 0) return rc;
  }
  *viol = total_violation(model, r);
  return 0;
}

namespace {

// The linear steps' state: the point, its last evaluation and the penalty.
class LinearSteps {
 public:
  LinearSteps(SolverModel *model, int nA, double *z, const double *lo, const double *up, double *q,
              double *penalty, double bigm, const NlpMarks &marks, int attempt,
              LpOptimizer optimize)
      : model_(model),
        nA_(nA),
        z_(z),
        lo_(lo),
        up_(up),
        q_(q),
        penalty_(penalty),
        bigm_(bigm),
        marks_(marks),
        attempt_(attempt),
        optimize_(optimize),
        F_(static_cast<size_t>(model->num_rows) + 1, 0.0) {}

  // Refreshes q, the failure measures and `last_` for the current z. `kill` moves z and the
  // residuals but not `last_`, so callers must evaluate again or carry the violation over
  // themselves.
  PointState evaluate(int kind) {
    last_ =
        ::evaluate(model_, nA_, z_, q_, F_.data(), kind, kLinearTwiceThreshold, *penalty_, bigm_);
    return last_;
  }
  // Runs the coordinate search on z with the residuals of the last evaluation.
  int kill(double *viol) {
    return ctrylle_kill_infeas(model_, nA_, z_, lo_, up_, q_ + 1, viol, marks_, attempt_);
  }
  int raise_penalty(double incoming_violation);
  int spread();
  int repair();
  int stages(int *status, int *retry);
  const PointState &last() const { return last_; }

 private:
  void spread_from(const std::vector<double> &base, double b, double increment);
  int solve_in_box(int stage, double T, int lp_count, int *lp_status, int *retry,
                   double *last_step);

  SolverModel *model_;
  int nA_;
  double *z_;
  const double *lo_, *up_;
  double *q_;
  double *penalty_;
  double bigm_;
  const NlpMarks &marks_;
  int attempt_;
  LpOptimizer optimize_;
  std::vector<double> F_;
  PointState last_;
};

int LinearSteps::raise_penalty(double incoming_violation) {
  double cmax = 0.0;
  // Takes the largest coefficient among columns that enter the objective only linearly. Above 1e4
  // it becomes the penalty's size, with the sign kept; otherwise a penalty of -100 becomes -200,
  // or -300 if the incoming violation is at least 1e4.
  for (int j = 0; j < model_->num_cols - nA_; ++j)
    if (!(marks_.flags[j] & kNonlinearInObjective)) cmax = std::max(cmax, model_->obj_coef[j]);
  if (cmax > 1e4)
    *penalty_ = std::copysign(cmax, *penalty_);
  else
    *penalty_ *= incoming_violation < 1e4 ? 2 : 3;
  return ctrylle_set_elastic_costs(model_, nA_, *penalty_);
}

void LinearSteps::spread_from(const std::vector<double> &base, double b, double increment) {
  // Each round starts from the same base point, so the steps of earlier rounds do not pile up.
  std::copy(base.begin(), base.end(), z_);
  for (int j = 0; j < model_->num_cols - nA_; ++j) {
    const double lo = lo_[j], up = up_[j];
    double step = b + j * increment;
    // With b = 1.2345678, column 2 would move by 1.2592578, but bounds 0 and 10 limit the step to
    // 1.
    if (std::fabs(lo) <= 1e28 && std::fabs(up) <= 1e28) step = std::min(step, (up - lo) / 10);
    double &v = z_[j];
    v += step;
    if (v <= lo) v = lo + step;
    if (v >= up) v = up - step;
    // This overrides the moves above: a column that may go negative, or is not positive yet, lands
    // on a positive value where its upper bound allows. Bounds -5 and 8 give 1.2345678 in the
    // first round.
    if ((v <= 0 || lo < 0) && up > 0) v = std::min(b, up / 2);
  }
}

// Points spread over the columns from 1.2345678 (3.45678 without rows) upward, one unit more
// each round, until the merit is at most 1e7.
int LinearSteps::spread() {
  const bool rowless = model_->num_rows == 0;
  const double increment = rowless ? 1.2345 : 0.012345;
  const std::vector<double> base(z_, z_ + model_->num_cols);
  for (double b = rowless ? 3.45678 : 1.2345678; b <= 10; b += 1) {
    spread_from(base, b, increment);
    PointState s = evaluate(kEvalStoppingLinearTwice);
    // Only a point that evaluates has residuals worth searching on. The evaluation afterwards is
    // needed because the search has moved z.
    if (s.errors == 0 && s.viol > 1) {
      ZK_CALL(kill(&s.viol));
      evaluate(kEvalCounting);
    }
    if (last_.merit <= 1e7) break;
  }
  return repair();
}

// Repairs a point that cannot be evaluated; once the repair clears every failure, the coordinate
// search follows.
int LinearSteps::repair() {
  // A second round happens only if the first lowered the number of failures without clearing them
  // all.
  for (int round = 0; round < 2; ++round) {
    const int before = count_failures(F_);
    if (before == 0) return 0;
    int left = 0;
    ctrylle_get_start_point(model_, nA_, z_, lo_, up_, kRepairTries, &left, F_.data(), marks_);
    if (left == 0) {
      // The coordinate search needs residuals of the repaired point, and the repair does not
      // compute them.
      PointState s = evaluate(kEvalCounting);
      return kill(&s.viol);
    }
    if (left >= before) return 0;
  }
  return 0;
}

// One linear program: the box written into the model (stage 3 also shifts the linear
// inequalities), the solve, bounds and right-hand sides put back.
int LinearSteps::solve_in_box(int stage, double T, int lp_count, int *lp_status, int *retry,
                              double *last_step) {
  const int n = model_->num_cols, nm = n - nA_, m = model_->num_rows;
  std::vector<double> box_lo(lo_, lo_ + n), box_up(up_, up_ + n);
  const std::vector<double> saved_rhs(model_->rhs, model_->rhs + m);
  *last_step = T;
  if (stage == 3) {
    const bool fails = last_.errors > 0;
    std::vector<double> base_lo(box_lo), base_up(box_up);
    // When the point cannot be evaluated, the box is built from propagated bounds, which keeps the
    // linear program closer to values the rows allow.
    if (fails) tighten_bounds(model_, &base_lo, &base_up);
    for (int j = 0; j < nm; ++j) {
      if (marks_.flags[j] == 0) continue;
      const double lo = lo_[j], up = up_[j];
      double s = T;
      // A marked column with no matrix entries gets a much larger inset, held to 0.45 of its
      // range: a range of 10 gives at most 4.5 from each side and leaves a box of width 1.
      if (model_->col_len[j] == 0 &&
          ((marks_.flags[j] & kNonlinearInObjective) || std::fabs(model_->obj_coef[j]) < 1e-8))
        s = std::min(0.45 * (up - lo), j + 11.23);
      if (fails) s = std::min(0.1, 0.1 * (up - lo));
      *last_step = s;
      // A column free on both sides gets a fixed finite box, since an inset from an infinite bound
      // would leave it unbounded.
      if (box_lo[j] < -1e16 && box_up[j] > 1e16 && !fails) {
        box_lo[j] = 1.567;
        box_up[j] = 234.56;
        continue;
      }
      // With bounds 0 and 0.4 and s = 0.25 the lower end becomes 0.25 and the upper 0.15. They
      // cross, so the upper end is set to 0.3, three quarters of the way up.
      box_lo[j] = base_lo[j] + s;
      if (box_lo[j] > up) box_lo[j] = 0.75 * lo + 0.25 * up;
      box_up[j] = base_up[j] - s;
      if (box_up[j] < box_lo[j]) box_up[j] = 0.75 * up + 0.25 * lo;
    }
    ZK_CALL(ctrylle_shift_rhs(model_, *last_step));
  }
  // The box goes in without touching the caller's restart setting: the sub-solve asks for its
  // cold start through its own request, and no bound change here reads the setting.
  int rc = ctrylle_set_bounds(model_, box_lo.data(), box_up.data(), 1);
  if (rc == 0) {
    const int mode = attempt_ == 0 || lp_count == 0 ? 1 : 0;
    std::vector<double> deriv(static_cast<size_t>(n) + m);
    std::vector<int> index(static_cast<size_t>(n));
    rc = ctrylle_solve_lp(model_, lp_status, mode, nA_, z_, index.data(), deriv.data(), n, n + m,
                          *retry, optimize_);
  }
  // Both restores run even if writing the box or solving failed, so the model does not keep the
  // box. The first error wins over those of the restores.
  const int bounds_rc = ctrylle_set_bounds(model_, lo_, up_, 0);
  const int rhs_rc = restore_rhs(model_, saved_rhs);
  if (rc != 0) return rc;
  return bounds_rc != 0 ? bounds_rc : rhs_rc;
}

// The linear programs: stage 3 while T shrinks from 0.25 by a factor 100 down to 2.5e-11, then
// stage 4 within the model bounds; seven at most.
int LinearSteps::stages(int *status, int *retry) {
  // solve_in_box reads `last_.errors` to choose its box, so the point must be evaluated before the
  // first program.
  evaluate(kEvalStoppingLinearTwice);
  double T = 0.25;
  for (int stage = 3, lp_count = 0;; ++lp_count) {
    int lp_status = 0;
    double last_step = T;
    const int rc = solve_in_box(stage, T, lp_count, &lp_status, retry, &last_step);
    ctrylle_map_status(lp_status, rc, status);
    if (rc != 0) return rc;
    if (lp_status == 1 || lp_status == 2 || lp_status == 7) {
      // Saved now because the next evaluation overwrites `last_`.
      const bool failures_before = last_.errors > 0;
      PointState s = evaluate(kEvalStoppingLinearTwice);
      if (s.errors == 0) {
        const double P = std::fabs(*penalty_);
        last_.merit = P * s.viol + objective_sign(model_) * q_[0];
        if (s.viol > 1) {
          const double before = s.viol;
          ZK_CALL(kill(&s.viol));
          // A second search is worth its cost only when the first cut the violation below a tenth.
          if (s.viol < before / 10) ZK_CALL(kill(&s.viol));
          last_.viol = s.viol;
          // The objective is left out because the search updated the residuals but not q_[0],
          // which still belongs to the point before the moves.
          last_.merit = P * s.viol;
        }
        // A point that evaluates where the previous one did not is taken whatever its merit, and
        // so is the one from the last stage.
        if (last_.merit <= 1e10 || failures_before || stage == 4) {
          // After this loop q no longer holds the point's own residuals: equalities read 0 and
          // inequalities are moved by the step. The violation must be taken from `last_`.
          for (int i = 0; i < model_->num_rows; ++i) {
            const char type = model_->con_types[i];
            if (type == 'E')
              q_[1 + i] = 0.0;
            else if (type == 'L')
              q_[1 + i] += last_step;
            else if (type != 'N')
              q_[1 + i] -= last_step;
          }
          if (last_.viol < 1000) return 0;
          *penalty_ *= 2;
          // Matches the doubled penalty: merit P * v plus another P * v is 2P * v.
          last_.merit += last_.viol * P;
          return ctrylle_set_elastic_costs(model_, nA_, *penalty_);
        }
      } else {
        last_.merit = bigm_;
        if (stage == 4) return repair();
      }
    } else if (*retry) {
      // The point cannot be used and a retry is requested, so the remaining programs are skipped.
      return 0;
    }
    if (stage == 4) return 0;
    if (T > 1e-10)
      T /= 100;
    else
      stage = 4;
  }
}

}  // namespace

int ctrylle_lp_steps(SolverModel *model, int nA, double *z, const double *lo, const double *up,
                     int *status, int *eval_errors, double *q, double *viol, double *merit,
                     double *penalty, double bigm, const NlpMarks &marks, int attempt, int *retry,
                     LpOptimizer optimize) {
  const int m = model->num_rows;
  *eval_errors = 0;
  LinearSteps steps(model, nA, z, lo, up, q, penalty, bigm, marks, attempt, optimize);
  int rc = 0;
  // Also true for a model without rows. With no linear row to guide a linear program, points are
  // spread over the columns instead, and `status` is set here because no solve will set it.
  if (marks.nonlinear_rows == m) {
    *status = 0;
    // Must come before the outputs are written, since it reads the violation passed in.
    if (m > 0) rc = steps.raise_penalty(*viol);
    if (rc == 0) rc = steps.spread();
  } else {
    rc = steps.stages(status, retry);
  }
  *eval_errors = steps.last().errors;
  *viol = steps.last().viol;
  *merit = steps.last().merit;
  return rc;
}

namespace {

// Moves every column near a bound away from it, by half its range but at most `cap`.
void push_from_bounds(int n, double *x, const double *lo, const double *up, double cap) {
  for (int j = 0; j < n; ++j) {
    // With bounds 0 and 10, x = 0 moves to 5; with no upper bound it moves by the whole cap. A
    // fixed column has half-range 0 and stays.
    if (x[j] < lo[j] + 1e-5)
      x[j] = up[j] > 1e16 ? x[j] + cap : std::min(x[j] + (up[j] - lo[j]) / 2, x[j] + cap);
    else if (x[j] > up[j] - 1e-5)
      x[j] = lo[j] < -1e16 ? x[j] - cap : std::max(x[j] - (up[j] - lo[j]) / 2, x[j] - cap);
  }
}

// The moved copy of x tried on late attempts: small values raised by 1 (on attempt 4 placed 1
// inside a finite bound instead), kept inside the bounds.
std::vector<double> moved_copy(int n, const double *x, const double *lo, const double *up,
                               int attempt) {
  std::vector<double> moved(x, x + n);
  for (int j = 0; j < n; ++j) {
    if (std::fabs(x[j]) >= 1) continue;
    double &v = moved[j];
    // On attempt 4 a lower bound above -1e6 wins over the upper one: bounds 2 and 50 give 3, no
    // lower bound and upper bound 50 give 49, and none at all gives 1.
    if (attempt == 4)
      v = lo[j] > -1e6 ? lo[j] + 1 : (up[j] < 1e6 ? up[j] - 1 : 1);
    else
      v = x[j] + 1;
    if (v < lo[j]) {
      if (up[j] - lo[j] > 10)
        v = lo[j] + 1;
      else
        v = lo[j] == 0 ? up[j] : lo[j];
      v = std::min(v, up[j]);
    }
  }
  return moved;
}

}  // namespace

int ctrylle_reduce_infeasibility(SolverModel *model, int nA, int mode, int *status, const int *done,
                                 double penalty, double bigm, double *q, double *x,
                                 const double *lo, const double *up, double *y,
                                 const NlpMarks &marks, int attempt, int *retry) {
  const int n = model->num_cols, m = model->num_rows;
  int result = ctrylle_set_elastic_costs(model, nA, penalty);
  // The elastic costs were set from the size of the penalty alone, and the merit uses its size
  // too, so the flip affects neither.
  if (model->obj_sense == -1) penalty = -penalty;
  std::vector<double> F(static_cast<size_t>(m) + 1, 0.0);
  auto eval = [&](const double *point) {
    return evaluate(model, nA, point, q, F.data(), kEvalStoppingLinearTwice, kLinearTwiceThreshold,
                    penalty, bigm);
  };
  auto kill = [&](PointState *s) {
    return ctrylle_kill_infeas(model, nA, x, lo, up, q + 1, &s->viol, marks, attempt);
  };
  PointState px = eval(x);
  if (px.errors >= 1) {
    int failures = 0;
    ctrylle_get_start_point(model, nA, x, lo, up, kRepairTries, &failures, F.data(), marks);
    px = eval(x);
    if (px.errors >= 1) ZK_CALL(kill(&px));
  }
  // Both points are evaluated with the stopping kind, so `errors` compares where the first failure
  // lies. With equal positions y must have less than half the violation, and x must not be good
  // enough already.
  if (attempt == 0) {
    const PointState py = eval(y);
    if ((py.errors < px.errors && (px.viol > kGoodViolation || py.viol < px.viol)) ||
        (py.errors == px.errors && py.viol < 0.5 * px.viol && px.viol > kGoodViolation)) {
      std::copy(y, y + n, x);
      px = py;
    } else {
      // Evaluating y overwrote q and F, and the search below needs the residuals of x.
      px = eval(x);
    }
  }
  if (*done) return result;
  double vb = px.viol;
  bool to_linear_steps = false;
  if (px.errors < 1 && px.viol > kGoodViolation) {
    vb = px.viol;
    ZK_CALL(kill(&px));
    // Late attempts that gained less than 10 from the search and are still violated by more than
    // 0.2 count as stuck, so a moved point is tried.
    if (attempt >= 3 && px.viol > 0.2 && std::fabs(px.viol - vb) < 10) {
      const std::vector<double> moved = moved_copy(n, x, lo, up, attempt);
      PointState pm = {};
      ctrylle_eval_rows(model, nA, q, 1e-4, &pm.viol, &pm.errors, &pm.failure_sum, F.data(),
                        kEvalStoppingLinearTwice, moved.data());
      // The moved point may fail to evaluate; its violation is then only partial, and it is sent
      // to the linear steps rather than accepted as a start.
      if (pm.viol < 1e6 || attempt == 5) {
        std::copy(moved.begin(), moved.end(), x);
        px.viol = pm.viol;
        px.errors = pm.errors;
        to_linear_steps = pm.errors > 0;
      }
    }
  }
  if (!to_linear_steps && mode == 2 && px.errors < 1) {
    // On attempt 0 a violation of 1 or more is refused. Later, 12 is refused if it came down from
    // 50 but accepted if it came down from 500, since a more than tenfold fall shows progress. An
    // all-zero point is not accepted either.
    const bool refused = px.viol >= 1 && (attempt == 0 || (px.viol >= 10 && vb <= 10 * px.viol));
    if (!refused && has_nonzero_column(model, nA, x)) {
      *status = kStartPointReady;
      return result;
    }
  }
  // The linear steps work on y, so x survives for the comparison afterwards.
  std::copy(x, x + n, y);
  int ey = 0;
  double vy = px.viol, merit = 0.0;
  ZK_CALL(ctrylle_lp_steps(model, nA, y, lo, up, status, &ey, q, &vy, &merit, &penalty, bigm, marks,
                           attempt, retry));
  if (mode != 2 || (ey < 1 && (*status == 0 || *status == kStartPointReady))) {
    // On attempts 1 and 2 a result that did not cut the violation below a tenth is dropped, and x
    // itself is pushed off its bounds to give the next attempt a different start. The negated test
    // also catches a violation that is not a number.
    if ((attempt == 1 || attempt == 2) && !(vy < px.viol / 10))
      push_from_bounds(n, x, lo, up, attempt == 1 ? 1000 : 10000);
    else
      std::copy(y, y + n, x);
  } else {
    // Here y must be better in both measures to replace x. Near-zero entries of whichever point
    // remains are then set to 0.001.
    if (ey < px.errors && vy < px.viol) std::copy(y, y + n, x);
    for (int j = 0; j < n; ++j)
      if (std::fabs(x[j]) < 1e-10) x[j] = 0.001;
  }
  return result;
}
