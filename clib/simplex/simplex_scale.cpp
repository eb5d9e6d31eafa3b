// The scaling report of the simplex: after the first run on a work record, the ranges of the
// data as the simplex saw them (scaled by the outside engine's row and column factors) go into
// the model's statistics record, with their bad-scale flags and, at LP print level 2 or more,
// a table of them; and the wide-objective flag, from the costs as given, that the choice of
// method for relaxations reads.
//
// The engine scales a x by row factors r and column factors s: entry a_ij becomes r_i a_ij s_j,
// cost c_j becomes c_j s_j, right-hand side b_i becomes r_i b_i and bound v of column j becomes
// v / s_j (infinite bounds stay infinite).
#include <cmath>
#include <cstdio>

#include "core/param_blocks.h"
#include "model/model_stats.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "simplex/lp_interface.h"
#include "simplex/simplex_scale.h"
#include "simplex/simplex_work.h"

namespace {

// Tolerances of the bad-scale test, as the statistics report uses them.
constexpr double kMatrixTol = 1e-9;
constexpr double kVectorTol = 1e-12;
// The wide-objective rule: costs spanning more than this, the largest below kWideMax.
constexpr double kWideSpan = 1e7;
constexpr double kWideMax = 1000.0;

// Ranges of the vectors (right-hand sides, lower and upper bounds) without a counted value.
constexpr double kEmptyVector = 1e-100;

double scaled_bound(double value, double factor) {
  return std::fabs(value) >= kSolverInfinity ? value : value / factor;
}

// The ranges of the model's data as the engine saw it, gathered value by value:
// r = a_max, a_min, b_max, b_min, c_max, c_min, u_max, u_min, l_max, l_min.
void scaled_ranges(const SolverModel *model, const double *row_scale, const double *col_scale,
                   double *r) {
  auto row_factor = [&](int32_t i) { return row_scale ? row_scale[i] : 1.0; };
  ModelAbsRange matrix, cost, rhs, lower, upper;
  for (int32_t j = 0; j < model->num_cols; ++j) {
    const double s = col_scale ? col_scale[j] : 1.0;
    const int32_t begin = model->col_begin[j];
    for (int32_t k = begin; k < begin + model->col_len[j]; ++k)
      matrix.add(row_factor(model->a_rows[k]) * model->a_values[k] * s);
    cost.add_below((model->obj_coef ? model->obj_coef[j] : 0.0) * s, kSolverInfinity);
    lower.add_below(scaled_bound(model->lower ? model->lower[j] : 0.0, s), kSolverInfinity);
    upper.add_below(scaled_bound(model->upper ? model->upper[j] : kSolverInfinity, s),
                    kSolverInfinity);
  }
  for (int32_t i = 0; i < model->num_rows; ++i)
    rhs.add_below(row_factor(i) * (model->rhs ? model->rhs[i] : 0.0), kSolverInfinity);
  r[0] = matrix.hi;
  r[1] = matrix.lo;
  rhs.report(kEmptyVector, &r[2], &r[3]);
  cost.report(kEmptyVector, &r[4], &r[5]);
  upper.report(kSolverInfinity, &r[6], &r[7]);
  lower.report(kEmptyVector, &r[8], &r[9]);
}

// The wide-objective flag from the costs as the model holds them. The column factors stay out:
// they follow the rows of each new record (a search's cut rows move them), so a flag read through
// them changed the method of the search's relaxations with every record, where the spread of the
// costs themselves had not changed.
void set_wide_objective(SolverModel *model) {
  ModelAbsRange cost;
  for (int32_t j = 0; j < model->num_cols; ++j)
    cost.add_below(model->obj_coef ? model->obj_coef[j] : 0.0, kSolverInfinity);
  double max = 0, min = 0;
  cost.report(kEmptyVector, &max, &min);
  const bool has_costs = min > 0 && max >= min && min < kSolverInfinity;
  model->wide_objective = has_costs && max > kWideSpan * min && max < kWideMax ? 1 : 0;
}

int32_t bad_scale_flags(const double *ranges) {
  // ranges: a_max, a_min, b_max, b_min, c_max, c_min, u_max, u_min, l_max, l_min.
  auto bad = [](double max, double min, double tol) { return min > 0 && max / min > 1.0 / tol; };
  int32_t flags = 0;
  if (bad(ranges[0], ranges[1], kMatrixTol)) flags |= 1;
  if (bad(ranges[2], ranges[3], kVectorTol)) flags |= 2;
  if (bad(ranges[8], ranges[9], kVectorTol)) flags |= 4;
  if (bad(ranges[6], ranges[7], kVectorTol)) flags |= 8;
  if (bad(ranges[4], ranges[5], kVectorTol)) flags |= 16;
  return flags;
}

void log_line(SolverModel *model, const char *text) {
  if (model->log_cb) model->log_cb(model, text, model->log_cb_data);
}

// "\n<label>: <min> <max> <log10 of max/min> <mark>" per scaled vector.
void report_ranges(SolverModel *model, const double *ranges) {
  struct Line {
    const char *label;
    int max_at, min_at;
    double tol;
  };
  const Line lines[] = {{"Matrix Coef. (A)", 0, 1, kMatrixTol},
                        {"Obj. Vector  (c)", 4, 5, kVectorTol},
                        {"RHS Vector   (b)", 2, 3, kVectorTol},
                        {"Lower Bounds (l)", 8, 9, kVectorTol},
                        {"Upper Bounds (u)", 6, 7, kVectorTol}};
  log_line(model, "\nScaled Ranges   :              Min.               Max.  log(Cond.)");
  for (const Line &line : lines) {
    const double max = ranges[line.max_at], min = ranges[line.min_at];
    const double ratio = min > 0 ? max / min : 1.0;
    char text[160];
    std::snprintf(text, sizeof text, "\n%s: %s %s %s %s", line.label,
                  model_format_number(model, 0, min, 17, 7),
                  model_format_number(model, 1, max, 18, 7),
                  model_format_number(model, 2, ratio > 0 ? std::log10(ratio) : 0.0, 8, 2),
                  model_mark_badly_scaled(model, 3, ratio, line.tol));
    log_line(model, text);
  }
  log_line(model, "\n");
}

}  // namespace

void simplex_scale_lp(SolverModel *model, int32_t print_level) {
  set_wide_objective(model);
  // A search's record, made anew after each change of a coefficient, has no report to fill:
  // it would pass over the whole matrix each time for nothing.
  if (!model->model_stats || model_is_working_copy(model)) return;
  const SimplexWork *w = model->simplex_work;
  const double *row_scale = nullptr, *col_scale = nullptr;
  if (w && w->lpi && lpi_has_problem(w->lpi)) lpi_get_scale_factors(w->lpi, &row_scale, &col_scale);
  double r[10];  // a_max, a_min, b_max, b_min, c_max, c_min, u_max, u_min, l_max, l_min
  scaled_ranges(model, row_scale, col_scale, r);
  for (int k = 0; k < 10; ++k) model->model_stats->scaled_ranges[k] = r[k];
  model->model_stats->bad_scale_scaled |= bad_scale_flags(r);
  if (print_level >= 2 && model->log_cb) report_ranges(model, r);
}
